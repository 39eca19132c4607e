#include "hostlink/host_link.h"

#include <cstdio>
#include <cstring>

#include "hostlink/id_file.h"
#include "hostlink/messages.h"

namespace vantorel {

void HostLink::attach(const char* idFileName) {
    std::FILE* file = std::fopen(idFileName, "r");
    if (file == nullptr) {
        initError_ = msg::kNoIdFile;
        return;
    }
    const std::string id = readIdText(file);
    std::fclose(file);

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
    requestEvent_ = platform_->openEvent(id + "_in");
    replyEvent_ = platform_->openEvent(id + "_out");
    if (!requestEvent_ || !replyEvent_) initError_ = msg::kNoEvents;
}

void HostLink::detach() {
    if (view_.base != nullptr) platform_->unmapView(view_);
    if (mapping_) platform_->closeMapping(mapping_);
    if (requestEvent_) platform_->closeEvent(requestEvent_);
    if (replyEvent_) platform_->closeEvent(replyEvent_);
    view_ = {};
    mapping_ = requestEvent_ = replyEvent_ = {};
}

HostLink::Wait HostLink::awaitReply() {
    for (;;) {
        switch (platform_->wait(replyEvent_, replyWaitMs_)) {
        case platform::WaitResult::Signalled:
            return Wait::Reply;
        case platform::WaitResult::Failed:
            return Wait::Failed;
        case platform::WaitResult::TimedOut:
            if (platform_->askRetryOrCancel(msg::kTimeoutText, msg::kTimeoutCaption) !=
                platform::TimeoutAnswer::Retry)
                return Wait::Canceled;
            break;  // Retry: wait again for the same reply, without a new request
        }
    }
}

bool HostLink::beginRequest(RequestWriter& writer, RequestCode code) {
    if (replyOwed_) {
        // The host may still be writing the block for a cancelled call.
        switch (awaitReply()) {
        case Wait::Reply:
            replyOwed_ = false;
            break;
        case Wait::Canceled:
            callError_ = msg::kCanceledOnTimeout;
            return false;
        case Wait::Failed:
            callError_ = msg::kWaitFailed;
            return false;
        }
    }
    // A host that signalled more than once must not answer this call early.
    while (platform_->wait(replyEvent_, 0) == platform::WaitResult::Signalled) {
    }
    writer = RequestWriter(view_.base, view_.size, code);
    return true;
}

CallOutcome HostLink::call(ReplyReader& cursor) {
    if (!platform_->setEvent(requestEvent_)) {
        callError_ = msg::kSignalFailed;
        return CallOutcome::Failed;
    }
    switch (awaitReply()) {
    case Wait::Reply:
        break;
    case Wait::Canceled:
        replyOwed_ = true;
        callError_ = msg::kCanceledOnTimeout;
        return CallOutcome::Failed;
    case Wait::Failed:
        // The host may still answer; treat its reply as owed, like a cancel.
        replyOwed_ = true;
        callError_ = msg::kWaitFailed;
        return CallOutcome::Failed;
    }

    cursor = ReplyReader(view_.base, view_.size);
    std::int32_t status = 0;
    if (!readReplyStatus(view_.base, view_.size, status)) return CallOutcome::ReplyOutsideBlock;
    if (status == kReplyOk) return CallOutcome::Ok;

    ReplyReader textReader(view_.base, view_.size);
    const char* text = textReader.text();
    if (text == nullptr) return CallOutcome::ReplyOutsideBlock;
    callError_ = text;
    return CallOutcome::Failed;
}

}  // namespace vantorel
