// getSinglePhaseProperty and getTwoPhaseProperty: the sweep of API failures
// over a successful call, with one result and with two.
#include <gtest/gtest.h>

#include "api_sweep.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;

// Two compounds, and the arguments both functions start with.
void pushStateAndLabels(const std::vector<std::string>& labels) {
    gateway::state().compoundCount = 2;
    sd::pushString("fugacityCoefficient");
    for (const std::string& label : labels) sd::pushString(label);
}

void pushStateValuesAndFractions(int fractions) {
    sd::pushDouble(300.5);
    sd::pushDouble(101325);
    for (int i = 0; i < fractions; ++i) sd::pushDoubles(1, 2, {0.25, 0.75});
}

INSTANTIATE_TEST_SUITE_P(
    PhaseProperties, ApiSweep,
    ::testing::Values(
        SweepCase{"getSinglePhaseProperty", L"getSinglePhaseProperty",
                  [] {
                      pushStateAndLabels({"vapour"});
                      pushStateValuesAndFractions(1);
                  },
                  joined({int32Bytes(2), float64Bytes({1, 2, 3, 4})})},  // 2 x 2
        SweepCase{"getTwoPhasePropertyOneResult", L"getTwoPhaseProperty",
                  [] {
                      pushStateAndLabels({"vapour", "liquid"});
                      pushStateValuesAndFractions(2);
                  },
                  joined({int32Bytes(1), float64Bytes({2.5, 0.5})})},  // 1 x 2
        SweepCase{"getTwoPhasePropertyTwoResults", L"getTwoPhaseProperty",
                  [] {
                      pushStateAndLabels({"vapour", "liquid"});
                      pushStateValuesAndFractions(2);
                      scilabDoubleSetOutputCount(2);
                  },
                  joined({int32Bytes(3), float64Bytes({2.5, 0.5, 1.5, 3.5})})}),  // two of 1 x 2
    sweepCaseName);

}  // namespace
}  // namespace vantorel::testing
