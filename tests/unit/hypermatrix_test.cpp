// Arguments of more than two dimensions. Scilab reports only the first two
// dimensions of a hypermatrix, so ones(1,1,2) looks 1 x 1 and zeros(1,3,2)
// looks 1 x 3: every reader refuses them with its own message for a wrong
// shape, and nothing is sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gateway_fixture.h"
#include "hostlink/messages.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;
using Push = std::function<void()>;

// The variable pushed last takes the dimensions given.
void reshapeLast(int position, std::vector<int> dimensions) {
    ASSERT_EQ(scilabDoubleReshape(position, int(dimensions.size()), dimensions.data()), 1);
}

Push doubles112() {
    return [] { reshapeLast(sd::pushDoubles(1, 2, {3, 4}), {1, 1, 2}); };
}
Push doubles132() {
    return [] { reshapeLast(sd::pushDoubles(1, 6, {.1, .2, .7, .3, .3, .4}), {1, 3, 2}); };
}
Push strings112() {
    return [] { reshapeLast(sd::pushStrings(1, 2, {"a", "b"}), {1, 1, 2}); };
}
Push int8s112() {
    return [] {
        const std::int8_t data[] = {1, 2};
        reshapeLast(scilabDoublePushIntegers(SCI_INT8, 1, 2, data), {1, 1, 2});
    };
}
Push booleans112() {
    return [] {
        const int data[] = {1, 0};
        reshapeLast(scilabDoublePushBooleans(1, 2, data), {1, 1, 2});
    };
}
Push text(std::string value) {
    return [=] { sd::pushString(value); };
}
Push real(double value) {
    return [=] { sd::pushDouble(value); };
}
Push composition3() {
    return [] { sd::pushDoubles(1, 3, {.2, .3, .5}); };
}

struct HyperCase {
    const char* name;
    const wchar_t* function;
    std::vector<Push> arguments;
    std::string message;
};

class Hypermatrix : public GatewayTest, public ::testing::WithParamInterface<HyperCase> {};

TEST_P(Hypermatrix, IsRefusedWithTheReadersShapeMessage) {
    const HyperCase& c = GetParam();
    platform.replyWith(0, int32Bytes(0));
    gateway::state().compoundCount = 3;
    gateway::state().phaseNames = {"vapour", "liquid"};
    for (const Push& push : c.arguments) push();
    run(c.function);
    EXPECT_EQ(messages(), (std::vector<Message>{error999(c.message)}));
    EXPECT_EQ(requestsSent(), 0);
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, Hypermatrix,
    ::testing::Values(
        HyperCase{"RealScalar", L"getTDependentProperty", {text("vaporPressure"), doubles112()},
                  "getTDependentProperty: expected a scalar for input argument 2\n"},
        HyperCase{"IntegerAsDouble", L"getFeedProp", {doubles112(), text("temperature")},
                  "getFeedProp: expected a scalar for input argument 1\n"},
        HyperCase{"IntegerAsInt8", L"getFeedEquilibrium", {int8s112()},
                  "getFeedEquilibrium: expected a scalar for input argument 1\n"},
        HyperCase{"ParameterReal", L"setParameter", {text("Duty"), doubles112()},
                  "setParameter: expected a scalar for input argument 2\n"},
        HyperCase{"ParameterInteger", L"setParameter", {text("Stages"), int8s112()},
                  "setParameter: expected a scalar for input argument 2\n"},
        HyperCase{"ParameterBoolean", L"setParameter", {text("Flag"), booleans112()},
                  "setParameter: expected scalar for argument 2\n"},
        HyperCase{"ParameterText", L"setParameter", {text("Name"), strings112()},
                  "setParameter: expected string for argument 2\n"},
        HyperCase{"ConstantName", L"getCompoundConstant", {strings112()},
                  "getCompoundConstant: expected string for argument 1\n"},
        HyperCase{"CompositionVariantA", L"getEquilibrium",
                  {doubles132(), text("temperature"), real(300), text("pressure"), real(1e5)},
                  "getEquilibrium: invalid number of values for argument 1\n"},
        HyperCase{"CompositionVariantB", L"getSinglePhaseProperty",
                  {text("enthalpy"), text("vapour"), real(300), real(1e5), doubles132()},
                  "getSinglePhaseProperty: unexpected length of mole fraction array, expected 3 elements\n"},
        HyperCase{"SecondMoleFractions", L"getTwoPhaseProperty",
                  {text("kvalue"), text("vapour"), text("liquid"), real(300), real(1e5), composition3(), doubles132()},
                  "getTwoPhaseProperty: unexpected length of mole fraction 2 array, expected 3 elements\n"},
        HyperCase{"ReportLines", L"setReport", {text("T"), strings112()},
                  "setReport: expected vector string for argument 2\n"},
        HyperCase{"ReportTitle", L"setReport", {strings112(), text("line")},
                  "setReport: expected string for argument 1\n"}),
    caseName<HyperCase>);

// vantorelInit refuses them too, and then blocks every other function.
TEST_F(GatewayTest, VantorelInitRefusesHypermatrices) {
    struct InitCase {
        Push count, phases;
        std::string message;
    };
    for (const InitCase& c :
         {InitCase{doubles112(), [] { sd::pushStrings(1, 1, {"vapour"}); },
                   "vantorelInit: expected a scalar for input argument 1\n"},
          InitCase{real(2), strings112(),
                   "vantorelInit: wrong type for input argument 2: a string vector was expected\n"}}) {
        resetModuleState(platform, dir, "H1");
        nextCall();
        c.count();
        c.phases();
        run(L"vantorelInit");
        EXPECT_EQ(messages(), (std::vector<Message>{error999(c.message)}));
        EXPECT_EQ(gateway::state().link.initError(), msg::kInitFailed);
        EXPECT_TRUE(gateway::state().phaseNames.empty());
    }
}

}  // namespace
}  // namespace vantorel::testing
