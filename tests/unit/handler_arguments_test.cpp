// Which reader reads which argument of each handler, and in which order:
// one row per argument position, each with a value that reader refuses, and
// the cases where the order of the checks shows. What each reader refuses,
// and with which message, is readers_test.cpp's.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "every_call.h"
#include "gateway_fixture.h"
#include "script_arguments.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;

// Arguments each handler accepts, from the table of calls: two compounds
// and the phases "vapour" and "liquid".
const std::vector<Push>& goodArguments(const wchar_t* function) {
    for (const CallRow& c : everyCall())
        if (std::wstring(c.function) == function) return c.arguments;
    ADD_FAILURE() << "no row for the function";
    return everyCall().front().arguments;
}

struct ArgumentCase {
    const char* name;
    const wchar_t* function;
    std::int32_t compounds;
    std::map<int, Push> bad;  // position: the argument given instead of the good one
    std::string message;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class HandlerArguments : public GatewayTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(HandlerArguments, AreRefusedInOrderBeforeAnythingIsSent) {
    const ArgumentCase& c = GetParam();
    gateway::state().compoundCount = c.compounds;
    gateway::state().phaseNames = {"vapour", "liquid"};
    // Should a bad argument get through, the host answers and the call succeeds.
    platform.replyWith(0, std::vector<std::byte>(64));
    pushArguments(goodArguments(c.function), c.bad);
    run(c.function);
    expectRefused(c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandlerArguments,
    ::testing::Values(
        // getFeedProp(feed, property)
        ArgumentCase{"FeedPropFeedIsAnInteger", L"getFeedProp", 2, {{1, text("1")}},
                     "getFeedProp: wrong type for input argument 1: an integer was expected\n"},
        ArgumentCase{"FeedPropPropertyIsAString", L"getFeedProp", 2, {{2, number(1)}},
                     "getFeedProp: wrong type for input argument 2: a string was expected\n"},
        ArgumentCase{"FeedPropFeedBeforeProperty", L"getFeedProp", 2, {{1, kEmpty}, {2, number(1)}},
                     "getFeedProp: expected a scalar for input argument 1\n"},

        // getFeedEquilibrium(feed)
        ArgumentCase{"FeedEquilibriumFeedIsAnInteger", L"getFeedEquilibrium", 2, {{1, text("1")}},
                     "getFeedEquilibrium: wrong type for input argument 1: an integer was expected\n"},
        ArgumentCase{"FeedEquilibriumFeedColumn", L"getFeedEquilibrium", 2, {{1, column({1, 2})}},
                     "getFeedEquilibrium: expected a scalar for input argument 1\n"},
        ArgumentCase{"FeedEquilibriumFeedComplexWithZeroImaginaryPart", L"getFeedEquilibrium", 2,
                     {{1, [] { sd::pushComplex(1, 0); }}},
                     "getFeedEquilibrium: unexpected complex data for input argument 1; integer data expected\n"},

        // getEquilibrium(composition, spec1, value1, spec2, value2)
        ArgumentCase{"EquilibriumCompositionIsArgument1", L"getEquilibrium", 2, {{1, kEmpty}},
                     "getEquilibrium: invalid number of values for argument 1\n"},
        ArgumentCase{"EquilibriumCompositionOfNoCompoundsEmpty", L"getEquilibrium", 0, {{1, kEmpty}},
                     "getEquilibrium: invalid number of values for argument 1\n"},
        ArgumentCase{"EquilibriumCompositionOtherType", L"getEquilibrium", 1, {{1, [] { scilabDoublePushOther(15); }}},
                     "getEquilibrium: unexpected data type for input argument 1\n"},
        ArgumentCase{"EquilibriumSpec1IsAString", L"getEquilibrium", 2, {{2, number(1)}},
                     "getEquilibrium: wrong type for input argument 2: a string was expected\n"},
        ArgumentCase{"EquilibriumValue1IsAReal", L"getEquilibrium", 2, {{3, kInt32Scalar}},
                     "getEquilibrium: unexpected data type for input argument 3\n"},
        ArgumentCase{"EquilibriumSpec2IsOneString", L"getEquilibrium", 2,
                     {{4, [] { sd::pushStrings(1, 2, {"P", "T"}); }}},
                     "getEquilibrium: expected string for argument 4\n"},
        ArgumentCase{"EquilibriumValue2IsAReal", L"getEquilibrium", 2, {{5, kInt32Scalar}},
                     "getEquilibrium: unexpected data type for input argument 5\n"},

        // getEquilibriumProperty(property, composition, spec1, value1, spec2, value2)
        ArgumentCase{"EquilibriumPropertyPropertyIsAString", L"getEquilibriumProperty", 2, {{1, number(1)}},
                     "getEquilibriumProperty: wrong type for input argument 1: a string was expected\n"},
        ArgumentCase{"EquilibriumPropertyCompositionIsArgument2", L"getEquilibriumProperty", 2, {{2, kEmpty}},
                     "getEquilibriumProperty: invalid number of values for argument 2\n"},
        ArgumentCase{"EquilibriumPropertySpec1IsAString", L"getEquilibriumProperty", 2,
                     {{3, [] { sd::pushBoolean(true); }}},
                     "getEquilibriumProperty: wrong type for input argument 3: a string was expected\n"},
        ArgumentCase{"EquilibriumPropertyValue1IsAReal", L"getEquilibriumProperty", 2, {{4, kInt32Scalar}},
                     "getEquilibriumProperty: unexpected data type for input argument 4\n"},
        ArgumentCase{"EquilibriumPropertySpec2IsAString", L"getEquilibriumProperty", 2, {{5, number(2)}},
                     "getEquilibriumProperty: wrong type for input argument 5: a string was expected\n"},
        ArgumentCase{"EquilibriumPropertyValue2IsAScalar", L"getEquilibriumProperty", 2, {{6, row({1, 2})}},
                     "getEquilibriumProperty: expected a scalar for input argument 6\n"},

        // getSinglePhaseProperty(property, phase, s1, s2, x)
        ArgumentCase{"SinglePhasePropertyIsAString", L"getSinglePhaseProperty", 2, {{1, number(1)}},
                     "getSinglePhaseProperty: wrong type for input argument 1: a string was expected\n"},
        ArgumentCase{"SinglePhasePhaseIsOneString", L"getSinglePhaseProperty", 2, {{2, kTwoStrings}},
                     "getSinglePhaseProperty: expected string for argument 2\n"},
        ArgumentCase{"SinglePhaseState1IsAReal", L"getSinglePhaseProperty", 2, {{3, kInt32Scalar}},
                     "getSinglePhaseProperty: unexpected data type for input argument 3\n"},
        ArgumentCase{"SinglePhaseState2IsAReal", L"getSinglePhaseProperty", 2, {{4, text("1")}},
                     "getSinglePhaseProperty: unexpected data type for input argument 4\n"},
        ArgumentCase{"SinglePhaseFractionsAreMoleFractions", L"getSinglePhaseProperty", 2, {{5, kEmpty}},
                     "getSinglePhaseProperty: unexpected length of mole fraction array, expected 2 elements\n"},
        ArgumentCase{"SinglePhaseEarlierArgumentFirst", L"getSinglePhaseProperty", 2,
                     {{3, row({300, 310})}, {5, kEmpty}},
                     "getSinglePhaseProperty: expected a scalar for input argument 3\n"},
        ArgumentCase{"SinglePhaseNoCompoundsOneValue", L"getSinglePhaseProperty", 0, {{5, row({1})}},
                     "getSinglePhaseProperty: unexpected length of mole fraction array, expected 0 elements\n"},
        ArgumentCase{"SinglePhaseNoCompoundsEmpty", L"getSinglePhaseProperty", 0, {{5, kEmpty}},
                     "getSinglePhaseProperty: unexpected length of mole fraction array, expected 0 elements\n"},

        // getTwoPhaseProperty(property, phase1, phase2, s1, s2, x1, x2)
        ArgumentCase{"TwoPhasePropertyIsAString", L"getTwoPhaseProperty", 2, {{1, number(1)}},
                     "getTwoPhaseProperty: wrong type for input argument 1: a string was expected\n"},
        ArgumentCase{"TwoPhasePhase1IsOneString", L"getTwoPhaseProperty", 2, {{2, kTwoStrings}},
                     "getTwoPhaseProperty: expected string for argument 2\n"},
        ArgumentCase{"TwoPhasePhase2IsAString", L"getTwoPhaseProperty", 2, {{3, kEmpty}},
                     "getTwoPhaseProperty: wrong type for input argument 3: a string was expected\n"},
        ArgumentCase{"TwoPhaseState1IsAReal", L"getTwoPhaseProperty", 2, {{4, kInt32Scalar}},
                     "getTwoPhaseProperty: unexpected data type for input argument 4\n"},
        ArgumentCase{"TwoPhaseState2IsAReal", L"getTwoPhaseProperty", 2, {{5, kComplex}},
                     "getTwoPhaseProperty: unexpected complex data for input argument 5; real data expected\n"},
        // Argument 6 is checked to its end before argument 7.
        ArgumentCase{"TwoPhaseFractions1AreMoleFractions1", L"getTwoPhaseProperty", 2, {{6, kEmpty}, {7, kEmpty}},
                     "getTwoPhaseProperty: unexpected length of mole fraction 1 array, expected 2 elements\n"},
        ArgumentCase{"TwoPhaseFractions1LengthBeforeFractions2Type", L"getTwoPhaseProperty", 2,
                     {{6, row({1, 2, 3})}, {7, kInt32Row}},
                     "getTwoPhaseProperty: unexpected length of mole fraction 1 array, expected 2 elements\n"},
        ArgumentCase{"TwoPhaseFractions1TypeBeforeFractions2", L"getTwoPhaseProperty", 2, {{6, kInt32Row}, {7, kEmpty}},
                     "getTwoPhaseProperty: unexpected data type for input argument 6\n"},
        ArgumentCase{"TwoPhaseFractions2AreMoleFractions2", L"getTwoPhaseProperty", 2, {{7, kEmpty}},
                     "getTwoPhaseProperty: unexpected length of mole fraction 2 array, expected 2 elements\n"},
        ArgumentCase{"TwoPhaseOneCompoundFractions1", L"getTwoPhaseProperty", 1, {{6, kEmpty}},
                     "getTwoPhaseProperty: unexpected length of mole fraction 1 array, expected 1 element \n"},
        ArgumentCase{"TwoPhaseNoCompounds", L"getTwoPhaseProperty", 0, {{6, row({1})}, {7, row({1})}},
                     "getTwoPhaseProperty: unexpected length of mole fraction 1 array, expected 0 elements\n"}),
    caseName<ArgumentCase>);

}  // namespace
}  // namespace vantorel::testing
