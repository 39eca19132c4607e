// The equilibrium solvers held to their definitions and to published data:
// the cases once answered wrongly as successes, pure saturation pressures of
// each cubic against reference equations, the phase a one-root cubic state
// is named, and the kernels' own edges (cubic roots, Rachford-Rice, the root
// finder, the tangent-plane test).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "model/constants.h"
#include "model/cubic_roots.h"
#include "model/equilibrium_ratios.h"
#include "model/flash.h"
#include "model/model_choice.h"
#include "model/phase_split.h"
#include "model/root_finding.h"
#include "model/saturation.h"
#include "model_test_support.h"

namespace vantorel::model {
namespace {

using testing::builtIn;
using testing::required;
using testing::under;

const std::vector<double> kPure{1.0};
const std::string kCubics[] = {"peng-robinson", "srk"};

// Equal fugacities of both phases of a flash result, and its balance.
void expectEquilibrium(const Mixture& mixture, const FlashResult& r, std::span<const double> z) {
    ASSERT_TRUE(r.liquid && r.vapour);
    const auto liquid = required(mixture.properties(Phase::liquid, r.temperature, r.pressure, r.liquid->composition));
    const auto vapour = required(mixture.properties(Phase::vapour, r.temperature, r.pressure, r.vapour->composition));
    for (std::size_t i = 0; i < z.size(); ++i) {
        EXPECT_NEAR(liquid.fugacities[i] / vapour.fugacities[i], 1.0, 1e-8) << "compound " << i;
        const double v = r.vapourFraction;
        EXPECT_NEAR(v * r.vapour->composition[i] + (1 - v) * r.liquid->composition[i], z[i], 1e-10);
    }
}

// ---- Cases once answered wrongly ----

TEST(EquationOfState, ACompressedLiquidWithOneRootIsLiquid) {
    // Carbon dioxide at 290 K and 6.5 MPa lies above its vapour pressure
    // (5.3 MPa, Span and Wagner, J. Phys. Chem. Ref. Data 25 (1996) 1509):
    // a liquid, which the rule v < 1.75 b called vapour.
    for (const std::string& model : kCubics) {
        const FlashResult r = required(flashTP(under(model, {"carbon dioxide"}), 290.0, 6.5e6, kPure));
        EXPECT_EQ(r.vapourFraction, 0.0) << model;
        EXPECT_TRUE(r.liquid && !r.vapour) << model;
    }
}

TEST(EquationOfState, ATPSweepAcrossTheBubblePointRisesSteadily) {
    // Methane-ethane 0.3/0.7 at 4 MPa: liquid up to its bubble point near
    // 246.5 K, then a growing vapour; the sweep went 0 -> 1 -> 0.07.
    const std::vector<double> z{0.3, 0.7};
    for (const std::string& model : kCubics) {
        const Mixture mixture = under(model, {"methane", "ethane"});
        double previous = 0.0;
        for (double t = 236.0; t <= 256.0; t += 0.5) {
            const double v = required(flashTP(mixture, t, 4e6, z)).vapourFraction;
            EXPECT_GE(v, previous) << model << " at " << t << " K";
            EXPECT_LT(v, 0.5) << model << " at " << t << " K";
            previous = v;
        }
        EXPECT_GT(previous, 0.1) << model;
    }
}

TEST(EquationOfState, BubbleAndDewPointsAreDistinctEndsOfTheRegion) {
    // The dew point of methane-CO2 0.3/0.7 at 250 K was returned at the
    // bubble pressure (7.006 MPa) with y = z; a natural gas's PVF flash at
    // 1 MPa and V = 0.5 returned its dew temperature with x = y = z.
    struct Case {
        std::vector<std::string> compounds;
        std::vector<double> z;
        double temperature;  // K, for the pressures
        double pressure;     // Pa, for the temperatures
    };
    const Case cases[] = {
        {{"methane", "carbon dioxide"}, {0.3, 0.7}, 250.0, 4e6},
        {{"methane", "ethane", "propane", "n-butane", "nitrogen", "carbon dioxide"},
         {0.90, 0.05, 0.02, 0.01, 0.01, 0.01},
         180.0,
         1e6},
        {{"methane", "ethane"}, {0.3, 0.7}, 240.0, 4e6},
    };
    for (const std::string& model : kCubics) {
        for (const Case& c : cases) {
            SCOPED_TRACE(model + ", " + c.compounds[0] + " with " + c.compounds[1]);
            const Mixture mixture = under(model, c.compounds);
            const double bubble = required(bubblePressure(mixture, c.temperature, c.z));
            const double dew = required(dewPressure(mixture, c.temperature, c.z));
            EXPECT_LT(dew, 0.99 * bubble);
            const double bubbleT = required(bubbleTemperature(mixture, c.pressure, c.z));
            const double dewT = required(dewTemperature(mixture, c.pressure, c.z));
            EXPECT_LT(bubbleT, dewT - 1.0);
            for (const double v : {0.0, 0.5, 1.0}) {
                for (const FlashResult& r : {required(flashTVF(mixture, c.temperature, v, c.z)),
                                             required(flashPVF(mixture, c.pressure, v, c.z))}) {
                    ASSERT_TRUE(r.liquid && r.vapour) << v;
                    expectEquilibrium(mixture, r, c.z);
                    EXPECT_GT(std::fabs(r.vapour->composition[0] - r.liquid->composition[0]), 1e-3) << v;
                    // The TP flash at the answer gives it back.
                    EXPECT_NEAR(required(flashTP(mixture, r.temperature, r.pressure, c.z)).vapourFraction, v, 1e-6);
                }
            }
            EXPECT_NEAR(required(flashTVF(mixture, c.temperature, 0.0, c.z)).pressure, bubble, 1e-6 * bubble);
            EXPECT_NEAR(required(flashTVF(mixture, c.temperature, 1.0, c.z)).pressure, dew, 1e-6 * dew);
        }
    }
}

TEST(EquationOfState, ADewPointOfAMetastableVapourIsNone) {
    // A trace of pentane in carbon dioxide at 98.5 kPa under SRK: the vapour
    // root has equal fugacities with a pentane-rich drop near 182.9 K, where
    // the liquid root is the stable feed; that is no dew point, which lies
    // above the bubble point (184.73 K) instead.
    const Mixture mixture = under("srk", {"n-pentane", "carbon dioxide"});
    const std::vector<double> z{0.00034, 0.99966};
    const double bubble = required(bubbleTemperature(mixture, 98481.0, z));
    const double dew = required(dewTemperature(mixture, 98481.0, z));
    EXPECT_LT(bubble, dew);
    EXPECT_GT(required(flashTP(mixture, dew + 0.01, 98481.0, z)).vapourFraction, 1.0 - 1e-9);
}

TEST(EquationOfState, PastTheCriticalPointAVapourFractionLiesBetweenTwoDewPoints) {
    // Methane-propane 0.9/0.1 at 230 K, above its critical temperature
    // (Peng-Robinson puts the bubble point at 220 K still, 7.27 MPa): the
    // region from about 1.1 to 8 MPa is bounded by two dew points, and its
    // vapour fraction falls from 1 at each to about 0.8 between.
    const std::vector<double> z{0.9, 0.1};
    for (const std::string& model : kCubics) {
        SCOPED_TRACE(model);
        const Mixture mixture = under(model, {"methane", "propane"});
        const auto bubble = bubblePressure(mixture, 230.0, z);
        ASSERT_FALSE(bubble);
        EXPECT_NE(bubble.error().find("ends in dew points only"), std::string::npos) << bubble.error();
        const double dew = required(dewPressure(mixture, 230.0, z));
        const double upper = required(retrogradeDewPoint(mixture.model(), FreeVariable::pressure, 230.0, z)).pressure;
        EXPECT_GT(upper, 4.0 * dew);
        EXPECT_NEAR(required(flashTVF(mixture, 230.0, 1.0, z)).pressure, dew, 1e-6 * dew);
        for (const double v : {0.99, 0.95}) {
            const FlashResult r = required(flashTVF(mixture, 230.0, v, z));
            expectEquilibrium(mixture, r, z);
            EXPECT_GT(r.pressure, dew);
            EXPECT_LT(r.pressure, upper);
            EXPECT_NEAR(required(flashTP(mixture, 230.0, r.pressure, z)).vapourFraction, v, 1e-6);
        }
        const auto none = flashTVF(mixture, 230.0, 0.5, z);
        ASSERT_FALSE(none);
        EXPECT_NE(none.error().find("between its dew points the vapour fraction is at least about"), std::string::npos)
            << none.error();
    }
}

TEST(EquationOfState, APureCompoundSaturatesAtAPressureOrATemperatureAlike) {
    // The PVF flash of carbon dioxide at 4.5 MPa (0.61 Pc) said it was above
    // the two-phase region, though the TVF flash at 283 K gives 4.4855 MPa.
    for (const std::string& model : kCubics) {
        const Mixture co2 = under(model, {"carbon dioxide"});
        for (const double pressure : {1e5, 1e6, 4.5e6, 7e6}) {
            const FlashResult pvf = required(flashPVF(co2, pressure, 0.5, kPure));
            const FlashResult tvf = required(flashTVF(co2, pvf.temperature, 0.5, kPure));
            EXPECT_NEAR(tvf.pressure / pressure, 1.0, 1e-9) << model << " at " << pressure << " Pa";
            EXPECT_NEAR(pvf.vapourFraction, 0.5, 1e-12);
            expectEquilibrium(co2, pvf, kPure);
        }
    }
}

TEST(ActivityModels, EthanolWaterBoilsAndCondensesAtEveryComposition) {
    // NRTL bubble temperatures at 1 atm failed at about 4 % of compositions
    // ("dew temperature above 1500 K"). Every one is answered, between the
    // azeotrope (351.3 K) and water's boiling point, bubble below dew.
    for (const std::string model : {"nrtl", "wilson"}) {
        const Mixture mixture = under(model, {"ethanol", "water"});
        for (int i = 0; i <= 200; ++i) {
            const std::vector<double> x{i / 200.0, 1.0 - i / 200.0};
            const double bubble = required(bubbleTemperature(mixture, kStandardAtmosphere, x));
            const double dew = required(dewTemperature(mixture, kStandardAtmosphere, x));
            EXPECT_LE(bubble, dew + 1e-7) << model << " at x = " << x[0];
            EXPECT_GT(bubble, 350.0) << model << " at x = " << x[0];
            EXPECT_LT(dew, 373.2) << model << " at x = " << x[0];
        }
    }
}

TEST(ActivityModels, ASaturationSearchGetsPastATemperatureWhereTheIterationFails) {
    // At 30 K NRTL's activity coefficients of water in the alcohols reach
    // e^47, where Newton's iteration on the bubble point may fail; the search
    // for the bubble temperature at 28.1 kPa must go past it rather than
    // say the point lies above 1500 K (and the PH flash then answer a liquid
    // at 512 K for the enthalpy of a vapour, as a first version of the
    // Newton solver did). The bubble point lies between the alcohols'
    // boiling points at that pressure (methanol 310 K, ethanol 324 K).
    const Mixture mixture = under("nrtl", {"methanol", "water", "ethanol"});
    const std::vector<double> z{0.346782, 0.0146749, 0.6385431};
    const double pressure = 28120.28721;
    const double bubble = required(bubbleTemperature(mixture, pressure, z));
    EXPECT_GT(bubble, 310.0);
    EXPECT_LT(bubble, 324.0);
    const FlashResult ph = required(flashPH(mixture, pressure, 8787.266307, z));
    EXPECT_EQ(ph.vapourFraction, 1.0);
    EXPECT_EQ(required(flashTP(mixture, ph.temperature, pressure, z)).vapourFraction, 1.0);
}

TEST(EveryModel, AVapourFractionOfZeroOrOneReportsTheIncipientPhase) {
    const std::vector<double> z{0.4, 0.6};
    for (const std::string& model : testing::allModelNames()) {
        const Mixture mixture = under(model, {"benzene", "toluene"});
        for (const double v : {0.0, 1.0}) {
            for (const FlashResult& r : {required(flashPVF(mixture, kStandardAtmosphere, v, z)),
                                         required(flashTVF(mixture, 370.0, v, z))}) {
                EXPECT_EQ(r.vapourFraction, v) << model;
                ASSERT_TRUE(r.liquid && r.vapour) << model;
                expectEquilibrium(mixture, r, z);
                const FlashPhase& feed = v == 0.0 ? *r.liquid : *r.vapour;
                const FlashPhase& incipient = v == 0.0 ? *r.vapour : *r.liquid;
                EXPECT_NEAR(feed.composition[0], z[0], 1e-12) << model;
                EXPECT_NE(incipient.composition[0], z[0]) << model;
            }
        }
    }
}

TEST(EveryModel, StatesOutsideThePhysicalRangeAreRefusedWithIt) {
    // A heat capacity fitted to 1000 K was answered at 1e6 K (6.6e14 J/(mol K)).
    const struct {
        double temperature, pressure;
        std::string expected;
    } cases[] = {{1e6, 1e5, "outside the model's physical range, 10 to 2000 K"},
                 {5.0, 1e5, "outside the model's physical range, 10 to 2000 K"},
                 {300.0, 2e9, "outside the model's physical range, 1 to 1e+09 Pa"},
                 {300.0, 0.1, "outside the model's physical range, 1 to 1e+09 Pa"}};
    for (const std::string& model : testing::allModelNames()) {
        const Mixture benzene = under(model, {"benzene"});
        for (const auto& c : cases) {
            const auto p = benzene.properties(Phase::vapour, c.temperature, c.pressure, kPure);
            ASSERT_FALSE(p) << model;
            EXPECT_NE(p.error().find(c.expected), std::string::npos) << p.error();
            const auto tp = flashTP(benzene, c.temperature, c.pressure, kPure);
            ASSERT_FALSE(tp) << model;
            EXPECT_NE(tp.error().find(c.expected), std::string::npos) << tp.error();
        }
        // The edges themselves are answered.
        EXPECT_TRUE(benzene.properties(Phase::vapour, 2000.0, 1.0, kPure)) << model;
    }
}

// ---- Published data ----

// A reference equation's vapour-pressure form: ln(p / pc) = (Tc / T) sum a_k
// tau^t_k, tau = 1 - T / Tc.
struct VapourPressureEquation {
    std::string compound;
    double tc, pc;                               // K, Pa: the reference's own
    std::vector<std::pair<double, double>> terms;  // a_k, t_k
    double lowestReducedTemperature;             // its triple point, if above Tr = 0.6
    double pressure(double t) const {
        double sum = 0.0;
        for (const auto& [a, e] : terms) sum += a * std::pow(1.0 - t / tc, e);
        return pc * std::exp(tc / t * sum);
    }
};

TEST(EquationOfState, PureSaturationPressuresFromTr06To098MatchReferenceEquations) {
    // The vapour-pressure equations published with the reference equations of
    // state (each reproduces its equation within 0.02 %): methane, Setzmann and
    // Wagner, J. Phys. Chem. Ref. Data 20 (1991) 1061; nitrogen, Span et al.,
    // J. Phys. Chem. Ref. Data 29 (2000) 1361; argon, Tegeler, Span and
    // Wagner, J. Phys. Chem. Ref. Data 28 (1999) 779; carbon dioxide, Span and
    // Wagner (1996); propane, Lemmon, McLinden and Wagner, J. Chem. Eng. Data
    // 54 (2009) 3141; water, Wagner and Pruss, J. Phys. Chem. Ref. Data 22
    // (1993) 783. Largest deviations found over Tr = 0.6 ... 0.98 (carbon
    // dioxide from its triple point, Tr = 0.72), Peng-Robinson / SRK:
    // methane 0.87 / 2.17 %, nitrogen 1.51 / 1.31 %, argon 1.75 / 1.47 %,
    // carbon dioxide 1.02 / 0.80 %, propane 0.87 / 1.47 %, water 4.04 /
    // 6.69 % (both at Tr = 0.6; 1.41 / 2.61 % from Tr = 0.7). Each row's
    // bound is its largest deviation rounded up by half a point.
    const VapourPressureEquation equations[] = {
        {"methane", 190.564, 4.5992e6, {{-6.036219, 1}, {1.409353, 1.5}, {-0.4945199, 2}, {-1.443048, 4.5}}, 0.6},
        {"nitrogen",
         126.192,
         3.3958e6,
         {{-6.12445284, 1}, {1.26327220, 1.5}, {-0.765910082, 2.5}, {-1.77570564, 5}},
         0.6},
        {"argon", 150.687, 4.863e6, {{-5.9409785, 1}, {1.3553888, 1.5}, {-0.46497607, 2}, {-1.5399043, 4.5}}, 0.6},
        {"carbon dioxide",
         304.1282,
         7.3773e6,
         {{-7.0602087, 1}, {1.9391218, 1.5}, {-1.6463597, 2}, {-3.2995634, 4}},
         0.72},
        {"propane",
         369.89,
         4.2512e6,
         {{-6.7722, 1}, {1.6938, 1.5}, {-1.3341, 2.2}, {-3.1876, 4.8}, {0.94937, 6.2}},
         0.6},
        {"water",
         647.096,
         22.064e6,
         {{-7.85951783, 1}, {1.84408259, 1.5}, {-11.7866497, 3}, {22.6807411, 3.5}, {-15.9618719, 4}, {1.80122502, 7.5}},
         0.6},
    };
    const struct {
        std::string model;
        double bounds[6];  // percent, in the order of equations
    } models[] = {{"peng-robinson", {1.4, 2.1, 2.3, 1.6, 1.4, 4.6}}, {"srk", {2.7, 1.9, 2.0, 1.3, 2.0, 7.2}}};
    for (const auto& m : models) {
        for (std::size_t e = 0; e < std::size(equations); ++e) {
            const VapourPressureEquation& reference = equations[e];
            const Mixture pure = under(m.model, {reference.compound});
            const double tc = builtIn(reference.compound).criticalTemperature;
            for (const double tr : {0.6, 0.7, 0.72, 0.8, 0.9, 0.95, 0.98}) {
                if (tr < reference.lowestReducedTemperature) continue;
                const double t = tr * tc;
                const double p = required(bubblePressure(pure, t, kPure));
                EXPECT_NEAR(100.0 * (p / reference.pressure(t) - 1.0), 0.0, m.bounds[e])
                    << m.model << ", " << reference.compound << " at Tr = " << tr;
                // Its own equal-fugacity condition, dew and bubble alike.
                EXPECT_EQ(required(dewPressure(pure, t, kPure)), p);
            }
        }
    }
}

TEST(EquationOfState, CompressedLiquidsAndSupercriticalFluidsAreNamedAndDenseAsPublished) {
    // Water from the IAPWS-IF97 verification tables (Wagner et al., J. Eng.
    // Gas Turbines Power 122 (2000) 150: Tables 5, 15 and 33); methane from
    // Setzmann and Wagner (1991), Z = 0.6865 at 250 K and 10 MPa. Named by the
    // phase identification parameter: a compressed liquid and the dense
    // supercritical water at 750 K liquid, the thin supercritical states
    // vapour. The densities deviate as cubics without volume translation do
    // (found, Peng-Robinson / SRK): water at 300 K and 80 MPa -17.0 / -25.9 %,
    // at 500 K and 3 MPa -18.7 / -28.3 %, at 700 K and 30 MPa -3.8 / -9.1 %,
    // at 750 K and 78.3 MPa -23.6 / -29.6 %; methane +2.6 / -3.1 %. Bounds:
    // each deviation within one point.
    struct Case {
        std::string compound;
        double temperature, pressure;  // K, Pa
        double density;                // kg/m3, published
        Phase phase;
        double deviation[2];  // found, Peng-Robinson and SRK, relative
    };
    const double methaneDensity = 1e7 * 0.016043 / (0.6865 * kGasConstant * 250.0);
    const Case cases[] = {
        {"water", 300.0, 80e6, 1.0 / 0.971180894e-3, Phase::liquid, {-0.170, -0.259}},
        {"water", 500.0, 3e6, 1.0 / 0.120241800e-2, Phase::liquid, {-0.187, -0.283}},
        {"water", 700.0, 30e6, 1.0 / 0.542946619e-2, Phase::vapour, {-0.038, -0.091}},
        {"water", 750.0, 78.3095639e6, 500.0, Phase::liquid, {-0.236, -0.296}},
        {"methane", 250.0, 1e7, methaneDensity, Phase::vapour, {0.026, -0.031}},
    };
    for (std::size_t m = 0; m < std::size(kCubics); ++m) {
        for (const Case& c : cases) {
            const Mixture pure = under(kCubics[m], {c.compound});
            const FlashResult r = required(flashTP(pure, c.temperature, c.pressure, kPure));
            EXPECT_EQ(r.vapourFraction, c.phase == Phase::vapour ? 1.0 : 0.0)
                << kCubics[m] << ", " << c.compound << " at " << c.temperature << " K";
            const auto p = required(pure.properties(c.phase, c.temperature, c.pressure, kPure));
            EXPECT_NEAR(p.molarDensity * p.molecularWeight / c.density - 1.0, c.deviation[m], 0.01)
                << kCubics[m] << ", " << c.compound << " at " << c.temperature << " K";
        }
    }
}

// ---- The model table ----

TEST(ModelTable, EachRowMakesItsModelAndNamesItsParameters) {
    // Each row's factory makes the model of its name, found by that name; a
    // row that takes binary parameters has a reader for them, and its
    // parameters are refused by every model of another key.
    for (const ModelEntry& entry : modelTable()) {
        SCOPED_TRACE(std::string(entry.name));
        ASSERT_EQ(findModel(entry.name), &entry);
        EXPECT_EQ(under(std::string(entry.name), {"benzene", "toluene"}).model().name(), entry.name);
        EXPECT_EQ(entry.parameterKey.empty(), entry.readParameter == nullptr);
        EXPECT_NE(modelNameList().find(std::string(entry.name)), std::string::npos);
    }
    EXPECT_EQ(findModel("van-der-waals"), nullptr);
    ModelChoice kij;
    kij.kij.push_back({"benzene", "toluene", 0.01});
    for (const ModelEntry& entry : modelTable()) {
        kij.model = std::string(entry.name);
        const auto made = chooseMixture({builtIn("benzene"), builtIn("toluene")}, kij);
        EXPECT_EQ(static_cast<bool>(made), entry.parameterKey == "kij") << entry.name;
    }
}

// ---- The kernels' edges ----

TEST(Kernels, CubicRoots) {
    struct Case {
        std::string what;
        double c2, c1, c0;
        std::vector<double> roots;
    };
    // (Z - a)(Z - b)(Z - c) = Z^3 - (a + b + c) Z^2 + (ab + bc + ca) Z - abc.
    const auto from = [](std::string what, double a, double b, double c, std::vector<double> roots) {
        return Case{std::move(what), -(a + b + c), a * b + b * c + c * a, -a * b * c, std::move(roots)};
    };
    const Case cases[] = {
        from("three apart", 0.1, 0.5, 0.9, {0.1, 0.5, 0.9}),
        from("a liquid root near zero", 1e-9, 2e-3, 0.95, {1e-9, 2e-3, 0.95}),
        from("a double root", 0.3, 0.3, 0.8, {0.3, 0.3, 0.8}),
        // Found once: where a cubic's three roots meet, its one fluid.
        from("a triple root (a critical point)", 0.3, 0.3, 0.3, {0.3}),
        {"one real root", 0.0, 1.0, -2.0, {1.0}},  // (Z - 1)(Z^2 + Z + 2)
        {"zero a root", -1.0, 0.0, 0.0, {0.0, 0.0, 1.0}},
    };
    for (const Case& c : cases) {
        const std::vector<double> roots = realCubicRoots(c.c2, c.c1, c.c0);
        ASSERT_EQ(roots.size(), c.roots.size()) << c.what;
        for (std::size_t i = 0; i < roots.size(); ++i) {
            // A double root is only as exact as the square root of rounding.
            EXPECT_NEAR(roots[i], c.roots[i], 1e-5 * std::max(1e-4, c.roots[i])) << c.what << ", root " << i;
        }
    }
}

TEST(Kernels, RachfordRice) {
    struct Case {
        std::string what;
        std::vector<double> lnK, z;
        double vapourFraction;
    };
    const double half = std::log(0.5), two = std::log(2.0);
    const Case cases[] = {
        {"every K above one: all vapour", {two, 0.1}, {0.5, 0.5}, 1.0},
        {"every K below one: all liquid", {half, -0.1}, {0.5, 0.5}, 0.0},
        {"K = 2 and 1/2 halve an equimolar feed", {two, half}, {0.5, 0.5}, 0.5},
        {"a compound absent is ignored", {two, half, 50.0}, {0.5, 0.5, 0.0}, 0.5},
        // A heavy compound far below the rounding of 1 in a vapour-rich split
        // (its 1 + V (K - 1) rounded to zero at V = 1).
        {"K of 1e-27 beside a light gas", {-61.3, 1.556, -3.39}, {0.08, 0.33, 0.59}, 0.1609345},
        // K1 -> infinity: 0.2 / V = 0.4 / (1 - V / 2), V = 0.4.
        {"a K beyond the range of numbers", {800.0, half}, {0.2, 0.8}, 0.4},
    };
    for (const Case& c : cases) {
        const double v = equilibriumVapourFraction(c.lnK, c.z);
        EXPECT_NEAR(v, c.vapourFraction, 1e-4) << c.what;
        if (v > 0.0 && v < 1.0) {
            const PhaseSplit split = splitAt(c.lnK, c.z, v);
            for (std::size_t i = 0; i < c.z.size(); ++i) {
                EXPECT_NEAR(v * split.vapour[i] + (1 - v) * split.liquid[i], c.z[i], 1e-9) << c.what;
            }
        }
        EXPECT_TRUE(std::isfinite(rachfordRiceResidual(c.lnK, c.z, 1.0))) << c.what;
    }
}

TEST(Kernels, RootFinder) {
    struct Case {
        std::string what;
        double (*f)(double);
        double lo, hi;
        std::optional<double> root;
    };
    const Case cases[] = {
        {"a smooth root", [](double x) { return x * x - 2.0; }, 0.0, 2.0, std::sqrt(2.0)},
        {"a root at an end", [](double x) { return x - 1.0; }, 1.0, 3.0, 1.0},
        {"no change of sign", [](double x) { return x * x + 1.0; }, -1.0, 1.0, std::nullopt},
        {"a jump across zero", [](double x) { return x < 0.25 ? -1.0 : 1.0; }, 0.0, 1.0, 0.25},
        {"not a number at an end", [](double x) { return x < 0.99 ? x - 0.5 : std::nan(""); }, 0.0, 1.0,
         std::nullopt},
        {"steep and flat", [](double x) { return std::exp(50.0 * x) - 2.0; }, -1.0, 1.0, std::log(2.0) / 50.0},
    };
    for (const Case& c : cases) {
        const std::optional<double> root = findRoot(c.f, c.lo, c.hi, 1e-12);
        ASSERT_EQ(root.has_value(), c.root.has_value()) << c.what;
        if (root) {
            EXPECT_NEAR(*root, *c.root, 1e-10) << c.what;
        }
    }
}

TEST(Kernels, TangentPlaneTest) {
    struct Case {
        std::string what;
        std::vector<std::string> compounds;
        std::vector<double> z;
        double temperature, pressure;
        bool unstable;
    };
    const Case cases[] = {
        {"a cold liquid", {"n-hexane", "n-heptane"}, {0.5, 0.5}, 300.0, kStandardAtmosphere, false},
        {"a warm gas", {"methane", "ethane"}, {0.9, 0.1}, 300.0, 5e6, false},
        {"a feed inside its two-phase region", {"methane", "ethane"}, {0.3, 0.7}, 250.0, 4e6, true},
        {"a pure compound at its boiling point", {"propane"}, {1.0}, 231.0, kStandardAtmosphere, false},
        {"a supercritical mixture", {"methane", "nitrogen"}, {0.5, 0.5}, 250.0, 5e6, false},
    };
    for (const std::string& model : kCubics) {
        for (const Case& c : cases) {
            const Mixture mixture = under(model, c.compounds);
            const auto found = unstableLnK(mixture.model(), c.temperature, c.pressure, c.z);
            EXPECT_EQ(found.has_value(), c.unstable) << model << ", " << c.what;
        }
    }
}

}  // namespace
}  // namespace vantorel::model
