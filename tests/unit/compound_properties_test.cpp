// getCompoundConstant, getTDependentProperty, getPDependentProperty and
// getPropertyUnitOfMeasure: the sweep of API failures over a successful
// call of each, and of each reply kind of getCompoundConstant.
#include <gtest/gtest.h>

#include "api_sweep.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;

void twoCompounds() { gateway::state().compoundCount = 2; }

INSTANTIATE_TEST_SUITE_P(
    CompoundProperties, ApiSweep,
    ::testing::Values(
        SweepCase{"getCompoundConstantNumbers", L"getCompoundConstant",
                  [] {
                      twoCompounds();
                      sd::pushString("molecularWeight");
                  },
                  joined({int32Bytes(0), float64Bytes({18.5, 46.5})})},
        SweepCase{"getCompoundConstantTexts", L"getCompoundConstant",
                  [] {
                      twoCompounds();
                      sd::pushString("casRegistryNumber");
                  },
                  joined({int32Bytes(1), textBytes("7732-18-5"), textBytes("64-17-5")})},
        SweepCase{"getTDependentProperty", L"getTDependentProperty",
                  [] {
                      twoCompounds();
                      sd::pushString("vapourPressure");
                      sd::pushDouble(300.5);
                  },
                  float64Bytes({3.5e3, 8.5e3})},
        SweepCase{"getPDependentProperty", L"getPDependentProperty",
                  [] {
                      twoCompounds();
                      sd::pushString("boilingPoint");
                      sd::pushDouble(101325);
                  },
                  float64Bytes({373.5, 351.5})},
        SweepCase{"getPropertyUnitOfMeasure", L"getPropertyUnitOfMeasure", [] { sd::pushString("temperature"); },
                  textBytes("K")}),
    sweepCaseName);

}  // namespace
}  // namespace vantorel::testing
