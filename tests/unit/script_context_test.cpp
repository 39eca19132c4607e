// vantorelInit: the compound count and phase labels, and the initialisation
// error a bad argument leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "failing_allocator.h"
#include "gateway_fixture.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;

struct InitCase {
    const char* name;
    std::function<void()> push;
    std::int32_t compoundCount;            // afterwards
    std::vector<std::string> phaseNames;   // afterwards, when accepted
    std::string message;                   // empty: accepted
};

class VantorelInit : public GatewayTest, public ::testing::WithParamInterface<InitCase> {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        // An earlier context, which a failed argument 1 must leave in place.
        sd::pushDouble(5);
        sd::pushString("old");
        run(L"vantorelInit");
        ASSERT_TRUE(messages().empty());
        nextCall();
    }
};

TEST_P(VantorelInit, StoresTheContextOrBlocksTheOtherFunctions) {
    const InitCase& c = GetParam();
    c.push();
    scilabDoubleSetOutputCount(0);  // vantorelInit(...) as a statement
    run(L"vantorelInit");
    const gateway::ModuleState& s = gateway::state();
    EXPECT_EQ(s.compoundCount, c.compoundCount);
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);
    if (c.message.empty()) {
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(s.phaseNames, c.phaseNames);
        EXPECT_EQ(s.link.initError(), "");
    } else {
        // The reader's message now; the initialisation text only later.
        EXPECT_EQ(messages(), (std::vector<Message>{error999(c.message)}));
        EXPECT_EQ(s.link.initError(), "Failed to initialize script DLL");
        nextCall();
        run(L"getNumberOfFeeds");
        EXPECT_EQ(messages(), (std::vector<Message>{error999("getNumberOfFeeds: Failed to initialize script DLL\n")}));
    }
    EXPECT_EQ(requestsSent(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VantorelInit,
    ::testing::Values(
        InitCase{"CountAndTwoPhases",
                 [] {
                     sd::pushDouble(3);
                     sd::pushStrings(1, 2, {"vapour", "liquid"});
                 },
                 3, {"vapour", "liquid"}, ""},
        InitCase{"Int8CountOnePhase",
                 [] {
                     sd::pushInteger<std::int8_t>(SCI_INT8, 3);
                     sd::pushString("vapour");
                 },
                 3, {"vapour"}, ""},
        InitCase{"RoundedCountNoPhases",
                 [] {
                     sd::pushDouble(2.6);
                     sd::pushEmpty();
                 },
                 3, {}, ""},
        InitCase{"ZeroCount",
                 [] {
                     sd::pushDouble(0);
                     sd::pushStrings(3, 1, {"a", "b", "c"});
                 },
                 0, {"a", "b", "c"}, ""},
        InitCase{"StringCount",
                 [] {
                     sd::pushString("3");
                     sd::pushString("vapour");
                 },
                 5, {}, "vantorelInit: wrong type for input argument 1: an integer was expected\n"},
        InitCase{"NumericPhases",
                 [] {
                     sd::pushDouble(3);
                     sd::pushDoubles(1, 2, {1, 2});
                 },
                 3, {}, "vantorelInit: wrong type for input argument 2: a string vector was expected\n"},
        InitCase{"NegativeCount",
                 [] {
                     sd::pushDouble(-1);
                     sd::pushString("vapour");
                 },
                 5, {}, "vantorelInit: the number of compounds (input argument 1) must not be negative\n"},
        InitCase{"NegativeInt32Count",
                 [] {
                     sd::pushInteger<std::int32_t>(SCI_INT32, INT32_MIN);
                     sd::pushString("vapour");
                 },
                 5, {}, "vantorelInit: the number of compounds (input argument 1) must not be negative\n"},
        InitCase{"CountNotANumber",
                 [] {
                     sd::pushDouble(std::numeric_limits<double>::quiet_NaN());
                     sd::pushString("vapour");
                 },
                 5, {}, "vantorelInit: input argument 1 is not a number\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GatewayTest, LaterGoodVantorelInitStoresValuesButTheErrorStays) {
    sd::pushString("x");
    sd::pushString("vapour");
    run(L"vantorelInit");
    nextCall();
    sd::pushDouble(4);
    sd::pushStrings(1, 2, {"liquid", "vapour"});
    run(L"vantorelInit");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(gateway::state().compoundCount, 4);
    EXPECT_EQ(gateway::state().phaseNames, (std::vector<std::string>{"liquid", "vapour"}));
    EXPECT_EQ(gateway::state().link.initError(), "Failed to initialize script DLL");
}

TEST_F(GatewayTest, FailedVantorelInitReplacesTheAttachMessage) {
    FakePlatform failing;
    resetModuleState(failing, dir, nullptr);
    sd::pushDouble(1.0);
    sd::pushDouble(1.0);
    run(L"vantorelInit");
    nextCall();
    run(L"getUnitOperationName");
    EXPECT_EQ(messages(), (std::vector<Message>{error999("getUnitOperationName: Failed to initialize script DLL\n")}));
}

TEST_F(GatewayTest, VantorelInitWithOneArgumentLeavesEverythingAsItWas) {
    sd::pushDouble(3);
    run(L"vantorelInit");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].kind, SCILAB_DOUBLE_API_CHECK);
    EXPECT_EQ(gateway::state().compoundCount, 0);
    EXPECT_EQ(gateway::state().link.initError(), "");
}

}  // namespace
}  // namespace vantorel::testing

namespace vantorel::testing {
namespace {

// Running out of memory at any allocation of a vantorelInit leaves either
// the old context (and the error empty) or the failure state; never a new
// count with old labels.
TEST_F(GatewayTest, OutOfMemoryLeavesTheOldContextOrTheFailureState) {
    const std::vector<std::string> oldNames{"old"}, newNames{"vapour", "liquid", "a label longer than a short string"};
    for (long nth = 1;; ++nth) {
        resetModuleState(platform, dir, "H1");
        gateway::state().compoundCount = 5;
        gateway::state().phaseNames = oldNames;
        nextCall();
        sd::pushDouble(3);
        sd::pushStrings(1, 3, newNames);
        failAllocation(nth);
        run(L"vantorelInit");
        const bool failed = allocationFailed();
        failAllocation(0);
        const gateway::ModuleState& s = gateway::state();
        if (!failed) {
            EXPECT_EQ(s.compoundCount, 3);
            EXPECT_EQ(s.phaseNames, newNames);
            EXPECT_GT(nth, 1);
            break;
        }
        EXPECT_EQ(messages(), (std::vector<Message>{error999("vantorelInit: not enough memory\n")})) << nth;
        if (s.link.initError().empty()) {
            EXPECT_EQ(s.compoundCount, 5) << nth;
            EXPECT_EQ(s.phaseNames, oldNames) << nth;
        } else {
            EXPECT_EQ(s.link.initError(), "Failed to initialize script DLL") << nth;
        }
    }
}

}  // namespace
}  // namespace vantorel::testing
