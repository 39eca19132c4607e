// logMessage: one text for the host's log, cut to fit 2040 bytes with its NUL.
#include "gateway/frame.h"
#include "gateway/handlers.h"
#include "gateway/readers.h"

namespace vantorel::gateway {
namespace {

constexpr std::size_t kLongestWholeMessage = 2039;  // bytes, without the NUL
constexpr std::size_t kKeptOfCutMessage = 2030;
constexpr char kCutMark[] = "...";

}  // namespace

int sciLogMessage(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::logMessage);
    if (!frame.enter()) return 0;
    ScratchText& message = state().scratchText1;
    if (!readStringArg(frame, 1, message)) return 0;

    if (!frame.startRequest()) return 0;
    if (message.length() <= kLongestWholeMessage)
        frame.send<RequestCode::LogMessage>(message.view());
    else
        frame.send<RequestCode::LogMessage>(CutText{message.view().substr(0, kKeptOfCutMessage), kCutMark});
    // No reply payload; a failure is already reported.
    return 0;
}

}  // namespace vantorel::gateway
