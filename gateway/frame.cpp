#include "gateway/frame.h"

#include <limits>

#include "gateway/messages.h"

namespace vantorel::gateway {

bool Frame::checkOutputs(int min, int max) {
    // Scilab 6.1 passes 0 for a call that stands as a statement.
    if (*getNbOutputArgument(ctx_) == 0 && min <= 1 && 1 <= max) return true;
    return checkOutputArgument(ctx_, min, max) != 0;
}

bool Frame::checkCounts() {
    if (checkInputArgument(ctx_, row_.in.min, row_.in.max) == 0) return false;
    return row_.outputsCheckedAfterReply || checkOutputs(row_.out.min, row_.out.max);
}

bool Frame::enter() {
    if (!checkCounts()) return false;
    const std::string& initError = state().link.initError();
    if (!initError.empty()) {
        fail(msg::kNamedFailure, initError.c_str());
        return false;
    }
    return true;
}

int Frame::requestedOutputs() const {
    const int n = *getNbOutputArgument(ctx_);
    return n < 1 ? 1 : n;
}

bool Frame::startRequest() {
    if (!state().link.beginRequest(writer_, row_.code)) {
        reportCallError();
        return false;
    }
    return true;
}

ReplyReader* Frame::send() {
    if (writer_.faulted()) {
        state().link.explainBlockFault();
        reportCallError();
        return nullptr;
    }
    if (!writer_.ok()) {
        fail(msg::kRequestTooLarge);
        return nullptr;
    }
    switch (state().link.call(reply_)) {
    case CallOutcome::Ok:
        return &reply_;
    case CallOutcome::Failed:
        reportCallError();
        return nullptr;
    case CallOutcome::ReplyOutsideBlock:
        fail(msg::kReplyOutsideBlock);
        return nullptr;
    }
    return nullptr;
}

void Frame::reportCallError() const {
    // The host's text and the time-out text stand alone, and are never a
    // format. An empty one would reach the script as an error without a
    // message, which lasterror() gives as an empty matrix.
    const std::string& text = state().link.callError();
    if (text.empty()) {
        fail(msg::kHostFailedWithoutText);
        return;
    }
    Scierror(999, msg::kPlainFailure, text.c_str());
}

bool Frame::badReply(const ReplyReader& reply) const {
    if (reply.faulted()) {
        state().link.explainBlockFault();
        reportCallError();
    } else {
        fail(msg::kReplyOutsideBlock);
    }
    return false;
}

namespace {
// rows x cols as a count of values, or false when Scilab cannot hold it.
bool matrixSize(int rows, int cols, std::uint64_t& count) {
    if (rows < 0 || cols < 0) return false;
    count = std::uint64_t(rows) * std::uint64_t(cols);
    return count <= std::uint64_t(std::numeric_limits<int>::max());
}
}  // namespace

bool Frame::outputInt32Like(int k, ReplyReader& reply, SciErr (*allocate)(void*, int, int, int, int**)) {
    const std::int32_t value = reply.int32();
    if (!reply.ok()) return badReply(reply);
    return output(k, allocate, 1, 1, [&](int* data) {
        *data = value;
        return true;
    });
}

bool Frame::outputInt32(int k, ReplyReader& reply) { return outputInt32Like(k, reply, allocMatrixOfInteger32); }

bool Frame::outputBoolean(int k, ReplyReader& reply) { return outputInt32Like(k, reply, allocMatrixOfBoolean); }

bool Frame::outputDoubles(int k, ReplyReader& reply, int rows, int cols) {
    std::uint64_t count = 0;
    if (!matrixSize(rows, cols, count)) return badReply(reply);
    Float64Values values = reply.float64s(count);
    if (!values) return badReply(reply);
    // Reply values stand at any offset: copied once, byte-wise, into Scilab's matrix.
    return output(k, allocMatrixOfDouble, rows, cols,
                  [&](double* data) { return std::move(values).copyTo(data) || badReply(reply); });
}

bool Frame::outputStrings(int k, const char* const* texts, int rows, int cols) {
    // Scilab has no empty string matrix that its own functions take (strcat
    // of a 0 x 0 one crashes): no texts is [], as Scilab's functions give.
    if (rows == 0 || cols == 0) return output(k, allocMatrixOfDouble, 0, 0, [](double*) { return true; });
    const int position = inputCount() + k;
    SciErr error = createMatrixOfString(ctx_, position, rows, cols, texts);
    if (error.iErr) {
        apiError(error);
        return false;
    }
    *assignOutputVariable(ctx_, k) = position;
    return true;
}

bool Frame::outputTexts(int k, ReplyReader& reply, int rows, int cols) {
    std::uint64_t count = 0;
    // Every text takes at least its NUL: a count the reply cannot hold is
    // refused before the list is sized from it.
    if (!matrixSize(rows, cols, count) || count > reply.remaining()) return badReply(reply);
    // Each text is copied out of the block as it is found, with its NUL:
    // Scilab measures the texts itself, and the host may write the block at
    // any time.
    ModuleState& s = state();
    std::vector<char>& copy = s.replyTexts;
    auto& pointers = s.textPointerList;
    copy.clear();
    pointers.resize(static_cast<std::size_t>(count));
    std::vector<std::size_t>& starts = s.replyTextStarts;
    starts.resize(pointers.size());
    for (std::size_t& start : starts) {
        start = copy.size();
        if (!reply.text(copy)) return badReply(reply);
    }
    for (std::size_t i = 0; i < pointers.size(); ++i) pointers[i] = copy.data() + starts[i];
    return outputStrings(k, pointers.data(), rows, cols);
}

}  // namespace vantorel::gateway
