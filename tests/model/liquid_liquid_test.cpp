// Two liquids: the stability test of a liquid, the split into two liquids,
// heteroazeotropes, and the vapour-liquid solvers refusing a liquid that
// splits, each against published data where there is some.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/constants.h"
#include "model/flash.h"
#include "model/liquid_liquid.h"
#include "model/model_choice.h"
#include "model/saturation.h"
#include "model/three_phase_flash.h"
#include "model_test_support.h"

namespace vantorel::model {
namespace {

using testing::builtIn;
using testing::required;
using testing::under;

TEST(LiquidLiquid, TheStabilityTestFindsTheLiquidsThatSplit) {
    struct Case {
        std::string model, first, second;
        double x1, temperature;
        bool splits;
    };
    const Case cases[] = {
        {"unifac", "benzene", "water", 0.5, 330.0, true},     {"nrtl", "benzene", "water", 0.5, 330.0, true},
        {"unifac", "1-butanol", "water", 0.2, 298.15, true},  {"unifac", "1-butanol", "water", 0.01, 298.15, false},
        {"nrtl", "ethanol", "water", 0.5, 340.0, false},      {"unifac", "ethanol", "water", 0.5, 340.0, false},
        {"nrtl", "benzene", "toluene", 0.5, 360.0, false},    {"nrtl", "acetone", "chloroform", 0.4, 330.0, false},
        // Wilson's equation cannot give two liquids, however unlike the pair.
        {"wilson", "benzene", "water", 0.5, 330.0, false},
    };
    for (const Case& c : cases) {
        const Mixture mixture = under(c.model, {c.first, c.second});
        const std::vector<double> x{c.x1, 1.0 - c.x1};
        EXPECT_EQ(secondLiquid(mixture.model(), c.temperature, kStandardAtmosphere, x).has_value(), c.splits)
            << c.model << ", " << c.first << " - " << c.second << " at x = " << c.x1;
    }
}

TEST(LiquidLiquid, MutualSolubilityOfButanolAndWaterAt25C) {
    // 1-butanol - water at 298.2 K: 7.4 % 1-butanol by mass in the water-rich
    // liquid (x = 0.019), 79.7 % in the alcohol-rich one (x = 0.488) (T. M.
    // Letcher, P. M. Siswana, Fluid Phase Equilib. 74 (1992) 203, as the
    // IUPAC-NIST Solubility Database gives it). UNIFAC gives 0.0196 and 0.482.
    // The built-in NRTL pair, fitted to vapour-liquid data at one
    // atmosphere, gives 0.0055 and 0.399 (model/README.md): not tested here.
    const Mixture mixture = under("unifac", {"1-butanol", "water"});
    const std::vector<double> z{0.2, 0.8};
    const auto split = required(splitIntoTwoLiquids(mixture.model(), 298.15, kStandardAtmosphere, z));
    ASSERT_TRUE(split);
    const double waterRich = std::min(split->liquid[0], split->vapour[0]);
    const double alcoholRich = std::max(split->liquid[0], split->vapour[0]);
    EXPECT_NEAR(waterRich, 0.019, 0.003);
    EXPECT_NEAR(alcoholRich, 0.488, 0.02);
    // Both liquids at equal fugacities, and the feed between them.
    const auto lnPhiFirst = mixture.model().lnFugacityCoefficients(Phase::liquid, 298.15, kStandardAtmosphere, split->liquid);
    const auto lnPhiSecond = mixture.model().lnFugacityCoefficients(Phase::liquid, 298.15, kStandardAtmosphere, split->vapour);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(std::log(split->liquid[i]) + lnPhiFirst[i], std::log(split->vapour[i]) + lnPhiSecond[i], 1e-8);
        EXPECT_NEAR((1.0 - split->vapourFraction) * split->liquid[i] + split->vapourFraction * split->vapour[i], z[i],
                    1e-9);
    }
}

TEST(LiquidLiquid, HeteroazeotropesOfAromaticsWithWater) {
    // At 101.325 kPa: benzene - water boils at 69.25 C (342.40 K) with 91.1 %
    // benzene by mass in the vapour (y = 0.702); toluene - water at 84.1 C
    // (357.25 K) with 80 % toluene (y = 0.44; 79.8 to 81.4 % are reported)
    // (L. H. Horsley, Azeotropic Data III, Adv. Chem. Ser. 116, 1973). Found
    // (K, y), UNIFAC / NRTL estimated: 342.38, 0.703 / 342.42, 0.703;
    // 357.56, 0.443 / 357.62, 0.442. Whatever the feed within the two-liquid
    // range, the point is the same; and it is the bubble point of the flash
    // over three phases (the P-vapour fraction flash at 0, its vapour of no
    // amount beside both liquids), whose T-vapour fraction flash at 0 there
    // gives the pressure back.
    struct Case {
        std::string model, aromatic;
        double temperature, y;
    };
    const Case cases[] = {{"unifac", "benzene", 342.40, 0.702},
                          {"nrtl", "benzene", 342.40, 0.702},
                          {"unifac", "toluene", 357.25, 0.44},
                          {"nrtl", "toluene", 357.25, 0.44}};
    for (const Case& c : cases) {
        const Mixture mixture = under(c.model, {c.aromatic, "water"});
        for (const double x1 : {0.3, 0.7}) {
            const std::vector<double> z{x1, 1.0 - x1};
            const auto point = required(heterogeneousBubblePoint(mixture, kStandardAtmosphere, z));
            EXPECT_NEAR(point.temperature, c.temperature, 0.5) << c.model << ", " << c.aromatic;
            EXPECT_NEAR(point.vapour[0], c.y, 0.01) << c.model << ", " << c.aromatic;
            const auto bubble = required(flashPVFWithTwoLiquids(mixture, kStandardAtmosphere, 0.0, z));
            ASSERT_TRUE(bubble.vapour && bubble.liquid && bubble.secondLiquid);
            EXPECT_EQ(bubble.vapourFraction, 0.0);
            EXPECT_NEAR(bubble.temperature, point.temperature, 1e-6);
            EXPECT_NEAR(bubble.vapour->composition[0], point.vapour[0], 1e-6);
            const auto back = required(flashTVFWithTwoLiquids(mixture, bubble.temperature, 0.0, z));
            EXPECT_NEAR(back.pressure / kStandardAtmosphere, 1.0, 1e-6);
        }
    }
    // A liquid that does not split has no heterogeneous bubble point.
    const Mixture miscible = under("nrtl", {"ethanol", "water"});
    const std::vector<double> z{0.5, 0.5};
    EXPECT_FALSE(heterogeneousBubblePoint(miscible, kStandardAtmosphere, z));
}

TEST(LiquidLiquid, VapourLiquidSolversSayWhenTheirLiquidSplits) {
    // A one-liquid answer for benzene and water would be wrong: the flashes
    // and saturation points say why they give none.
    const Mixture mixture = under("unifac", {"benzene", "water"});
    const std::vector<double> z{0.5, 0.5};
    const auto tp = flashTP(mixture, 300.0, kStandardAtmosphere, z);
    ASSERT_FALSE(tp);
    EXPECT_NE(tp.error().find("splits into two liquids"), std::string::npos) << tp.error();
    const auto bubble = bubbleTemperature(mixture, kStandardAtmosphere, z);
    ASSERT_FALSE(bubble);
    EXPECT_NE(bubble.error().find("bubble point: the liquid splits into two liquids"), std::string::npos)
        << bubble.error();
    // Above the heteroazeotrope the feed is vapour and is answered.
    EXPECT_EQ(required(flashTP(mixture, 400.0, kStandardAtmosphere, z)).vapourFraction, 1.0);
}

TEST(LiquidLiquid, TheThreePhaseFlashFindsTheVapourAndBothLiquids) {
    // Which phases, against the heteroazeotrope of benzene - water at one
    // atmosphere (342.38 K under UNIFAC, above): two liquids below it,
    // vapour and the water-rich liquid above it for a feed on the water side
    // of the azeotrope (0.5 < y = 0.70), vapour alone well above. With
    // nitrogen to carry the vapour, all three at 310 K. Every phase present
    // has the same fugacities and together they make up the feed.
    struct Case {
        std::vector<std::string> names;
        std::vector<double> z;
        double temperature;
        bool vapour, liquid, secondLiquid;
    };
    const Case cases[] = {
        {{"benzene", "water"}, {0.5, 0.5}, 330.0, false, true, true},
        {{"benzene", "water"}, {0.5, 0.5}, 342.0, false, true, true},
        {{"benzene", "water"}, {0.5, 0.5}, 345.0, true, true, false},
        {{"benzene", "water"}, {0.5, 0.5}, 380.0, true, false, false},
        {{"nitrogen", "benzene", "water"}, {0.3, 0.35, 0.35}, 310.0, true, true, true},
        {{"ethanol", "water"}, {0.5, 0.5}, 350.0, false, true, false},
    };
    for (const std::string model : {"unifac", "nrtl"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(model + " at " + std::to_string(c.temperature) + " K, " + c.names[0] + " ...");
            const Mixture mixture = under(model, c.names);
            const auto r = required(flashThreePhases(mixture, c.temperature, kStandardAtmosphere, c.z));
            EXPECT_EQ(!r.vapour.empty(), c.vapour);
            EXPECT_EQ(!r.liquid.empty(), c.liquid);
            EXPECT_EQ(!r.secondLiquid.empty(), c.secondLiquid);
            const double first = 1.0 - r.vapourFraction - r.secondLiquidFraction;
            struct Present {
                Phase kind;
                const std::vector<double>* x;
                double amount;
            };
            std::vector<Present> present;
            if (!r.vapour.empty()) present.push_back({Phase::vapour, &r.vapour, r.vapourFraction});
            if (!r.liquid.empty()) present.push_back({Phase::liquid, &r.liquid, first});
            if (!r.secondLiquid.empty()) present.push_back({Phase::liquid, &r.secondLiquid, r.secondLiquidFraction});
            std::vector<double> made(c.z.size(), 0.0);
            std::vector<double> lnF0;
            for (const Present& p : present) {
                auto lnF = mixture.model().lnFugacityCoefficients(p.kind, c.temperature, kStandardAtmosphere, *p.x);
                for (std::size_t i = 0; i < c.z.size(); ++i) {
                    lnF[i] += std::log((*p.x)[i]);
                    made[i] += p.amount * (*p.x)[i];
                }
                if (lnF0.empty()) lnF0 = lnF;
                for (std::size_t i = 0; i < c.z.size(); ++i) EXPECT_NEAR(lnF[i], lnF0[i], 1e-7) << i;
            }
            for (std::size_t i = 0; i < c.z.size(); ++i) EXPECT_NEAR(made[i], c.z[i], 1e-8) << i;
        }
    }
}

}  // namespace
}  // namespace vantorel::model
