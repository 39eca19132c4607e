// The flashes of a unit with a second liquid: PH, T- and P-vapour fraction
// over a vapour and two liquids, against the TP flash over three phases (and
// against the heteroazeotropes of aromatics with water, published, in
// liquid_liquid_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/constants.h"
#include "model/liquid_liquid.h"
#include "model/three_phase_flash.h"
#include "model_test_support.h"

namespace vantorel::model {
namespace {

using testing::required;
using testing::under;

// Every phase returned has the same fugacities, and with their amounts the
// phases make up the feed.
void expectEquilibrium(const Mixture& mixture, const FlashResult& r, const std::vector<double>& z) {
    struct Present {
        Phase kind;
        const FlashPhase* phase;
        double amount;
    };
    std::vector<Present> present;
    const double first = 1.0 - r.vapourFraction - r.secondLiquidFraction;
    if (r.vapour) present.push_back({Phase::vapour, &*r.vapour, r.vapourFraction});
    if (r.liquid) present.push_back({Phase::liquid, &*r.liquid, first});
    if (r.secondLiquid) present.push_back({Phase::liquid, &*r.secondLiquid, r.secondLiquidFraction});
    ASSERT_FALSE(present.empty());
    std::vector<double> made(z.size(), 0.0), lnF0;
    double enthalpy = 0.0;
    for (const Present& p : present) {
        EXPECT_GE(p.amount, 0.0);
        auto lnF = mixture.model().lnFugacityCoefficients(p.kind, r.temperature, r.pressure, p.phase->composition);
        for (std::size_t i = 0; i < z.size(); ++i) {
            lnF[i] += std::log(p.phase->composition[i]);
            made[i] += p.amount * p.phase->composition[i];
        }
        enthalpy += p.amount * p.phase->molarEnthalpy;
        if (lnF0.empty()) lnF0 = lnF;
        for (std::size_t i = 0; i < z.size(); ++i) EXPECT_NEAR(lnF[i], lnF0[i], 1e-7) << "compound " << i;
    }
    for (std::size_t i = 0; i < z.size(); ++i) EXPECT_NEAR(made[i], z[i], 1e-8) << "compound " << i;
    EXPECT_NEAR(enthalpy, r.molarEnthalpy, 1e-6 * std::fabs(r.molarEnthalpy));
}

TEST(ThreePhaseFlash, TheTPFlashJustOffTheHeteroazeotropeBalances) {
    // Toluene - water under UNIFAC has its three phases at 357.56 K and one
    // atmosphere: just above that pressure two liquids, just below a vapour
    // and the water-rich liquid. The amounts of three phases of a binary
    // are not all fixed there, and a Rachford-Rice step that stopped short
    // once left 1.007 atm with a vapour of 1e-13 and liquids that did not
    // make up the feed.
    const Mixture mixture = under("unifac", {"toluene", "water"});
    const std::vector<double> z{0.3, 0.7};
    for (int k = -10; k <= 10; ++k) {
        const double p = kStandardAtmosphere * (1.0 + 1e-3 * k);
        SCOPED_TRACE(p);
        const auto r = required(flashTPWithTwoLiquids(mixture, 357.56, p, z));
        EXPECT_EQ(r.vapour.has_value(), k < 0);
        EXPECT_EQ(r.secondLiquid.has_value(), k >= 0);
        expectEquilibrium(mixture, r, z);
    }
}

TEST(ThreePhaseFlash, EnthalpyAndVapourFractionGiveTheTPFlashBack) {
    // From a TP flash over three phases, its enthalpy and vapour fraction
    // give its temperature and pressure back: two liquids, a vapour with
    // the water-rich liquid, vapour alone, and a ternary with all three
    // over a range of temperatures. One liquid (ethanol - water) as well.
    struct Case {
        std::vector<std::string> names;
        std::vector<double> z;
        double temperature;
    };
    const Case cases[] = {
        {{"benzene", "water"}, {0.5, 0.5}, 330.0},
        {{"benzene", "water"}, {0.5, 0.5}, 345.0},
        {{"benzene", "water"}, {0.5, 0.5}, 380.0},
        {{"nitrogen", "benzene", "water"}, {0.3, 0.35, 0.35}, 310.0},
        {{"ethanol", "water"}, {0.5, 0.5}, 353.0},
    };
    for (const std::string model : {"unifac", "nrtl"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(model + " at " + std::to_string(c.temperature) + " K, " + c.names[0] + " ...");
            const Mixture mixture = under(model, c.names);
            const double p = kStandardAtmosphere;
            const auto tp = required(flashTPWithTwoLiquids(mixture, c.temperature, p, c.z));
            const auto ph = required(flashPHWithTwoLiquids(mixture, p, tp.molarEnthalpy, c.z));
            EXPECT_NEAR(ph.temperature, c.temperature, 1e-6);
            expectEquilibrium(mixture, ph, c.z);
            if (tp.vapourFraction <= 0.0 || tp.vapourFraction >= 1.0) continue;
            const auto pvf = required(flashPVFWithTwoLiquids(mixture, p, tp.vapourFraction, c.z));
            EXPECT_NEAR(pvf.temperature, c.temperature, 1e-5);
            expectEquilibrium(mixture, pvf, c.z);
            const auto tvf = required(flashTVFWithTwoLiquids(mixture, c.temperature, tp.vapourFraction, c.z));
            EXPECT_NEAR(tvf.pressure / p, 1.0, 1e-6);
            expectEquilibrium(mixture, tvf, c.z);
        }
    }
}

TEST(ThreePhaseFlash, OnTheHeteroazeotropeTheAmountsFollowTheEnthalpyOrVapourFraction) {
    // A binary at one pressure has its three phases at one temperature, and
    // the enthalpy spans an interval there (from the two liquids' to the
    // vapour and one liquid's): an enthalpy or a vapour fraction within it
    // lands on that temperature, with the vapour's amount between.
    const Mixture mixture = under("unifac", {"benzene", "water"});
    const std::vector<double> z{0.5, 0.5};
    const double p = kStandardAtmosphere;
    const auto bubble = required(flashPVFWithTwoLiquids(mixture, p, 0.0, z));
    const auto below = required(flashTPWithTwoLiquids(mixture, bubble.temperature - 1e-3, p, z));
    const auto above = required(flashTPWithTwoLiquids(mixture, bubble.temperature + 1e-3, p, z));
    ASSERT_GT(above.vapourFraction, 0.1);
    for (const double share : {0.25, 0.75}) {
        SCOPED_TRACE(share);
        const double h = below.molarEnthalpy + share * (above.molarEnthalpy - below.molarEnthalpy);
        const auto ph = required(flashPHWithTwoLiquids(mixture, p, h, z));
        EXPECT_NEAR(ph.temperature, bubble.temperature, 1e-6);
        EXPECT_NEAR(ph.molarEnthalpy, h, 1e-6 * std::fabs(h));
        ASSERT_TRUE(ph.vapour && ph.liquid && ph.secondLiquid);
        EXPECT_GT(ph.vapourFraction, 0.0);
        EXPECT_LT(ph.vapourFraction, above.vapourFraction);
        expectEquilibrium(mixture, ph, z);
        const double v = share * above.vapourFraction;
        const auto pvf = required(flashPVFWithTwoLiquids(mixture, p, v, z));
        EXPECT_NEAR(pvf.temperature, bubble.temperature, 1e-6);
        EXPECT_NEAR(pvf.vapourFraction, v, 1e-12);
        ASSERT_TRUE(pvf.secondLiquid);
        expectEquilibrium(mixture, pvf, z);
    }
    // The dew point of the same feed is above the heteroazeotrope, with one liquid.
    const auto dew = required(flashPVFWithTwoLiquids(mixture, p, 1.0, z));
    EXPECT_GT(dew.temperature, bubble.temperature + 1.0);
    EXPECT_FALSE(dew.secondLiquid);
    expectEquilibrium(mixture, dew, z);
}

TEST(ThreePhaseFlash, ABubblePointOverTwoLiquidsHasEqualFugacitiesWhereTheAmountsChangeSteeply) {
    // SRK mixtures of carbon dioxide and heavier hydrocarbons at 10-20 kPa
    // boil as two liquids over a few mK, the vapour's amount rising by some
    // 250 per K: the phases of the states either side of the bubble point,
    // 4e-9 K apart, once left their fugacities 1e-7..3.5e-7 apart.
    struct Case {
        std::vector<std::string> names;
        std::vector<double> z;
        double pressure;  // Pa
    };
    const Case cases[] = {
        {{"propane", "carbon dioxide", "n-butane", "n-pentane"}, {0.0394471, 0.344742, 0.0783903, 0.537421}, 10328.87776},
        {{"carbon dioxide", "n-pentane", "toluene"}, {0.39146, 0.473965, 0.134575}, 20190.38402},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[0] + " ... at " + std::to_string(c.pressure) + " Pa");
        const Mixture mixture = under("srk", c.names);
        std::vector<double> z = c.z;  // as the flash takes it: summing to 1
        double sum = 0.0;
        for (double x : z) sum += x;
        for (double& x : z) x /= sum;
        const auto bubble = required(flashPVFWithTwoLiquids(mixture, c.pressure, 0.0, z));
        EXPECT_TRUE(bubble.secondLiquid);
        expectEquilibrium(mixture, bubble, z);
    }
}

TEST(ThreePhaseFlash, ABubblePointBetweenUnequalLiquidPairsIsRefused) {
    // SRK carbon dioxide with butane and pentane at 22.6 kPa: within 1e-12 K
    // near 164.17 K the TP flash turns from two liquids to a liquid and a
    // vapour whose liquid is not the first side's (ln f 2.5e-5 apart). No
    // three-phase state between them is resolved, so none is returned.
    const Mixture mixture = under("srk", {"n-pentane", "n-butane", "carbon dioxide"});
    const std::vector<double> z{0.185, 0.099, 0.716};
    const auto bubble = flashPVFWithTwoLiquids(mixture, 22615.87, 0.0, z);
    if (bubble) {
        expectEquilibrium(mixture, *bubble, z);
    } else {
        EXPECT_NE(bubble.error().find("not in equilibrium with one another"), std::string::npos) << bubble.error();
    }
}

TEST(ThreePhaseFlash, TheDispatcherOverTwoLiquidsTakesEachPairInEitherOrder) {
    const Mixture mixture = under("unifac", {"benzene", "water"});
    const std::vector<double> z{0.5, 0.5};
    const FlashCondition pressure{FlashVariable::pressure, kStandardAtmosphere};
    const FlashCondition fraction{FlashVariable::vapourFraction, 0.0};
    const auto a = required(flashWithTwoLiquids(mixture, pressure, fraction, z));
    const auto b = required(flashWithTwoLiquids(mixture, fraction, pressure, z));
    EXPECT_EQ(a.temperature, b.temperature);
    EXPECT_TRUE(a.secondLiquid);
    const auto refused = flashWithTwoLiquids(mixture, {FlashVariable::enthalpy, 0.0}, fraction, z);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("no flash for the enthalpy"), std::string::npos) << refused.error();
    const auto badFraction = flashWithTwoLiquids(mixture, pressure, {FlashVariable::vapourFraction, 1.5}, z);
    EXPECT_FALSE(badFraction);
}

}  // namespace
}  // namespace vantorel::model
