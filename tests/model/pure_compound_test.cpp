// The pure-compound functions: against published reference values, and
// against their own definitions (inverse, integral and slope).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "model/constants.h"
#include "model/pure_compound.h"
#include "model_test_support.h"

namespace vantorel::model {
namespace {

using testing::allBuiltInCompounds;
using testing::builtIn;

TEST(PureCompound, MatchesPublishedReferenceValues) {
    // Water: IAPWS-95 as tabulated in the NIST Chemistry WebBook (saturation
    // pressure, heat of vaporisation, saturated-liquid density). Ideal gases:
    // NIST-JANAF Thermochemical Tables, 4th ed. (Chase, 1998), H - H(298.15 K)
    // and S - S(298.15 K) at 1000 K. Benzene: CRC Handbook of Chemistry and
    // Physics, liquid density at 20 C. Tolerances are the correlations' own
    // accuracy as their sources state it (about 1 % for vapour pressure and
    // heat of vaporisation, 0.5 % for density and the heat-capacity fits).
    using Property = std::function<double(const Compound&, double)>;
    struct Case {
        std::string what;
        std::string compound;
        Property property;
        double temperature;
        double expected;
        double relativeTolerance;
    };
    const Property psat = vapourPressure;
    const Property hvap = heatOfVaporisation;
    const Property liquidVolume = liquidMolarVolume;
    const Property enthalpy = idealGasEnthalpy;
    const Property entropy = idealGasEntropy;
    const Case cases[] = {
        {"Psat at 25 C", "water", psat, 298.15, 3169.9, 0.01},
        {"Psat at 200 C", "water", psat, 473.15, 1.5549e6, 0.01},
        {"heat of vaporisation at 25 C", "water", hvap, 298.15, 2441.7 * 18.015, 0.01},
        {"heat of vaporisation at 100 C", "water", hvap, 373.15, 2256.4 * 18.015, 0.01},
        {"liquid volume at 25 C", "water", liquidVolume, 298.15, 0.018015 / 997.05, 0.005},
        {"liquid volume at 20 C", "benzene", liquidVolume, 293.15, 0.078114 / 876.5, 0.005},
        {"ideal-gas H at 1000 K", "water", enthalpy, 1000.0, 25978.0, 0.005},
        {"ideal-gas H at 1000 K", "nitrogen", enthalpy, 1000.0, 21463.0, 0.005},
        {"ideal-gas H at 1000 K", "carbon dioxide", enthalpy, 1000.0, 33397.0, 0.01},
        {"ideal-gas S at 1000 K", "water", entropy, 1000.0, 232.738 - 188.834, 0.005},
        {"ideal-gas S at 1000 K", "nitrogen", entropy, 1000.0, 228.170 - 191.609, 0.005},
    };
    for (const Case& c : cases) {
        const double value = c.property(builtIn(c.compound), c.temperature);
        EXPECT_NEAR(value / c.expected, 1.0, c.relativeTolerance)
            << c.compound << ", " << c.what << ": " << value << " instead of " << c.expected;
    }
}

TEST(PureCompound, BoilingTemperatureInvertsVapourPressure) {
    for (const Compound& compound : allBuiltInCompounds()) {
        const double highest = vapourPressure(compound, compound.vapourPressure.range.max);
        for (const double pressure : {1.0, 1e3, kStandardAtmosphere, 0.5 * highest, highest}) {
            if (pressure > highest) continue;
            const Result<double> boiling = boilingTemperature(compound, pressure);
            ASSERT_TRUE(boiling) << compound.name << " at " << pressure
                                 << " Pa: " << boiling.error();
            EXPECT_NEAR(vapourPressure(compound, *boiling) / pressure, 1.0, 1e-9)
                << compound.name << " at " << pressure << " Pa";
        }
    }
}

TEST(PureCompound, BoilingTemperatureRefusesPressuresWithoutBoiling) {
    const Compound water = builtIn("water");
    for (const double pressure : {0.0, -5.0, std::nan(""), 2.5e7}) {
        const Result<double> boiling = boilingTemperature(water, pressure);
        ASSERT_FALSE(boiling) << pressure;
        EXPECT_NE(boiling.error().find("water"), std::string::npos) << boiling.error();
    }
    EXPECT_NE(boilingTemperature(water, 2.5e7).error().find("critical"), std::string::npos);
}

// Central difference of f at x.
double slope(const std::function<double(double)>& f, double x, double step) {
    return (f(x + step) - f(x - step)) / (2.0 * step);
}

TEST(PureCompound, EnthalpyEntropyAndVaporisationAgreeWithTheirSlopes) {
    for (const Compound& compound : allBuiltInCompounds()) {
        EXPECT_DOUBLE_EQ(idealGasEnthalpy(compound, kReferenceTemperature), 0.0);
        EXPECT_DOUBLE_EQ(idealGasEntropy(compound, kReferenceTemperature), 0.0);
        const double vaporisationMidpoint =
            0.5 * (compound.heatOfVaporisation.range.min + compound.heatOfVaporisation.range.max);
        for (const double t : {100.0, 400.0, 900.0}) {
            const double cp = idealGasHeatCapacity(compound, t);
            EXPECT_NEAR(slope([&](double x) { return idealGasEnthalpy(compound, x); }, t, 1e-3), cp,
                        1e-6 * cp)
                << compound.name << " at " << t << " K";
            EXPECT_NEAR(slope([&](double x) { return idealGasEntropy(compound, x); }, t, 1e-3),
                        cp / t, 1e-6 * cp / t)
                << compound.name << " at " << t << " K";
        }
        const double hvapSlope = heatOfVaporisationSlope(compound, vaporisationMidpoint);
        EXPECT_NEAR(slope([&](double x) { return heatOfVaporisation(compound, x); },
                          vaporisationMidpoint, 1e-4),
                    hvapSlope, 1e-6 * std::fabs(hvapSlope))
            << compound.name;
        EXPECT_EQ(heatOfVaporisation(compound, compound.heatOfVaporisation.criticalTemperature),
                  0.0)
            << compound.name;
    }
}

}  // namespace
}  // namespace vantorel::model
