// The equilibrium solvers: measured vapour-liquid equilibrium, material and
// energy balances, agreement between the flash kinds, behaviour outside the
// two-phase region, and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/constants.h"
#include "model/flash.h"
#include "model/pure_compound.h"
#include "model/saturation.h"
#include "model_test_support.h"

namespace vantorel::model {
namespace {

using testing::mixtureOf;
using testing::required;
using V = FlashVariable;

const std::vector<double> kPure{1.0};
const std::vector<std::string> kBenzeneToluene{"benzene", "toluene"};
const std::vector<std::string> kLightHydrocarbons{"methane", "ethane", "propane", "n-butane",
                                                  "n-pentane"};

TEST(BenzeneTolueneAtOneAtmosphere, BubbleAndDewTemperaturesMatchMeasuredEquilibrium) {
    // Measured T-x-y at 101.325 kPa: C. J. Geankoplis, Transport Processes and
    // Unit Operations, 3rd ed., Table 11.1-1 (x = 0.5 boils near 92 C). The
    // system follows Raoult's law to within a few tenths of a kelvin; 0.5 K
    // covers that and the table's rounding (0.1 K, and 0.001 in mole fraction,
    // worth about 0.03 K).
    struct Point {
        double temperature;
        double liquidBenzene;
        double vapourBenzene;
    };
    const Point points[] = {{358.2, 0.780, 0.900},
                            {363.2, 0.581, 0.777},
                            {368.2, 0.411, 0.632},
                            {373.2, 0.258, 0.456},
                            {378.2, 0.130, 0.261}};
    const Mixture mixture = mixtureOf(kBenzeneToluene);
    for (const Point& p : points) {
        const std::vector<double> x{p.liquidBenzene, 1.0 - p.liquidBenzene};
        const std::vector<double> y{p.vapourBenzene, 1.0 - p.vapourBenzene};
        EXPECT_NEAR(required(bubbleTemperature(mixture, kStandardAtmosphere, x)), p.temperature,
                    0.5)
            << "bubble point of x = " << p.liquidBenzene;
        EXPECT_NEAR(required(dewTemperature(mixture, kStandardAtmosphere, y)), p.temperature, 0.5)
            << "dew point of y = " << p.vapourBenzene;
    }
}

struct Feed {
    std::string what;
    std::vector<std::string> compounds;
    std::vector<double> z;
    double temperature;
    double pressure;
};

// Feeds that split into two phases at their (T, P).
const Feed kTwoPhaseFeeds[] = {
    {"benzene and toluene", kBenzeneToluene, {0.5, 0.5}, 368.0, kStandardAtmosphere},
    {"light hydrocarbons", kLightHydrocarbons, {0.5, 0.2, 0.15, 0.1, 0.05}, 250.0, 2e6},
    {"water, ethanol and nitrogen",
     {"water", "ethanol", "nitrogen"},
     {0.5, 0.3, 0.2},
     350.0,
     kStandardAtmosphere},
    {"hydrogen over aromatics",
     {"hydrogen", "methane", "benzene", "toluene", "p-xylene"},
     {0.3, 0.1, 0.3, 0.2, 0.1},
     320.0,
     3e5},
};

TEST(TPFlash, ConservesEveryCompoundAndEqualisesFugacities) {
    for (const Feed& feed : kTwoPhaseFeeds) {
        SCOPED_TRACE(feed.what);
        const Mixture mixture = mixtureOf(feed.compounds);
        const FlashResult r = required(flashTP(mixture, feed.temperature, feed.pressure, feed.z));
        ASSERT_TRUE(r.vapour && r.liquid);
        const double v = r.vapourFraction;
        ASSERT_GT(v, 0.0);
        ASSERT_LT(v, 1.0);
        const auto liquid = required(
            mixture.properties(Phase::liquid, r.temperature, r.pressure, r.liquid->composition));
        const auto vapour = required(
            mixture.properties(Phase::vapour, r.temperature, r.pressure, r.vapour->composition));
        for (std::size_t i = 0; i < feed.z.size(); ++i) {
            EXPECT_NEAR(v * r.vapour->composition[i] + (1.0 - v) * r.liquid->composition[i],
                        feed.z[i], 1e-12)
                << feed.compounds[i];
            EXPECT_NEAR(liquid.fugacities[i] / vapour.fugacities[i], 1.0, 1e-9)
                << feed.compounds[i];
        }
        EXPECT_NEAR(r.liquid->molarEnthalpy, liquid.molarEnthalpy, 1e-9);
        EXPECT_NEAR(r.vapour->molarEnthalpy, vapour.molarEnthalpy, 1e-9);
        EXPECT_NEAR(r.molarEnthalpy, v * vapour.molarEnthalpy + (1.0 - v) * liquid.molarEnthalpy,
                    1e-9);
    }
}

TEST(TPFlash, OutsideTheTwoPhaseRegionGivesOnePhase) {
    struct Case {
        std::string what;
        std::vector<std::string> compounds;
        std::vector<double> z;
        double temperature;
        double pressure;
        Phase phase;
    };
    const Case cases[] = {
        {"cold aromatics", kBenzeneToluene, {0.5, 0.5}, 300.0, kStandardAtmosphere, Phase::liquid},
        {"hot aromatics", kBenzeneToluene, {0.5, 0.5}, 420.0, kStandardAtmosphere, Phase::vapour},
        {"compressed aromatics", kBenzeneToluene, {0.5, 0.5}, 368.0, 1e6, Phase::liquid},
        {"aromatics under vacuum", kBenzeneToluene, {0.5, 0.5}, 368.0, 1e4, Phase::vapour},
        {"air", {"nitrogen", "oxygen"}, {0.79, 0.21}, 300.0, kStandardAtmosphere, Phase::vapour},
        {"water at one atmosphere", {"water"}, {1.0}, 350.0, kStandardAtmosphere, Phase::liquid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Mixture mixture = mixtureOf(c.compounds);
        const FlashResult r = required(flashTP(mixture, c.temperature, c.pressure, c.z));
        const bool vapour = c.phase == Phase::vapour;
        EXPECT_EQ(r.vapour.has_value(), vapour);
        EXPECT_EQ(r.liquid.has_value(), !vapour);
        EXPECT_EQ(r.vapourFraction, vapour ? 1.0 : 0.0);
        EXPECT_EQ(r.temperature, c.temperature);
        EXPECT_EQ(r.pressure, c.pressure);
        const auto& present = vapour ? r.vapour : r.liquid;
        ASSERT_TRUE(present);
        EXPECT_EQ(present->composition, c.z);
        EXPECT_EQ(present->temperature, c.temperature);
        EXPECT_EQ(present->pressure, c.pressure);
        const auto expected =
            required(mixture.properties(c.phase, c.temperature, c.pressure, c.z)).molarEnthalpy;
        EXPECT_NEAR(r.molarEnthalpy, expected, 1e-9);
        EXPECT_NEAR(present->molarEnthalpy, expected, 1e-9);
    }
}

TEST(PHFlash, KeepsTheEnthalpyBalance) {
    // A feed at (T1, P1) brought to P2 without heat or work, as through a
    // valve: the flash must return a state with the feed's enthalpy that is
    // the TP equilibrium at its own temperature; at P2 = P1 it is the feed's
    // own state.
    struct Case {
        std::string what;
        std::vector<std::string> compounds;
        std::vector<double> z;
        double temperature;
        double pressure;
        double flashPressure;
    };
    const std::vector<double> half{0.5, 0.5};
    const std::vector<double> light{0.5, 0.2, 0.15, 0.1, 0.05};
    const Case cases[] = {
        {"subcooled liquid", kBenzeneToluene, half, 330.0, kStandardAtmosphere,
         kStandardAtmosphere},
        {"two phases", kBenzeneToluene, half, 368.0, kStandardAtmosphere, kStandardAtmosphere},
        {"superheated vapour", kBenzeneToluene, half, 420.0, kStandardAtmosphere,
         kStandardAtmosphere},
        {"hot liquid throttled", kBenzeneToluene, half, 400.0, 5e5, kStandardAtmosphere},
        {"light hydrocarbons let down", kLightHydrocarbons, light, 250.0, 2e6, 5e5},
        {"wet air at 10 bar, same enthalpy",
         {"nitrogen", "oxygen", "water"},
         {0.77, 0.2, 0.03},
         320.0,
         kStandardAtmosphere,
         1e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Mixture mixture = mixtureOf(c.compounds);
        const FlashResult feed = required(flashTP(mixture, c.temperature, c.pressure, c.z));
        const FlashResult r = required(flashPH(mixture, c.flashPressure, feed.molarEnthalpy, c.z));
        const double tolerance = 1e-6 + 1e-9 * std::fabs(feed.molarEnthalpy);
        EXPECT_NEAR(r.molarEnthalpy, feed.molarEnthalpy, tolerance);
        const double phaseSum =
            (r.vapour ? r.vapourFraction * r.vapour->molarEnthalpy : 0.0) +
            (r.liquid ? (1.0 - r.vapourFraction) * r.liquid->molarEnthalpy : 0.0);
        EXPECT_NEAR(phaseSum, feed.molarEnthalpy, tolerance);
        EXPECT_EQ(r.pressure, c.flashPressure);
        const FlashResult there = required(flashTP(mixture, r.temperature, c.flashPressure, c.z));
        EXPECT_NEAR(there.vapourFraction, r.vapourFraction, 1e-8);
        if (c.flashPressure == c.pressure) {
            EXPECT_NEAR(r.temperature, c.temperature, 1e-6);
            EXPECT_NEAR(r.vapourFraction, feed.vapourFraction, 1e-8);
        }
    }
}

TEST(PHFlash, SplitsAPureCompoundAtItsBoilingPoint) {
    // A pure compound boils at one temperature, so across its two-phase
    // region only the vapour fraction carries the enthalpy.
    const Mixture water = mixtureOf({"water"});
    const double boiling = required(boilingTemperature(water.compounds()[0], kStandardAtmosphere));
    const auto liquid =
        required(water.properties(Phase::liquid, boiling, kStandardAtmosphere, kPure));
    const auto vapour =
        required(water.properties(Phase::vapour, boiling, kStandardAtmosphere, kPure));
    for (const double fraction : {0.0, 0.3, 1.0}) {
        const double enthalpy =
            (1.0 - fraction) * liquid.molarEnthalpy + fraction * vapour.molarEnthalpy;
        const FlashResult r = required(flashPH(water, kStandardAtmosphere, enthalpy, kPure));
        EXPECT_NEAR(r.temperature, boiling, 1e-6) << fraction;
        EXPECT_NEAR(r.vapourFraction, fraction, 1e-9) << fraction;
    }
}

struct VapourFractionCase {
    std::string what;
    std::vector<std::string> compounds;
    std::vector<double> z;
    double temperature;  // for the T-vapour fraction flash
    double pressure;     // for the P-vapour fraction flash
};

const VapourFractionCase kVapourFractionCases[] = {
    {"benzene and toluene", kBenzeneToluene, {0.5, 0.5}, 368.0, kStandardAtmosphere},
    {"light hydrocarbons", kLightHydrocarbons, {0.5, 0.2, 0.15, 0.1, 0.05}, 250.0, 2e6},
    {"pure water", {"water"}, {1.0}, 373.15, kStandardAtmosphere},
};

TEST(VapourFractionFlash, EndsAreBubbleAndDewPoints) {
    for (const auto& c : kVapourFractionCases) {
        SCOPED_TRACE(c.what);
        const Mixture mixture = mixtureOf(c.compounds);
        const FlashResult bubbleAtT = required(flashTVF(mixture, c.temperature, 0.0, c.z));
        const FlashResult dewAtT = required(flashTVF(mixture, c.temperature, 1.0, c.z));
        const FlashResult bubbleAtP = required(flashPVF(mixture, c.pressure, 0.0, c.z));
        const FlashResult dewAtP = required(flashPVF(mixture, c.pressure, 1.0, c.z));
        EXPECT_NEAR(bubbleAtT.pressure / required(bubblePressure(mixture, c.temperature, c.z)), 1.0,
                    1e-12);
        EXPECT_NEAR(dewAtT.pressure / required(dewPressure(mixture, c.temperature, c.z)), 1.0,
                    1e-12);
        EXPECT_NEAR(bubbleAtP.temperature, required(bubbleTemperature(mixture, c.pressure, c.z)),
                    1e-9);
        EXPECT_NEAR(dewAtP.temperature, required(dewTemperature(mixture, c.pressure, c.z)), 1e-9);

        // The feed's phase, and the first bubble (drop) in equilibrium with it.
        for (const FlashResult& r : {bubbleAtT, bubbleAtP, dewAtT, dewAtP}) {
            ASSERT_TRUE(r.liquid && r.vapour);
            const bool atBubble = r.vapourFraction == 0.0;
            const auto& bulk = atBubble ? r.liquid->composition : r.vapour->composition;
            const auto& incipient = atBubble ? r.vapour->composition : r.liquid->composition;
            const auto lnK = required(mixture.lnPhaseRatios(Phase::vapour, Phase::liquid, r.temperature, r.pressure,
                                                            r.vapour->composition, r.liquid->composition));
            for (std::size_t i = 0; i < c.z.size(); ++i) {
                EXPECT_NEAR(bulk[i], c.z[i], 1e-12);
                const double k = std::exp(lnK[i]);
                const double expected = atBubble ? k * c.z[i] : c.z[i] / k;
                EXPECT_NEAR(incipient[i], expected, 1e-9) << c.compounds[i];
            }
        }
    }
}

TEST(VapourFractionFlash, InteriorFractionsAgreeWithTPFlash) {
    for (const auto& c : kVapourFractionCases) {
        SCOPED_TRACE(c.what);
        const Mixture mixture = mixtureOf(c.compounds);
        for (const double fraction : {0.1, 0.5, 0.9}) {
            const FlashResult atT = required(flashTVF(mixture, c.temperature, fraction, c.z));
            const FlashResult atP = required(flashPVF(mixture, c.pressure, fraction, c.z));
            EXPECT_EQ(atT.vapourFraction, fraction);
            EXPECT_EQ(atP.vapourFraction, fraction);
            if (c.z.size() == 1) continue;  // a pure compound's TP flash at saturation is undecided
            EXPECT_NEAR(required(flashTP(mixture, c.temperature, atT.pressure, c.z)).vapourFraction,
                        fraction, 1e-9);
            EXPECT_NEAR(required(flashTP(mixture, atP.temperature, c.pressure, c.z)).vapourFraction,
                        fraction, 1e-9);
        }
    }
}

TEST(Flash, AcceptsConditionsInEitherOrder) {
    const Mixture mixture = mixtureOf(kBenzeneToluene);
    const std::vector<double> z{0.5, 0.5};
    const FlashResult tp =
        required(flash(mixture, {V::temperature, 368.0}, {V::pressure, kStandardAtmosphere}, z));
    const FlashResult pt =
        required(flash(mixture, {V::pressure, kStandardAtmosphere}, {V::temperature, 368.0}, z));
    EXPECT_EQ(tp.vapourFraction, pt.vapourFraction);
    const FlashResult ph = required(
        flash(mixture, {V::enthalpy, tp.molarEnthalpy}, {V::pressure, kStandardAtmosphere}, z));
    EXPECT_NEAR(ph.temperature, 368.0, 1e-6);
    const FlashResult vt = required(
        flash(mixture, {V::vapourFraction, tp.vapourFraction}, {V::temperature, 368.0}, z));
    EXPECT_NEAR(vt.pressure / kStandardAtmosphere, 1.0, 1e-9);
    const FlashResult vp = required(flash(mixture, {V::vapourFraction, tp.vapourFraction},
                                          {V::pressure, kStandardAtmosphere}, z));
    EXPECT_NEAR(vp.temperature, 368.0, 1e-6);
}

TEST(Flash, RefusesBadRequestsWithText) {
    const Mixture mixture = mixtureOf(kBenzeneToluene);
    const std::vector<double> z{0.5, 0.5};
    struct Case {
        FlashCondition first;
        FlashCondition second;
        std::vector<double> feed;
        std::string expectedInError;
    };
    const Case cases[] = {
        {{V::temperature, 350.0}, {V::pressure, 1e5}, {0.5, 0.6}, "sum to 1.1"},
        {{V::temperature, 350.0}, {V::pressure, 1e5}, {1.0}, "1 mole fractions for 2 compounds"},
        {{V::temperature, 350.0}, {V::pressure, 0.0}, z, "pressure must be a positive"},
        {{V::pressure, -1.0}, {V::enthalpy, 0.0}, z, "pressure must be a positive"},
        {{V::temperature, -3.0}, {V::vapourFraction, 0.5}, z, "temperature must be a positive"},
        {{V::temperature, 350.0}, {V::vapourFraction, 1.5}, z, "vapour fraction must lie"},
        {{V::pressure, 1e5}, {V::vapourFraction, -0.1}, z, "vapour fraction must lie"},
        {{V::pressure, 1e5}, {V::enthalpy, std::nan("")}, z, "enthalpy must be a number"},
        {{V::pressure, 1e5}, {V::enthalpy, 1e9}, z, "above the vapour's at 1500 K"},
        {{V::pressure, 1e5}, {V::enthalpy, -1e9}, z, "below the liquid's at 10 K"},
        {{V::pressure, 1e12}, {V::vapourFraction, 0.5}, z, "outside the model's physical range, 1 to 1e+09 Pa"},
        {{V::temperature, 1e6}, {V::pressure, 1e5}, z, "outside the model's physical range, 10 to 2000 K"},
        {{V::temperature, 5.0}, {V::vapourFraction, 0.5}, z, "temperature 5 K is outside"},
        {{V::pressure, 0.5}, {V::enthalpy, 0.0}, z, "pressure 0.5 Pa is outside"},
        // Raoult's law, extrapolated far above both critical points, puts
        // the bubble pressure at 1400 K beyond the limit.
        {{V::temperature, 1400.0}, {V::vapourFraction, 0.0}, z, "is outside the model's physical range"},
        {{V::temperature, 350.0},
         {V::enthalpy, 0.0},
         z,
         "no flash for the temperature with the enthalpy"},
        {{V::enthalpy, 0.0}, {V::vapourFraction, 0.5}, z, "no flash for the enthalpy with the"},
        {{V::temperature, 350.0}, {V::temperature, 360.0}, z, "temperature twice"},
    };
    for (const Case& c : cases) {
        const Result<FlashResult> result = flash(mixture, c.first, c.second, c.feed);
        ASSERT_FALSE(result) << c.expectedInError;
        EXPECT_NE(result.error().find(c.expectedInError), std::string::npos) << result.error();
    }
}

}  // namespace
}  // namespace vantorel::model
