// setReport: the report's lines go to the host through the report file,
// written once the block is ours and before the request, and deleted once
// the call is over, whatever its outcome. A report that cannot be written
// whole is not sent.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gateway/frame.h"
#include "gateway/handlers.h"
#include "gateway/messages.h"
#include "gateway/readers.h"

namespace vantorel::gateway {
namespace {

// Argument 2 into the line containers: a string row or column (one string
// is one line). The containers are resized to the line count, so surplus
// buffers of a longer earlier report are released.
bool readReportLines(Frame& frame, ModuleState& s) {
    constexpr int kPosition = 2;
    int* address = nullptr;
    if (!step::address(frame, kPosition, address)) return false;
    if (!isStringType(frame.ctx(), address)) {
        frame.fail(msg::kStringVectorExpected, kPosition);
        return false;
    }
    int rows = 0, cols = 0;
    if (!step::apiOk(frame, getMatrixOfString(frame.ctx(), address, &rows, &cols, nullptr, nullptr))) return false;
    if ((rows != 1 && cols != 1) || !step::flat(frame, address)) {
        frame.fail(msg::kReportVectorExpected);
        return false;
    }
    const auto count = std::size_t(rows) * std::size_t(cols);
    s.reportLineLengths.resize(count);
    s.reportLineBuffers.resize(count);
    s.reportLinePointers.resize(count);
    if (!step::apiOk(frame, getMatrixOfString(frame.ctx(), address, &rows, &cols, s.reportLineLengths.data(), nullptr)))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<char>& buffer = s.reportLineBuffers[i];
        buffer.resize(std::size_t(s.reportLineLengths[i]) + 1);
        buffer.back() = '\0';
        s.reportLinePointers[i] = buffer.data();
    }
    return step::apiOk(frame, getMatrixOfString(frame.ctx(), address, &rows, &cols, s.reportLineLengths.data(),
                                                s.reportLinePointers.data()));
}

// The lines into a draft of the gateway's own, checked to the close, then
// put in place: the host never gets a cut report, and nothing standing
// under the report file's name is written through. Binary, so that every
// line ends in CR LF and nothing is translated. False once reported.
bool writeReportFile(Frame& frame, const ModuleState& s) {
    HostLink& link = state().link;
    const platform::ReportDraft draft = link.createReportDraft();
    if (draft.file == nullptr) {
        frame.fail(msg::kReportFileNotOpened);
        return false;
    }
    int error = 0;
    errno = 0;
    for (std::size_t i = 0; i < s.reportLinePointers.size() && error == 0; ++i) {
        const auto length = std::size_t(s.reportLineLengths[i]);
        if (std::fwrite(s.reportLinePointers[i], 1, length, draft.file) != length || std::fputs("\r\n", draft.file) < 0)
            error = errno != 0 ? errno : EIO;
    }
    // A full disk often shows only here, when the last buffer is written out.
    if (std::fclose(draft.file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (error != 0) {
        link.removeReportDraft(draft.name);
        frame.fail(msg::kReportFileNotWritten, std::strerror(error));
        return false;
    }
    switch (link.placeReportDraft(draft.name)) {
    case platform::Placement::Placed: return true;
    case platform::Placement::NameTaken: frame.fail(msg::kReportFileNotOpened); return false;
    case platform::Placement::Failed: frame.fail(msg::kReportFileNotPlaced, std::strerror(errno)); return false;
    }
    return false;
}

// Deletes the report file when the call is over, on every way out.
struct ReportFileDeletion {
    ~ReportFileDeletion() { state().link.deleteReportFile(); }
};

}  // namespace

int sciSetReport(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::setReport);
    if (!frame.enter()) return 0;
    ModuleState& s = state();
    ScratchText& title = s.scratchText1;
    if (!readStringArg(frame, 1, title) || !readReportLines(frame, s)) return 0;
    // A host still serving a cancelled call may still be reading the last
    // report: its reply is taken before the file is written again.
    if (!frame.startRequest()) return 0;
    if (!writeReportFile(frame, s)) return 0;
    const ReportFileDeletion deletion;
    frame.send<RequestCode::SetReport>(title.view());  // no reply payload; a failure is already reported
    return 0;
}

}  // namespace vantorel::gateway
