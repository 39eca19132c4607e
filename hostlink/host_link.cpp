#include "hostlink/host_link.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "hostlink/id_file.h"
#include "hostlink/messages.h"

namespace vantorel {

using platform::WaitResult;

void HostLink::attach(const char* idFileName) {
    watchedHost_.reset();
    hostEnded_ = false;
    std::FILE* file = platform::openIdFile(idFileName);
    if (file == nullptr) {
        initError_ = msg::kNoIdFile;
        return;
    }
    const IdFileContent content = readIdFile(file);
    std::fclose(file);
    if (content.tooLong) {
        initError_ = msg::kIdTooLong;
        return;
    }
    const std::string& id = content.id;

    mapping_ = platform_->openMapping(id);
    if (!mapping_) {
        initError_ = msg::kNoMapping;
        return;
    }
    view_ = platform_->mapView(mapping_);
    if (view_.base == nullptr) {
        initError_ = msg::kNoView;
        return;
    }
    // Both events are opened even when the first fails, so detach sees both.
    requestEvent_ = platform_->openEvent(id + kRequestEventSuffix);
    replyEvent_ = platform_->openEvent(id + kReplyEventSuffix);
    if (!requestEvent_ || !replyEvent_) {
        initError_ = msg::kNoEvents;
        return;
    }

    // A host that cannot be looked at leaves the wait as one wait.
    if (!content.host) return;
    switch (platform_->hostState(*content.host)) {
    case platform::HostState::Ended:
        hostEnded_ = true;  // an ID file left behind by a host that died
        [[fallthrough]];
    case platform::HostState::Running:
        watchedHost_ = content.host;
        break;
    case platform::HostState::Unknown:
        break;
    }
}

void HostLink::detach() {
    if (view_.base != nullptr) platform_->unmapView(view_);
    if (mapping_) platform_->closeMapping(mapping_);
    if (requestEvent_) platform_->closeEvent(requestEvent_);
    if (replyEvent_) platform_->closeEvent(replyEvent_);
    view_ = {};
    mapping_ = requestEvent_ = replyEvent_ = {};
}

WaitResult HostLink::waitOneRound() {
    if (!watchedHost_) return platform_->wait(replyEvent_, replyWaitMs_);
    for (std::uint32_t left = replyWaitMs_;;) {
        const std::uint32_t slice = std::min(left, kHostCheckMs);
        const WaitResult result = platform_->wait(replyEvent_, slice);
        if (result != WaitResult::TimedOut) return result;
        if (platform_->hostState(*watchedHost_) == platform::HostState::Ended) {
            hostEnded_ = true;
            return WaitResult::TimedOut;
        }
        left -= slice;
        if (left == 0) return WaitResult::TimedOut;
    }
}

HostLink::Wait HostLink::awaitReply() {
    for (;;) {
        switch (waitOneRound()) {
        case WaitResult::Signalled:
            return Wait::Reply;
        case WaitResult::Failed:
            return Wait::Failed;
        case WaitResult::TimedOut:
            if (hostEnded_) return Wait::HostEnded;  // nobody is left to answer
            if (platform_->askRetryOrCancel(msg::kTimeoutText, msg::kTimeoutCaption) !=
                platform::TimeoutAnswer::Retry)
                return Wait::Canceled;
            break;  // Retry: wait again for the same reply, without a new request
        }
    }
}

void HostLink::setWaitError(Wait wait) {
    switch (wait) {
    case Wait::Reply: break;
    case Wait::Canceled: callError_ = msg::kCanceledOnTimeout; break;
    case Wait::Failed: callError_ = platform_->eventsBroken() ? msg::kEventsBroken : msg::kWaitFailed; break;
    case Wait::HostEnded: callError_ = msg::kHostEnded; break;
    }
}

// A host that signalled more than once must not answer this call early; one
// that keeps signalling fails the call, bounded by count and by the wait a
// call may take.
HostLink::Drain HostLink::takeStrayReplies() {
    // The clock is read only once a stray signal has come: most calls find none.
    std::chrono::steady_clock::time_point deadline{};
    for (int taken = 0;; ++taken) {
        switch (platform_->wait(replyEvent_, 0)) {
        case WaitResult::Signalled: break;
        case WaitResult::TimedOut: return Drain::Done;
        case WaitResult::Failed: return platform_->eventsBroken() ? Drain::Broken : Drain::Done;
        }
        const auto now = std::chrono::steady_clock::now();
        if (taken == 0) deadline = now + std::chrono::milliseconds(replyWaitMs_);
        if (taken == kMostStrayReplies || now >= deadline) return Drain::Endless;
    }
}

void HostLink::explainBlockFault() {
    callError_ = platform_->viewStillBacked(mapping_, view_) ? msg::kBlockFault : msg::kBlockShrunk;
}

bool HostLink::beginRequest(RequestWriter& writer, RequestCode code) {
    if (hostEnded_) {
        callError_ = msg::kHostEnded;
        return false;
    }
    if (replyOwed_) {
        // The host may still be writing the block for a cancelled call.
        const Wait wait = awaitReply();
        if (wait != Wait::Reply) {
            setWaitError(wait);
            return false;
        }
        replyOwed_ = false;
    }
    switch (takeStrayReplies()) {
    case Drain::Done: break;
    case Drain::Endless: callError_ = msg::kReplySignalsUnasked; return false;
    case Drain::Broken: callError_ = msg::kEventsBroken; return false;
    }
    writer = RequestWriter(view_.base, view_.size, code, platform_->blockAccess());
    return true;
}

CallOutcome HostLink::call(ReplyReader& cursor) {
    if (!platform_->setEvent(requestEvent_)) {
        callError_ = platform_->eventsBroken() ? msg::kEventsBroken : msg::kSignalFailed;
        return CallOutcome::Failed;
    }
    const Wait wait = awaitReply();
    if (wait != Wait::Reply) {
        // A cancelled or failed wait leaves the host a reply to give, which
        // the next request takes first.
        replyOwed_ = wait == Wait::Canceled || wait == Wait::Failed;
        setWaitError(wait);
        return CallOutcome::Failed;
    }
    BlockAccess& access = platform_->blockAccess();
    cursor = ReplyReader(view_.base, view_.size, access);
    std::int32_t status = 0;
    if (view_.size < kInt32Size) return CallOutcome::ReplyOutsideBlock;
    if (!readReplyStatus(view_.base, view_.size, status, access)) {
        explainBlockFault();  // the host has shrunk the block while it had it
        return CallOutcome::Failed;
    }
    if (status == kReplyOk) return CallOutcome::Ok;

    // The text as far as the NUL found inside the block, copied as it is
    // found, whatever the host writes meanwhile.
    ReplyReader textReader(view_.base, view_.size, access);
    if (textReader.text(callError_)) return CallOutcome::Failed;
    if (textReader.faulted()) {
        explainBlockFault();
        return CallOutcome::Failed;
    }
    return CallOutcome::ReplyOutsideBlock;
}

}  // namespace vantorel
