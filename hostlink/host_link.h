// The connection to the unit operation host: attach and detach, the error
// state, and the request/reply cycle with its time-out question.
//
// Nothing here knows Scilab: failures are kept as texts (initError,
// callError) and the gateway frame decides how to show them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "hostlink/platform/platform.h"
#include "protocol/block_io.h"
#include "protocol/host_process.h"

namespace vantorel {

#ifndef VANTOREL_REPLY_WAIT_MS
#define VANTOREL_REPLY_WAIT_MS 60000
#endif
// How long one wait for a reply lasts before the user is asked.
constexpr std::uint32_t kReplyWaitMs = VANTOREL_REPLY_WAIT_MS;
// While it waits for a reply, the link looks this often whether the host
// process the ID file names still runs.
constexpr std::uint32_t kHostCheckMs = 250;
// Reply signals taken off before a request at most: a host that signalled
// twice leaves one, a host that keeps signalling must not hold the call.
constexpr int kMostStrayReplies = 4096;

enum class CallOutcome {
    Ok,                  // replyStatus 0; the reader stands at offset 4
    Failed,              // callError holds the host's text or a call-cycle text
    ReplyOutsideBlock,   // the failure text has no NUL inside the block
};

class HostLink {
public:
    explicit HostLink(platform::Platform& platform, std::uint32_t replyWaitMs = kReplyWaitMs)
        : platform_(&platform), replyWaitMs_(replyWaitMs) {}

    // Reads the ID file (looked up relative to the current directory) and
    // opens the host's block and events. A failure leaves its message in
    // initError; nothing opened is released until detach. When the ID file
    // names the host's process, every wait for a reply watches it.
    void attach(const char* idFileName = kIdFileName);
    void detach();

    const std::string& initError() const { return initError_; }
    void setInitError(const char* text) { initError_ = text; }
    const std::string& callError() const { return callError_; }

    // Makes the block the caller's to write: first takes a reply still owed
    // by a call cancelled on time-out, then any stray reply signal. False,
    // with callError, when the owed reply did not come, the stray signals
    // do not end, the events are broken, or the host process has ended.
    // The block's size is not looked at: every access of the writer and
    // the reader is guarded, and one that fails says so (faulted()).
    bool beginRequest(RequestWriter& writer, RequestCode code);

    // Hands a written request to the host and waits for its reply.
    CallOutcome call(ReplyReader& cursor);

    // callError for an access to the block that failed: the block has
    // shrunk, or it could not be touched for another reason. Only after
    // such a failure is its size looked at.
    void explainBlockFault();

    bool replyOwed() const { return replyOwed_; }
    // The report file is written, put in place and deleted the way the platform says.
    platform::ReportDraft createReportDraft() { return platform::createReportDraft(); }
    platform::Placement placeReportDraft(const std::string& draftName) { return platform::placeReportDraft(draftName); }
    void removeReportDraft(const std::string& draftName) { platform::removeReportDraft(draftName); }
    void deleteReportFile() { platform_->deleteReportFile(); }
    platform::View view() const { return view_; }

    // Swaps the platform; only for tests that attach more than once.
    void usePlatform(platform::Platform& platform) { platform_ = &platform; }

private:
    enum class Wait { Reply, Canceled, Failed, HostEnded };
    // Waits until the reply comes, asking Retry or Cancel after each round.
    Wait awaitReply();
    // One round of replyWaitMs_: whole, or in slices of kHostCheckMs with a
    // look at the host process after each (and hostEnded_ set once it ended).
    platform::WaitResult waitOneRound();
    enum class Drain { Done, Endless, Broken };
    Drain takeStrayReplies();
    // callError from a wait that did not end in a reply.
    void setWaitError(Wait wait);

    platform::Platform* platform_;
    std::uint32_t replyWaitMs_;

    std::string initError_;
    std::string callError_;
    platform::Handle mapping_;
    platform::View view_;
    platform::Handle requestEvent_;
    platform::Handle replyEvent_;
    bool replyOwed_ = false;
    std::optional<HostProcess> watchedHost_;
    bool hostEnded_ = false;
};

}  // namespace vantorel
