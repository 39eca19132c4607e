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
#include "gateway_fixture.h"
#include "hostlink/messages.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;
using Push = std::function<void()>;
using Touch = FakePlatform::Touch;

constexpr std::int32_t kCompounds = 3;

Push text(std::string value) {
    return [=] { sd::pushString(value); };
}
Push real(double value) {
    return [=] { sd::pushDouble(value); };
}
Push composition() {
    return [] { sd::pushDoubles(1, 3, {.2, .3, .5}); };
}

// A call that reads a reply, with a good reply for it.
struct CallCase {
    const char* name;
    const wchar_t* function;
    std::vector<Push> arguments;
    int outputs;
    std::vector<std::byte> payload;
};

std::vector<CallCase> replyCalls() {
    const std::vector<double> nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Payload equilibrium = Payload().i32(2).i32s({2, 1}).f64s({.4, .6}).f64s({1, 2, 3, 4, 5, 6}).f64s({300, 1e5});
    return {
        {"NumberOfFeeds", L"getNumberOfFeeds", {}, 1, Payload().i32(2).bytes},
        {"UnitOperationName", L"getUnitOperationName", {}, 1, Payload().text("Flash drum").bytes},
        {"FeedPropRow", L"getFeedProp", {real(1), text("flow")}, 1, Payload().i32(1).f64s({1, 2, 3}).bytes},
        {"FeedPropMatrix", L"getFeedProp", {real(1), text("k")}, 1, Payload().i32(2).f64s(nine).bytes},
        {"FeedEquilibrium", L"getFeedEquilibrium", {real(1)}, 5, equilibrium.bytes},
        {"Equilibrium", L"getEquilibrium", {composition(), text("T"), real(300), text("P"), real(1e5)}, 5,
         equilibrium.bytes},
        {"EquilibriumProperty", L"getEquilibriumProperty",
         {text("enthalpy"), composition(), text("T"), real(300), text("P"), real(1e5)}, 1, Payload().f64s({-5}).bytes},
        {"ParameterReal", L"getParameter", {text("Duty")}, 1, Payload().i32(0).f64s({2.5}).bytes},
        {"ParameterInteger", L"getParameter", {text("Stages")}, 1, Payload().i32(1).i32(12).bytes},
        {"ParameterBoolean", L"getParameter", {text("Flag")}, 1, Payload().i32(2).i32(1).bytes},
        {"ParameterText", L"getParameter", {text("Tag")}, 1, Payload().i32(3).text("T-101").bytes},
        {"ConstantNumbers", L"getCompoundConstant", {text("molecularWeight")}, 1, Payload().i32(0).f64s({1, 2, 3}).bytes},
        {"ConstantTexts", L"getCompoundConstant", {text("casRegistryNumber")}, 1,
         Payload().i32(1).text("71-43-2").text("").text("7732-18-5").bytes},
        {"TDependent", L"getTDependentProperty", {text("vaporPressure"), real(300)}, 1, Payload().f64s({1, 2, 3}).bytes},
        {"UnitOfMeasure", L"getPropertyUnitOfMeasure", {text("enthalpy")}, 1, Payload().text("J/mol").bytes},
        {"SinglePhase", L"getSinglePhaseProperty", {text("enthalpy"), text("vapour"), real(300), real(1e5), composition()},
         1, Payload().i32(0).f64s({-7}).bytes},
        {"TwoPhaseTwoResults", L"getTwoPhaseProperty",
         {text("kvalue"), text("vapour"), text("liquid"), real(300), real(1e5), composition(), composition()}, 2,
         Payload().i32(4).f64s(nine).f64s(nine).bytes},
    };
}

class ReplyReading : public GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        gateway::state().compoundCount = kCompounds;
        gateway::state().phaseNames = {"vapour", "liquid"};
    }

    void call(const CallCase& c) {
        nextCall();
        for (const Push& push : c.arguments) push();
        scilabDoubleSetOutputCount(c.outputs);
        run(c.function);
    }
};

// The reads of one call, from the status on, are pairwise disjoint: no byte
// of the reply is decoded twice.
TEST_F(ReplyReading, EveryReplyFieldIsReadOnce) {
    for (const CallCase& c : replyCalls()) {
        SCOPED_TRACE(c.name);
        platform.replyWith(0, c.payload);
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
        call({"", L"getFeedEquilibrium", {real(1)}, 1, {}});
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
    gateway::state().compoundCount = kCompounds;
    gateway::state().phaseNames = {"vapour"};
    platform.replyWith(0, reply.bytes);
    std::atomic<bool> stop{false};
    volatile std::byte* lastByte = platform.block.data() + 8 + 4 * (kPhases - 1) + 3;
    std::thread host([&] {
        for (bool wild = false; !stop.load(std::memory_order_relaxed); wild = !wild)
            *lastByte = wild ? std::byte{0x10} : std::byte{0};
    });
    for (int i = 0; i < 200; ++i) {
        call({"", L"getFeedEquilibrium", {real(1)}, 1, {}});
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
    std::size_t call;  // in replyCalls()
    int faultAt;       // the access that fails, counted from 1 (the request's first write)
    bool stillWhole;   // what the block's size says then
    int sent;
};

class HandlerBlockFault : public ReplyReading, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(HandlerBlockFault, FailsTheCallWithTheBlocksMessage) {
    const FaultCase& c = GetParam();
    const CallCase callCase = replyCalls()[c.call];
    platform.replyWith(0, callCase.payload);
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
    ::testing::Values(FaultCase{"RequestCode", 0, 1, false, 0}, FaultCase{"RequestText", 2, 3, false, 0},
                      FaultCase{"Status", 0, 2, false, 1}, FaultCase{"Count", 0, 3, false, 1},
                      FaultCase{"CountWithinItsSize", 0, 3, true, 1}, FaultCase{"Name", 1, 3, false, 1},
                      FaultCase{"Values", 2, 6, false, 1}, FaultCase{"PhasePosition", 4, 5, false, 1},
                      FaultCase{"FailureText", 0, 2, false, 1}),
    caseName<FaultCase>);

// A failed reply whose text cannot be read.
TEST_F(ReplyReading, AFailureTextTakenAwayGivesTheBlocksMessage) {
    platform.replyWith(3, textBytes("the host's own words"));
    platform.faultingAccesses = {3};  // code, status, text
    platform.viewChecks = {false};
    call(replyCalls()[0]);
    EXPECT_EQ(messages(), (std::vector<Message>{error999(std::string(msg::kBlockShrunk) + "\n")}));
}

}  // namespace
}  // namespace vantorel::testing
