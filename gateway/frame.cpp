#include "gateway/frame.h"

#include <cstring>
#include <limits>

#include "hostlink/messages.h"

namespace vantorel::gateway {

bool Frame::checkOutputs(int min, int max) {
    // Scilab 6.1 passes 0 for a call that stands as a statement.
    if (*getNbOutputArgument(ctx_) == 0 && min <= 1 && 1 <= max) return true;
    return checkOutputArgument(ctx_, min, max) != 0;
}

bool Frame::checkCounts() {
    return checkInputArgument(ctx_, row_.in.min, row_.in.max) != 0 && checkOutputs(row_.out.min, row_.out.max);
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

RequestWriter* Frame::startRequest() {
    if (!state().link.beginRequest(writer_, row_.code)) {
        reportCallError();
        return nullptr;
    }
    return &writer_;
}

ReplyReader* Frame::send() {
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
        reportReplyOutsideBlock();
        return nullptr;
    }
    return nullptr;
}

void Frame::reportCallError() const {
    // The host's text and the time-out text stand alone, and are never a format.
    Scierror(999, msg::kPlainFailure, state().link.callError().c_str());
}

bool Frame::reportReplyOutsideBlock() const {
    fail(msg::kReplyOutsideBlock);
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

bool Frame::outputInt32(int k, ReplyReader& reply) {
    const std::int32_t value = reply.int32();
    if (!reply.ok()) return reportReplyOutsideBlock();
    const int position = inputCount() + k;
    int* data = nullptr;
    SciErr error = allocMatrixOfInteger32(ctx_, position, 1, 1, &data);
    if (error.iErr) {
        apiError(error);
        return false;
    }
    *data = value;
    *assignOutputVariable(ctx_, k) = position;
    return true;
}

bool Frame::outputDoubles(int k, ReplyReader& reply, int rows, int cols) {
    std::uint64_t count = 0;
    if (!matrixSize(rows, cols, count)) return reportReplyOutsideBlock();
    const std::byte* values = reply.float64s(count);
    if (values == nullptr) return reportReplyOutsideBlock();
    const int position = inputCount() + k;
    double* data = nullptr;
    SciErr error = allocMatrixOfDouble(ctx_, position, rows, cols, &data);
    if (error.iErr) {
        apiError(error);
        return false;
    }
    if (count != 0) std::memcpy(data, values, count * kFloat64Size);
    *assignOutputVariable(ctx_, k) = position;
    return true;
}

bool Frame::outputStrings(int k, const char* const* texts, int rows, int cols) {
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
    if (!matrixSize(rows, cols, count)) return reportReplyOutsideBlock();
    auto& pointers = state().textPointerList;
    pointers.resize(static_cast<std::size_t>(count));
    for (auto& pointer : pointers) {
        pointer = reply.text();
        if (pointer == nullptr) return reportReplyOutsideBlock();
    }
    return outputStrings(k, pointers.data(), rows, cols);
}

}  // namespace vantorel::gateway
