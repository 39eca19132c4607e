// The host link against a scripted platform: attach, detach and the call
// cycle with its time-out question and late replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "hostlink/host_link.h"
#include "hostlink/messages.h"
#include "tests/common/temp_dir.h"

namespace vantorel {
namespace {

using platform::TimeoutAnswer;
using platform::WaitResult;
using testing::FakePlatform;
using testing::TempDir;
using Log = std::vector<std::string>;

const char kOpenFailure[] = "Internal error: failed to open shared memory object to communicate with unit operation";
const char kMapFailure[] = "Internal error: failed to map shared memory object to communicate with unit operation";
const char kEventFailure[] = "Internal error: failed to create events for communication with unit operation";
const char kCanceled[] = "Function call canceled on time-out";
const char kUnaskedSignals[] = "Internal error: the unit operation keeps signalling replies that were not asked for";
const char kShrunk[] =
    "Internal error: the shared memory block of the unit operation has become smaller than when it was opened";
const char kHostEnded[] = "Internal error: the unit operation process has ended";

// ------------------------------------------------------------ attach/detach

struct AttachCase {
    const char* name;
    void (*script)(FakePlatform&);
    std::string initError;
    Log attachLog;  // every platform call of attach, in order
    Log detachLog;  // and of detach: exactly what attach opened
};

class Attach : public ::testing::TestWithParam<AttachCase> {};

TEST_P(Attach, OpensInOrderAndReleasesOnlyAtDetach) {
    const AttachCase& c = GetParam();
    TempDir dir;
    FakePlatform platform;
    c.script(platform);
    HostLink link(platform);
    link.attach(dir.write("ID", "H1\n").c_str());
    EXPECT_EQ(link.initError(), c.initError);
    EXPECT_EQ(platform.log, c.attachLog);  // nothing released on failure

    platform.log.clear();
    link.detach();
    EXPECT_EQ(platform.log, c.detachLog);
}

const Log kFullAttach = {"openMapping(H1)", "mapView(mapping)", "openEvent(H1_in)", "openEvent(H1_out)"};

INSTANTIATE_TEST_SUITE_P(
    Cases, Attach,
    ::testing::Values(
        AttachCase{"Success", [](FakePlatform&) {}, "", kFullAttach,
                   {"unmapView", "closeMapping(mapping)", "closeEvent(request)", "closeEvent(reply)"}},
        AttachCase{"MappingFails", [](FakePlatform& p) { p.mappingOpens = false; }, kOpenFailure,
                   {"openMapping(H1)"}, {}},
        AttachCase{"ViewFails", [](FakePlatform& p) { p.viewMaps = false; }, kMapFailure,
                   {"openMapping(H1)", "mapView(mapping)"}, {"closeMapping(mapping)"}},
        // The reply event is opened even though the request event failed.
        AttachCase{"RequestEventFails", [](FakePlatform& p) { p.requestEventOpens = false; }, kEventFailure,
                   kFullAttach, {"unmapView", "closeMapping(mapping)", "closeEvent(reply)"}},
        AttachCase{"ReplyEventFails", [](FakePlatform& p) { p.replyEventOpens = false; }, kEventFailure, kFullAttach,
                   {"unmapView", "closeMapping(mapping)", "closeEvent(request)"}},
        AttachCase{"BothEventsFail",
                   [](FakePlatform& p) {
                       p.requestEventOpens = false;
                       p.replyEventOpens = false;
                   },
                   kEventFailure, kFullAttach, {"unmapView", "closeMapping(mapping)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Detach, TwiceReleasesOnce) {
    TempDir dir;
    FakePlatform platform;
    HostLink link(platform);
    link.attach(dir.write("ID", "H1").c_str());
    link.detach();
    platform.log.clear();
    link.detach();
    EXPECT_TRUE(platform.log.empty());
}

// ---------------------------------------------------------------- call cycle

class CallHost : public ::testing::Test {
protected:
    void SetUp() override {
        link.attach(dir.write("ID", "H1").c_str());
        ASSERT_EQ(link.initError(), "");
        platform.log.clear();
    }

    // One request of code 13, sent; the outcome.
    CallOutcome callOnce() {
        RequestWriter writer;
        if (!link.beginRequest(writer, RequestCode::GetNumberOfFeeds)) return CallOutcome::Failed;
        EXPECT_TRUE(writer.ok());
        return link.call(reader);
    }

    TempDir dir;
    FakePlatform platform;
    HostLink link{platform};
    ReplyReader reader;
};

TEST_F(CallHost, SuccessLeavesTheCursorAtOffsetFour) {
    platform.replyWith(0, testing::int32Bytes(3));
    ASSERT_EQ(callOnce(), CallOutcome::Ok);
    EXPECT_EQ(reader.offset(), 4u);
    EXPECT_EQ(reader.int32(), 3);
    ASSERT_EQ(platform.requests.size(), 1u);
    EXPECT_EQ(loadInt32(platform.requests[0].data()), 13);
    // Nothing but the two events: the block's size is looked at only after an access to it failed.
    EXPECT_EQ(platform.log,
              (Log{"wait(reply,0)", "setEvent(request)", "wait(reply,60000)"}));
    EXPECT_FALSE(link.replyOwed());
}

struct StatusCase {
    std::int32_t status;
    std::string text;
};

class FailureStatus : public CallHost, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(FailureStatus, IsAFailedCallWithTheHostsText) {
    platform.replyWith(GetParam().status, testing::textBytes(GetParam().text));
    EXPECT_EQ(callOnce(), CallOutcome::Failed);
    EXPECT_EQ(link.callError(), GetParam().text);
    EXPECT_FALSE(link.replyOwed());
}

INSTANTIATE_TEST_SUITE_P(Statuses, FailureStatus,
                         ::testing::Values(StatusCase{1, "Feed 3 does not exist"}, StatusCase{-1, "negative status"},
                                           StatusCase{INT32_MIN, "%s %d"}, StatusCase{2, ""}));

TEST_F(CallHost, FailureTextThatRunsPastTheBlockIsRefused) {
    platform.block.assign(64, std::byte{'x'});
    platform.replyWith(1);  // no NUL anywhere after offset 4
    EXPECT_EQ(callOnce(), CallOutcome::ReplyOutsideBlock);
}

TEST_F(CallHost, RetryTwiceThenTheReplyArrives) {
    platform.replyWith(0, testing::int32Bytes(8));
    platform.waits = {WaitResult::TimedOut, WaitResult::TimedOut, WaitResult::Signalled};
    platform.answers = {TimeoutAnswer::Retry, TimeoutAnswer::Retry};
    ASSERT_EQ(callOnce(), CallOutcome::Ok);
    EXPECT_EQ(reader.int32(), 8);
    EXPECT_EQ(platform.count("setEvent"), 1);
    EXPECT_EQ(platform.count("wait(reply,60000)"), 3);
    ASSERT_EQ(platform.questions.size(), 2u);
    EXPECT_EQ(platform.questions[0].text, "Cape-Open interface is not responding.");
    EXPECT_EQ(platform.questions[0].caption, "Vantorel Unit Operation:");
}

TEST_F(CallHost, CancelFailsTheCallAndOwesTheReply) {
    platform.waits = {WaitResult::TimedOut};
    platform.answers = {TimeoutAnswer::Cancel};
    EXPECT_EQ(callOnce(), CallOutcome::Failed);
    EXPECT_EQ(link.callError(), kCanceled);
    EXPECT_TRUE(link.replyOwed());
}

TEST_F(CallHost, WaitFailureIsAFailedCall) {
    platform.replyWith(0, testing::int32Bytes(1));
    platform.waits = {WaitResult::Failed};
    EXPECT_EQ(callOnce(), CallOutcome::Failed);
    EXPECT_NE(link.callError(), "");
    EXPECT_EQ(platform.count("ask"), 0);
}

TEST_F(CallHost, SignalFailureIsAFailedCallWithoutAWait) {
    platform.setEventWorks = false;
    EXPECT_EQ(callOnce(), CallOutcome::Failed);
    EXPECT_NE(link.callError(), "");
    EXPECT_EQ(platform.count("wait(reply,60000)"), 0);
}

TEST_F(CallHost, StrayReplySignalsAreTakenOffBeforeTheRequest) {
    platform.pendingReplies = 2;  // a host that signalled twice before
    platform.replyWith(0, testing::int32Bytes(5));
    ASSERT_EQ(callOnce(), CallOutcome::Ok);
    EXPECT_EQ(reader.int32(), 5);
    EXPECT_EQ(platform.log, (Log{"wait(reply,0)", "wait(reply,0)", "wait(reply,0)", "setEvent(request)",
                                 "wait(reply,60000)"}));
}

// A host that keeps signalling: as many stray signals as the bound are taken
// off, one more fails the call before anything is written.
struct StrayCase {
    int strays;
    bool sent;
};

class StraySignals : public CallHost, public ::testing::WithParamInterface<StrayCase> {};

TEST_P(StraySignals, AreTakenOffUpToTheBound) {
    platform.pendingReplies = GetParam().strays;
    platform.replyWith(0, testing::int32Bytes(5));
    const std::vector<std::byte> before = platform.block;
    if (GetParam().sent) {
        ASSERT_EQ(callOnce(), CallOutcome::Ok);
        EXPECT_EQ(reader.int32(), 5);
    } else {
        EXPECT_EQ(callOnce(), CallOutcome::Failed);
        EXPECT_EQ(link.callError(), kUnaskedSignals);
        EXPECT_EQ(platform.block, before);
    }
    EXPECT_EQ(platform.count("wait(reply,0)"), kMostStrayReplies + 1);
    EXPECT_EQ(platform.count("setEvent"), GetParam().sent ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Bound, StraySignals,
                         ::testing::Values(StrayCase{kMostStrayReplies, true}, StrayCase{kMostStrayReplies + 1, false},
                                           StrayCase{100000, false}));

// A block the host has taken away while it answered: the status cannot be
// read, and only then is the block's size looked at, to say why.
struct ShrinkCase {
    const char* name;
    bool stillWhole;  // what the size says after the failed access
    std::string message;
};

class BlockTakenAway : public CallHost, public ::testing::WithParamInterface<ShrinkCase> {};

TEST_P(BlockTakenAway, FailsTheCallWithWhatTheSizeSays) {
    platform.viewChecks = {GetParam().stillWhole};
    platform.faultingAccesses = {2};  // the request code went in; the status does not come out
    platform.replyWith(0, testing::int32Bytes(5));
    EXPECT_EQ(callOnce(), CallOutcome::Failed);
    EXPECT_EQ(link.callError(), GetParam().message);
    EXPECT_EQ(platform.count("setEvent"), 1);
    EXPECT_EQ(platform.count("checkView"), 1);
    EXPECT_FALSE(link.replyOwed());
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockTakenAway,
                         ::testing::Values(ShrinkCase{"Shrunk", false, kShrunk},
                                           ShrinkCase{"StillWhole", true, msg::kBlockFault}),
                         [](const auto& info) { return std::string(info.param.name); });

// After a cancel, the next request first takes the reply still owed.
struct LateReplyCase {
    const char* name;
    std::vector<WaitResult> owedWaits;  // the waits for the owed reply
    std::vector<TimeoutAnswer> answers;
    bool proceeds;  // whether the next request is sent
};

class LateReply : public CallHost, public ::testing::WithParamInterface<LateReplyCase> {};

TEST_P(LateReply, IsTakenBeforeTheNextRequest) {
    const LateReplyCase& c = GetParam();
    platform.replyWith(0, testing::int32Bytes(1));
    platform.waits = {WaitResult::TimedOut};
    platform.answers = {TimeoutAnswer::Cancel};
    ASSERT_EQ(callOnce(), CallOutcome::Failed);
    ASSERT_TRUE(link.replyOwed());
    platform.log.clear();
    platform.questions.clear();

    platform.waits.assign(c.owedWaits.begin(), c.owedWaits.end());
    platform.answers.assign(c.answers.begin(), c.answers.end());
    RequestWriter writer;
    EXPECT_EQ(link.beginRequest(writer, RequestCode::GetNumberOfProducts), c.proceeds);
    EXPECT_EQ(platform.count("wait(reply,60000)"), static_cast<int>(c.owedWaits.size()));
    EXPECT_EQ(platform.questions.size(), c.answers.size());
    if (c.proceeds) {
        EXPECT_FALSE(link.replyOwed());
        // The block is ours again: the next call sends and gets its own reply.
        platform.host = [](std::vector<std::byte>& b) {
            storeInt32(b.data(), 0);
            storeInt32(b.data() + 4, 77);
        };
        ASSERT_EQ(link.call(reader), CallOutcome::Ok);
        EXPECT_EQ(reader.int32(), 77);
        EXPECT_EQ(platform.count("setEvent"), 1);
    } else {
        EXPECT_EQ(link.callError(), kCanceled);
        EXPECT_TRUE(link.replyOwed());
        EXPECT_EQ(platform.count("setEvent"), 0);
        EXPECT_EQ(platform.count("wait(reply,0)"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LateReply,
    ::testing::Values(LateReplyCase{"AlreadyCame", {WaitResult::Signalled}, {}, true},
                      LateReplyCase{"ComesAfterRetry",
                                    {WaitResult::TimedOut, WaitResult::Signalled},
                                    {TimeoutAnswer::Retry},
                                    true},
                      LateReplyCase{"CanceledAgain", {WaitResult::TimedOut}, {TimeoutAnswer::Cancel}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallHost, OwedReplyThatNeverCameIsStillTakenByTheCallAfter) {
    platform.waits = {WaitResult::TimedOut, WaitResult::TimedOut};
    platform.answers = {TimeoutAnswer::Cancel, TimeoutAnswer::Cancel};
    ASSERT_EQ(callOnce(), CallOutcome::Failed);  // cancelled
    ASSERT_EQ(callOnce(), CallOutcome::Failed);  // owed reply not come, cancelled again
    EXPECT_EQ(platform.count("setEvent"), 1);

    platform.pendingReplies = 1;  // the late reply finally arrives
    platform.replyWith(0, testing::int32Bytes(4));
    ASSERT_EQ(callOnce(), CallOutcome::Ok);
    EXPECT_EQ(reader.int32(), 4);
    EXPECT_EQ(platform.count("setEvent"), 2);
}

// ------------------------------------------------------ a host that is gone

using platform::HostState;

// The ID file names the host's process: the link waits in slices and looks
// at the process after each. A short wait keeps the logs short.
class WatchedHost : public ::testing::Test {
protected:
    static constexpr std::uint32_t kWaitMs = 600;  // slices of 250, 250, 100

    void attach(const char* idText = "H1\n4242 99\n") {
        link.attach(dir.write("ID", idText).c_str());
        ASSERT_EQ(link.initError(), "");
        platform.log.clear();
    }
    CallOutcome callOnce() {
        RequestWriter writer;
        if (!link.beginRequest(writer, RequestCode::GetNumberOfFeeds)) return CallOutcome::Failed;
        return link.call(reader);
    }

    TempDir dir;
    FakePlatform platform;
    HostLink link{platform, kWaitMs};
    ReplyReader reader;
};

TEST_F(WatchedHost, ThatRunsIsAskedAboutAfterTheWholeWait) {
    attach();
    EXPECT_EQ(callOnce(), CallOutcome::Failed);
    EXPECT_EQ(link.callError(), kCanceled);
    EXPECT_EQ(platform.log,
              (Log{"wait(reply,0)", "setEvent(request)", "wait(reply,250)", "hostState(4242,99)",
                   "wait(reply,250)", "hostState(4242,99)", "wait(reply,100)", "hostState(4242,99)", "ask"}));
}

TEST_F(WatchedHost, ThatEndsFailsTheCallAndEveryLaterOneAtOnce) {
    attach();
    platform.hostStates = {HostState::Running, HostState::Ended};
    EXPECT_EQ(callOnce(), CallOutcome::Failed);
    EXPECT_EQ(link.callError(), kHostEnded);
    EXPECT_EQ(platform.log, (Log{"wait(reply,0)", "setEvent(request)", "wait(reply,250)",
                                 "hostState(4242,99)", "wait(reply,250)", "hostState(4242,99)"}));
    EXPECT_FALSE(link.replyOwed());

    platform.log.clear();
    platform.replyWith(0, testing::int32Bytes(1));
    EXPECT_EQ(callOnce(), CallOutcome::Failed);
    EXPECT_EQ(link.callError(), kHostEnded);
    EXPECT_TRUE(platform.log.empty());
}

TEST_F(WatchedHost, ThatEndsWhileAReplyIsOwedFailsTheNextCall) {
    attach();
    EXPECT_EQ(callOnce(), CallOutcome::Failed);  // cancelled, its reply owed
    ASSERT_TRUE(link.replyOwed());
    platform.log.clear();
    platform.hostStates = {HostState::Ended};
    EXPECT_EQ(callOnce(), CallOutcome::Failed);
    EXPECT_EQ(link.callError(), kHostEnded);
    EXPECT_EQ(platform.log, (Log{"wait(reply,250)", "hostState(4242,99)"}));
}

TEST_F(WatchedHost, ReplyWithinASliceIsTaken) {
    attach();
    platform.replyWith(0, testing::int32Bytes(6));
    platform.waits = {WaitResult::TimedOut, WaitResult::Signalled};
    ASSERT_EQ(callOnce(), CallOutcome::Ok);
    EXPECT_EQ(reader.int32(), 6);
    EXPECT_EQ(platform.count("hostState"), 1);
}

TEST_F(WatchedHost, GoneAlreadyAtAttachSendsNothing) {
    platform.hostStates = {HostState::Ended};
    link.attach(dir.write("ID", "H1\n4242 99\n").c_str());
    EXPECT_EQ(link.initError(), "");  // loading works; every call says why not
    platform.log.clear();
    EXPECT_EQ(callOnce(), CallOutcome::Failed);
    EXPECT_EQ(link.callError(), kHostEnded);
    EXPECT_TRUE(platform.log.empty());
}

// A host the platform cannot look at (Win32, or /proc unreadable), and an
// ID file without the process line, keep the one wait and its question.
TEST_F(WatchedHost, UnknownOrUnnamedKeepsTheOneWait) {
    for (const char* idText : {"H1\n4242 99\n", "H1\n"}) {
        SCOPED_TRACE(idText);
        FakePlatform unwatched;
        unwatched.hostStates = {HostState::Unknown};
        HostLink fresh(unwatched, kWaitMs);
        fresh.attach(dir.write("ID", idText).c_str());
        unwatched.log.clear();
        RequestWriter writer;
        ASSERT_TRUE(fresh.beginRequest(writer, RequestCode::GetNumberOfFeeds));
        EXPECT_EQ(fresh.call(reader), CallOutcome::Failed);
        EXPECT_EQ(fresh.callError(), kCanceled);
        EXPECT_EQ(unwatched.log, (Log{"wait(reply,0)", "setEvent(request)", "wait(reply,600)", "ask"}));
    }
}

}  // namespace
}  // namespace vantorel
