// The property model asked by state: thermodynamic consistency of its
// answers, published values for pure phases, and refusal of bad states.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/constants.h"
#include "model/mixture.h"
#include "model/pure_compound.h"
#include "model_test_support.h"

namespace vantorel::model {
namespace {

using testing::mixtureOf;
using testing::required;

const std::vector<double> kPure{1.0};

double slope(const std::function<double(double)>& f, double x, double step) {
    return (f(x + step) - f(x - step)) / (2.0 * step);
}

TEST(MixtureProperties, HeatCapacityAndEntropyFollowFromEnthalpy) {
    // Cp = dH/dT for both phases; for the ideal gas also dS/dT = Cp/T and
    // dS/d(ln P) = -R.
    const Mixture mixture = mixtureOf({"n-hexane", "benzene", "1-propanol", "nitrogen"});
    const std::vector<double> x{0.4, 0.3, 0.2, 0.1};
    const double pressure = 2e5;
    for (const Phase phase : {Phase::vapour, Phase::liquid}) {
        for (const double t : {250.0, 330.0, 420.0}) {
            const auto h = [&](double temperature) {
                return required(mixture.properties(phase, temperature, pressure, x)).molarEnthalpy;
            };
            const double cp = required(mixture.properties(phase, t, pressure, x)).molarHeatCapacity;
            EXPECT_NEAR(slope(h, t, 1e-3), cp, 1e-6 * cp) << phaseName(phase) << " at " << t;
        }
    }
    const double t = 400.0;
    const auto vapourEntropy = [&](double temperature, double p) {
        return required(mixture.properties(Phase::vapour, temperature, p, x)).molarEntropy;
    };
    const double cp = required(mixture.properties(Phase::vapour, t, pressure, x)).molarHeatCapacity;
    EXPECT_NEAR(slope([&](double v) { return vapourEntropy(v, pressure); }, t, 1e-3), cp / t,
                1e-6 * cp / t);
    EXPECT_NEAR(slope([&](double lnP) { return vapourEntropy(t, std::exp(lnP)); },
                      std::log(pressure), 1e-4),
                -kGasConstant, 1e-6 * kGasConstant);
}

TEST(MixtureProperties, PureLiquidAndVapourHaveEqualGibbsEnergyAtSaturation) {
    // What ties the liquid's entropy to its enthalpy: at (T, Psat) the two
    // phases of a pure compound are in equilibrium, G = H - T S alike.
    struct Case {
        std::string compound;
        double temperature;
    };
    const Case cases[] = {{"water", 373.15},   {"water", 300.0},   {"benzene", 320.0},
                          {"methanol", 290.0}, {"propane", 231.0}, {"n-octane", 450.0}};
    for (const Case& c : cases) {
        const Mixture pure = mixtureOf({c.compound});
        const double pressure = vapourPressure(pure.compounds()[0], c.temperature);
        const PhaseProperties liquid =
            required(pure.properties(Phase::liquid, c.temperature, pressure, kPure));
        const PhaseProperties vapour =
            required(pure.properties(Phase::vapour, c.temperature, pressure, kPure));
        const double gLiquid = liquid.molarEnthalpy - c.temperature * liquid.molarEntropy;
        const double gVapour = vapour.molarEnthalpy - c.temperature * vapour.molarEntropy;
        EXPECT_NEAR(gLiquid, gVapour, 1e-9 * std::fabs(vapour.molarEnthalpy) + 1e-9)
            << c.compound << " at " << c.temperature << " K";
        EXPECT_GT(vapour.molarEnthalpy - liquid.molarEnthalpy, 0.0) << c.compound;
    }
}

TEST(MixtureProperties, PurePhasesMatchPublishedDensities) {
    // Liquid water at 25 C and 101325 Pa: 997.05 kg/m3 (IAPWS-95); nitrogen
    // gas at 300 K and 0.1 MPa: 1.1233 kg/m3 (NIST Chemistry WebBook), within
    // the 0.02 % by which real nitrogen departs there from the ideal gas.
    struct Case {
        std::string compound;
        Phase phase;
        double temperature;
        double pressure;
        double massDensity;
        double relativeTolerance;
    };
    const Case cases[] = {{"water", Phase::liquid, 298.15, 101325.0, 997.05, 0.005},
                          {"nitrogen", Phase::vapour, 300.0, 1e5, 1.1233, 0.001}};
    for (const Case& c : cases) {
        const Mixture pure = mixtureOf({c.compound});
        const PhaseProperties p =
            required(pure.properties(c.phase, c.temperature, c.pressure, kPure));
        EXPECT_NEAR(p.molarDensity * p.molecularWeight / c.massDensity, 1.0, c.relativeTolerance)
            << c.compound;
        EXPECT_NEAR(p.molarDensity * p.molarVolume, 1.0, 1e-12) << c.compound;
    }
}

TEST(MixtureProperties, RefusesBadStatesWithText) {
    const Mixture mixture = mixtureOf({"benzene", "toluene"});
    struct Case {
        double temperature;
        double pressure;
        std::vector<double> x;
        std::string expectedInError;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {350.0, 1e5, {0.5, 0.4}, "sum to 0.9"},
        {350.0, 1e5, {0.6, 0.6}, "sum to 1.2"},
        {350.0, 1e5, {1.2, -0.2}, "mole fraction 2"},
        {350.0, 1e5, {nan, 0.5}, "mole fraction 1"},
        {350.0, 1e5, {1.0}, "1 mole fractions for 2 compounds"},
        {350.0, 0.0, {0.5, 0.5}, "pressure"},
        {350.0, -1e5, {0.5, 0.5}, "pressure"},
        {0.0, 1e5, {0.5, 0.5}, "temperature"},
        {INFINITY, 1e5, {0.5, 0.5}, "temperature"},
    };
    for (const Case& c : cases) {
        for (const Phase phase : {Phase::vapour, Phase::liquid}) {
            const auto result = mixture.properties(phase, c.temperature, c.pressure, c.x);
            ASSERT_FALSE(result) << c.expectedInError;
            EXPECT_NE(result.error().find(c.expectedInError), std::string::npos) << result.error();
        }
    }
    const std::vector<double> x{0.5, 0.5};
    const std::vector<double> badSum{0.5, 0.6};
    EXPECT_FALSE(mixture.lnPhaseRatios(Phase::vapour, Phase::liquid, 350.0, 0.0, x, x));
    EXPECT_FALSE(mixture.lnPhaseRatios(Phase::vapour, Phase::liquid, -1.0, 1e5, x, x));
    EXPECT_FALSE(mixture.lnPhaseRatios(Phase::vapour, Phase::liquid, 350.0, 1e5, x, badSum));
}

}  // namespace
}  // namespace vantorel::model
