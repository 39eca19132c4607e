// How the handlers touch the block once the host has answered: every reply
// field is read once (a host may go on writing the block after it has
// signalled, and a value checked must be the value used), and an access to
// a block the host has taken away fails the call with the block's message,
// with the block's size looked at only then.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "block_bytes.h"
#include "every_call.h"
#include "gateway_fixture.h"
#include "hostlink/messages.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;
using Touch = FakePlatform::Touch;

// The calls of the table that read a reply.
std::vector<CallRow> replyCalls() {
    std::vector<CallRow> calls;
    for (const CallRow& c : everyCall())
        if (!c.reply.empty()) calls.push_back(c);
    return calls;
}

class ReplyReading : public GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        setCallContext();
    }

    void call(const CallRow& c) {
        nextCall();
        pushArguments(c.arguments);
        scilabDoubleSetOutputCount(c.outputs);
        run(c.function);
    }
    // getFeedEquilibrium asking for its first result alone.
    void callFeedEquilibrium() {
        CallRow c = callRow("getFeedEquilibrium");
        c.outputs = 1;
        call(c);
    }
};

// The reads of one call, from the status on, are pairwise disjoint: no byte
// of the reply is decoded twice.
TEST_F(ReplyReading, EveryReplyFieldIsReadOnce) {
    for (const CallRow& c : replyCalls()) {
        SCOPED_TRACE(c.name);
        platform.replyWith(0, c.reply);
        platform.recordTouches = true;
        platform.touches.clear();
        call(c);
        EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
        EXPECT_EQ(scilabDoubleAssignedCount(), c.outputs);
        std::vector<Touch> reads;
        for (const Touch& t : platform.touches)
            if (!t.write) reads.push_back(t);
        std::sort(reads.begin(), reads.end(), [](const Touch& a, const Touch& b) { return a.offset < b.offset; });
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads.front().offset, 0u) << "the status";
        for (std::size_t i = 1; i < reads.size(); ++i)
            EXPECT_GE(reads[i].offset, reads[i - 1].offset + reads[i - 1].length) << "read twice at " << reads[i].offset;
        EXPECT_EQ(platform.count("checkView"), 0) << "the size is looked at only after a failed access";
    }
}

// A host that writes the last phase position before every read the
// gateway makes, a wild one every third time: each call names good phases
// only, or refuses the position it read.
TEST_F(ReplyReading, APositionReadIsThePositionChecked) {
    const std::size_t last = 8 + 4;  // the second phaseIndex
    platform.replyWith(0, Payload().i32(2).i32s({1, 1}).f64s({.4, .6}).f64s({1, 2, 3, 4, 5, 6}).f64s({300, 1e5}).bytes);
    int reads = 0;
    platform.beforeEachRead = [&](std::vector<std::byte>& block) {
        storeInt32(block.data() + last, ++reads % 3 == 0 ? 0x10000000 : 1);
    };
    const std::string refused = "getFeedEquilibrium: the reply names phase 268435456, but vantorelInit declared 2 phase names\n";
    int good = 0;
    for (int i = 0; i < 8; ++i) {
        callFeedEquilibrium();
        if (messages().empty()) {
            ++good;
            EXPECT_EQ(sd::strings(scilabDoubleAssigned(1)), (std::vector<std::string>{"vapour", "vapour"}));
        } else {
            EXPECT_EQ(messages(), (std::vector<Message>{error999(refused)}));
            EXPECT_EQ(scilabDoubleAssignedCount(), 0);
        }
    }
    EXPECT_GT(good, 0);
    EXPECT_LT(good, 8);
}

// The same host as a process of its own would be: a thread that keeps
// flipping the last of 20000 positions while the gateway decodes.
TEST_F(ReplyReading, AHostFlippingAPositionWhileTheReplyIsDecodedTakesNothingDown) {
    constexpr std::int32_t kPhases = 20000;
    Payload reply;
    reply.i32(kPhases);
    for (std::int32_t i = 0; i < kPhases; ++i) reply.i32(1);
    platform.block.assign(8 + 4 * kPhases + 64, std::byte{0});
    resetModuleState(platform, dir, "H1");
    gateway::state().phaseNames = {"vapour"};
    platform.replyWith(0, reply.bytes);
    std::atomic<bool> stop{false};
    volatile std::byte* lastByte = platform.block.data() + 8 + 4 * (kPhases - 1) + 3;
    std::thread host([&] {
        for (bool wild = false; !stop.load(std::memory_order_relaxed); wild = !wild)
            *lastByte = wild ? std::byte{0x10} : std::byte{0};
    });
    for (int i = 0; i < 200; ++i) {
        callFeedEquilibrium();
        if (!messages().empty()) continue;  // the wild position, refused
        const int position = scilabDoubleAssigned(1);
        ASSERT_EQ(scilabDoubleVarRows(position), kPhases);
        EXPECT_STREQ(scilabDoubleVarString(position, kPhases - 1), "vapour");
    }
    stop = true;
    host.join();
}

// ---------------------------------------------------- a block taken away

struct FaultCase {
    const char* name;
    const char* call;  // its row in the table of calls
    int faultAt;       // the access that fails, counted from 1 (the request's first write)
    bool stillWhole;   // what the block's size says then
    int sent;
};

class HandlerBlockFault : public ReplyReading, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(HandlerBlockFault, FailsTheCallWithTheBlocksMessage) {
    const FaultCase& c = GetParam();
    const CallRow& callCase = callRow(c.call);
    platform.replyWith(0, callCase.reply);
    platform.accesses = 0;
    platform.faultingAccesses = {c.faultAt};
    platform.viewChecks = {c.stillWhole};
    call(callCase);
    const std::string message = c.stillWhole ? msg::kBlockFault : msg::kBlockShrunk;
    EXPECT_EQ(messages(), (std::vector<Message>{error999(message + "\n")}));
    EXPECT_EQ(requestsSent(), c.sent);
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);
    EXPECT_EQ(platform.count("checkView"), 1);

    // The next call, with the block whole again, goes through.
    platform.faultingAccesses.clear();
    call(callCase);
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

INSTANTIATE_TEST_SUITE_P(
    Accesses, HandlerBlockFault,
    ::testing::Values(FaultCase{"RequestCode", "getNumberOfFeeds", 1, false, 0},
                      FaultCase{"RequestText", "getFeedProp", 3, false, 0},
                      FaultCase{"Status", "getNumberOfFeeds", 2, false, 1},
                      FaultCase{"Count", "getNumberOfFeeds", 3, false, 1},
                      FaultCase{"CountWithinItsSize", "getNumberOfFeeds", 3, true, 1},
                      FaultCase{"Name", "getUnitOperationName", 3, false, 1},
                      FaultCase{"Values", "getFeedProp", 6, false, 1},
                      FaultCase{"PhasePosition", "getFeedEquilibrium", 5, false, 1},
                      FaultCase{"FailureText", "getNumberOfFeeds", 2, false, 1}),
    caseName<FaultCase>);

// A failed reply whose text cannot be read.
TEST_F(ReplyReading, AFailureTextTakenAwayGivesTheBlocksMessage) {
    platform.replyWith(3, textBytes("the host's own words"));
    platform.faultingAccesses = {3};  // code, status, text
    platform.viewChecks = {false};
    call(callRow("getNumberOfFeeds"));
    EXPECT_EQ(messages(), (std::vector<Message>{error999(std::string(msg::kBlockShrunk) + "\n")}));
}

}  // namespace
}  // namespace vantorel::testing
