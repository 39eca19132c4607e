// The non-ideal models against published data, and the consistency every
// model owes the solvers: equal fugacities at each flash result, Cp = dH/dT,
// the enthalpy balance of an adiabatic flash, a nearly ideal mixture close
// to the ideal answer. Where a model is known to deviate, the test states by
// how much.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/activity_model.h"
#include "model/constants.h"
#include "model/cubic_eos.h"
#include "model/flash.h"
#include "model/model_choice.h"
#include "model/saturation.h"
#include "model_test_support.h"

namespace vantorel::model {
namespace {

using testing::builtIn;
using testing::required;
using testing::under;

const std::vector<double> kPure{1.0};
const std::vector<std::string> kAllModels = testing::allModelNames();

TEST(CubicEquations, VapourPressuresOfLightGasesMatchReferenceData) {
    // References: methane, U. Setzmann, W. Wagner, J. Phys. Chem. Ref. Data 20
    // (1991) 1061; propane, E. W. Lemmon, M. O. McLinden, W. Wagner, J. Chem.
    // Eng. Data 54 (2009) 3141 (both as the NIST Chemistry WebBook gives
    // them); carbon dioxide, R. Span, W. Wagner, J. Phys. Chem. Ref. Data 25
    // (1996) 1509; argon, CRC Handbook of Chemistry and Physics, "Vapor
    // pressure of fluids at temperatures below 300 K". Deviations found:
    // Peng-Robinson +0.70, +0.03, -0.30, +0.49, +0.48 %; SRK +1.09, +1.14,
    // +0.80, +0.84, +0.95 %.
    struct Point {
        std::string compound;
        double temperature;
        double pressure;  // Pa
    };
    const Point points[] = {{"methane", 150.0, 1.0405e6},
                            {"propane", 300.0, 0.99787e6},
                            {"carbon dioxide", 273.15, 3.4851e6},
                            {"argon", 120.0, 1.214e6},
                            {"argon", 140.0, 3.170e6}};
    const struct {
        std::string model;
        double tolerance;
    } models[] = {{"peng-robinson", 0.01}, {"srk", 0.015}};
    for (const auto& m : models) {
        for (const Point& p : points) {
            const Mixture pure = under(m.model, {p.compound});
            EXPECT_NEAR(required(bubblePressure(pure, p.temperature, kPure)) / p.pressure, 1.0, m.tolerance)
                << m.model << ", " << p.compound << " at " << p.temperature << " K";
            // The pure compound's dew and bubble points coincide.
            EXPECT_NEAR(required(dewPressure(pure, p.temperature, kPure)) /
                            required(bubblePressure(pure, p.temperature, kPure)),
                        1.0, 1e-9);
        }
    }
}

TEST(CubicEquations, MethaneCompressibilityAtHighPressure) {
    // Z from the reference equation of Setzmann and Wagner (above), evaluated
    // with its published coefficients: 0.8556 at 300 K and 10 MPa, 0.6865 at
    // 250 K and 10 MPa. Peng-Robinson gives 0.8338 and 0.6693 (2.5 % low),
    // SRK 0.8705 and 0.7088 (1.7 and 3.2 % high): bounds of 3 and 3.5 %.
    struct Point {
        double temperature, pressure, z;
    };
    const Point points[] = {{300.0, 1e7, 0.8556}, {250.0, 1e7, 0.6865}};
    for (const auto& [model, equation, tolerance] :
         {std::tuple{"peng-robinson", CubicEquation::pengRobinson, 0.03},
          std::tuple{"srk", CubicEquation::soaveRedlichKwong, 0.035}}) {
        const CubicModel methane({builtIn("methane")}, equation, {0.0});
        for (const Point& p : points) {
            const double z = methane.compressibility(Phase::vapour, p.temperature, p.pressure, kPure);
            EXPECT_NEAR(z / p.z, 1.0, tolerance) << model << " at " << p.temperature << " K";
            // Z is also P v / (R T) as the checked face answers it.
            const Mixture mixture = under(model, {"methane"});
            const auto props = required(mixture.properties(Phase::vapour, p.temperature, p.pressure, kPure));
            EXPECT_NEAR(p.pressure * props.molarVolume / (kGasConstant * p.temperature), z, 1e-12);
        }
    }
}

TEST(CubicEquations, LiquidDensitiesDeviateAsCubicsDo) {
    // Measured at 298.15 K: n-hexane 654.8 kg/m3, benzene 873.6 kg/m3 (CRC
    // Handbook), water 997.05 kg/m3 (IAPWS-95). Without volume translation
    // Peng-Robinson gives +1.0, +2.5, -14.9 % and SRK -10.4, -9.0, -24.2 %:
    // the test holds each deviation to within one point of these.
    struct Case {
        std::string model, compound;
        double measured, deviation;  // kg/m3, relative
    };
    const Case cases[] = {{"peng-robinson", "n-hexane", 654.8, 0.010}, {"peng-robinson", "benzene", 873.6, 0.025},
                          {"peng-robinson", "water", 997.05, -0.149}, {"srk", "n-hexane", 654.8, -0.104},
                          {"srk", "benzene", 873.6, -0.090},         {"srk", "water", 997.05, -0.242}};
    for (const Case& c : cases) {
        const auto p = required(under(c.model, {c.compound}).properties(Phase::liquid, 298.15, kStandardAtmosphere, kPure));
        EXPECT_NEAR(p.molarDensity * p.molecularWeight / c.measured - 1.0, c.deviation, 0.01) << c.model << ", " << c.compound;
    }
}

TEST(ActivityModels, EthanolWaterAzeotropeAtOneAtmosphere) {
    // Measured: 0.894 mole fraction ethanol at 351.3 K and 101.325 kPa (J.
    // Gmehling, J. Menke, J. Krafczyk, K. Fischer, Azeotropic Data, 2nd ed.,
    // Wiley-VCH, 2004). With the built-in parameters NRTL gives x = 0.895 at
    // 351.30 K; Wilson (DECHEMA, as ChemSep gives it) x = 0.873 at 351.16 K,
    // its fit putting the azeotrope 0.02 low in x.
    struct Case {
        std::string model;
        double x, temperature;  // tolerances
    };
    for (const Case& c : {Case{"nrtl", 0.005, 0.2}, Case{"wilson", 0.03, 0.3}}) {
        SCOPED_TRACE(c.model);
        const Mixture mixture = under(c.model, {"ethanol", "water"});
        double closest = 1.0, azeotrope = 0.0, temperature = 0.0;
        for (int i = 850; i <= 950; ++i) {
            const std::vector<double> x{i / 1000.0, 1.0 - i / 1000.0};
            const FlashResult bubble = required(flashPVF(mixture, kStandardAtmosphere, 0.0, x));
            const double difference = std::fabs(bubble.vapour->composition[0] - x[0]);
            if (difference < closest) {
                closest = difference;
                azeotrope = x[0];
                temperature = bubble.temperature;
            }
        }
        EXPECT_NEAR(azeotrope, 0.894, c.x);
        EXPECT_NEAR(temperature, 351.3, c.temperature);
        // On either side the vapour is richer in the component in excess.
        const std::vector<double> dilute{0.5, 0.5};
        EXPECT_GT(required(flashPVF(mixture, kStandardAtmosphere, 0.0, dilute)).vapour->composition[0], 0.5);
        const std::vector<double> rich{0.97, 0.03};
        EXPECT_LT(required(flashPVF(mixture, kStandardAtmosphere, 0.0, rich)).vapour->composition[0], 0.97);
    }
}

TEST(ActivityModels, PropanolWaterUnderWilsonAndNrtlBoilsAtTheAzeotrope) {
    // 1-propanol - water boils lowest at about x = 0.43 and 87.7 C (Gmehling
    // et al., Azeotropic Data, above). With the built-in parameters (Smith,
    // Van Ness, Abbott, 7th ed., Chapter 12) NRTL puts the azeotrope at
    // x = 0.447 and 87.52 C, Wilson at x = 0.456 and 87.73 C.
    for (const std::string model : {"nrtl", "wilson"}) {
        const Mixture mixture = under(model, {"1-propanol", "water"});
        const std::vector<double> x{0.43, 0.57};
        const FlashResult bubble = required(flashPVF(mixture, kStandardAtmosphere, 0.0, x));
        EXPECT_NEAR(bubble.temperature - 273.15, 87.7, 0.4) << model;
        EXPECT_NEAR(bubble.vapour->composition[0], 0.43, 0.03) << model;
    }
}

TEST(CubicEquations, SrkAndPengRobinsonWithTheirOwnKijAgreeOnBubblePressures) {
    // Knapp et al. (DECHEMA Chemistry Data Series Vol. VI, 1982) fitted each
    // equation's k_ij to the same measurements, so with the built-in values
    // SRK and Peng-Robinson bubble pressures agree where without k_ij they
    // part. Found (SRK with k_ij / without, against Peng-Robinson with k_ij):
    // methane-CO2 +0.20 / -18.0 %, ethane-CO2 +0.12 / -24.2 %, propane-CO2
    // +0.03 / -26.2 %, methane-ethane +0.48 / +3.3 %, methane-propane
    // +0.47 / -2.5 %, methane-nitrogen -0.19 / -6.0 %, nitrogen-CO2
    // +0.28 / +6.2 %, nitrogen-ethane +0.12 / -13.2 %.
    struct Case {
        std::vector<std::string> compounds;
        double temperature;
        std::vector<double> x;
    };
    const Case cases[] = {
        {{"methane", "carbon dioxide"}, 250, {0.1, 0.9}},  {{"ethane", "carbon dioxide"}, 250, {0.5, 0.5}},
        {{"propane", "carbon dioxide"}, 270, {0.5, 0.5}},  {{"methane", "ethane"}, 200, {0.3, 0.7}},
        {{"methane", "propane"}, 250, {0.2, 0.8}},         {{"methane", "nitrogen"}, 150, {0.8, 0.2}},
        {{"nitrogen", "carbon dioxide"}, 250, {0.05, 0.95}}, {{"nitrogen", "ethane"}, 200, {0.05, 0.95}},
    };
    for (const Case& c : cases) {
        const std::string pair = c.compounds[0] + " - " + c.compounds[1];
        std::vector<Compound> compounds;
        for (const std::string& name : c.compounds) compounds.push_back(builtIn(name));
        const Mixture withoutKij(
            std::make_shared<CubicModel>(compounds, CubicEquation::soaveRedlichKwong, std::vector<double>(4, 0.0)));
        const double pr = required(bubblePressure(under("peng-robinson", c.compounds), c.temperature, c.x));
        const double srk = required(bubblePressure(under("srk", c.compounds), c.temperature, c.x));
        const double srkWithout = required(bubblePressure(withoutKij, c.temperature, c.x));
        EXPECT_NEAR(srk / pr, 1.0, 0.01) << pair;
        EXPECT_GT(std::fabs(srkWithout / pr - 1.0), 2.0 * std::fabs(srk / pr - 1.0)) << pair;
    }
}

TEST(EveryModel, BenzeneTolueneStaysCloseToTheIdealAnswer) {
    // A nearly ideal mixture: bubble and dew temperatures at one atmosphere
    // within 0.5 K of Raoult's law under every model (found: Peng-Robinson
    // -0.08 and -0.21 K, SRK +0.26 and +0.16 K; the activity models have no
    // parameters for the pair and are ideal).
    const std::vector<double> z{0.5, 0.5};
    const Mixture ideal = under("ideal", {"benzene", "toluene"});
    const double bubble = required(bubbleTemperature(ideal, kStandardAtmosphere, z));
    const double dew = required(dewTemperature(ideal, kStandardAtmosphere, z));
    for (const std::string& model : kAllModels) {
        const Mixture mixture = under(model, {"benzene", "toluene"});
        EXPECT_NEAR(required(bubbleTemperature(mixture, kStandardAtmosphere, z)), bubble, 0.5) << model;
        EXPECT_NEAR(required(dewTemperature(mixture, kStandardAtmosphere, z)), dew, 0.5) << model;
    }
}

struct Feed {
    std::string what;
    std::vector<std::string> compounds;
    std::vector<double> z;
    double pressure;
    bool forCubics;  // a cubic without k_ij does not describe alcohol and water
};

const Feed kSplitFeeds[] = {
    {"benzene and toluene", {"benzene", "toluene"}, {0.5, 0.5}, kStandardAtmosphere, true},
    {"ethanol and water", {"ethanol", "water"}, {0.3, 0.7}, kStandardAtmosphere, false},
    {"light hydrocarbons", {"methane", "ethane", "propane", "n-butane", "n-pentane"}, {0.5, 0.2, 0.15, 0.1, 0.05},
     2e6, true},
};

void expectEqualFugacities(const Mixture& mixture, const FlashResult& r, const std::string& what) {
    if (!r.liquid || !r.vapour) return;
    const auto liquid = required(mixture.properties(Phase::liquid, r.temperature, r.pressure, r.liquid->composition));
    const auto vapour = required(mixture.properties(Phase::vapour, r.temperature, r.pressure, r.vapour->composition));
    for (std::size_t i = 0; i < mixture.size(); ++i) {
        EXPECT_NEAR(liquid.fugacities[i] / vapour.fugacities[i], 1.0, 1e-7) << what << ", compound " << i;
    }
}

TEST(EveryModel, EveryFlashEqualisesFugacitiesAndKeepsTheBalances) {
    for (const std::string& model : kAllModels) {
        for (const Feed& feed : kSplitFeeds) {
            if (!feed.forCubics && (model == "peng-robinson" || model == "srk")) continue;
            const std::string what = model + ", " + feed.what;
            SCOPED_TRACE(what);
            const Mixture mixture = under(model, feed.compounds);
            // Halfway through the two-phase region, which each model puts elsewhere.
            const double temperature = required(flashPVF(mixture, feed.pressure, 0.5, feed.z)).temperature;
            const FlashResult tp = required(flashTP(mixture, temperature, feed.pressure, feed.z));
            ASSERT_TRUE(tp.liquid && tp.vapour);
            EXPECT_NEAR(tp.vapourFraction, 0.5, 1e-6);
            expectEqualFugacities(mixture, tp, what + " TP");
            for (std::size_t i = 0; i < feed.z.size(); ++i) {
                const double v = tp.vapourFraction;
                EXPECT_NEAR(v * tp.vapour->composition[i] + (1 - v) * tp.liquid->composition[i], feed.z[i], 1e-10);
            }
            // Adiabatic: the same enthalpy at the same pressure is the same
            // state; let down to a lower pressure it keeps its enthalpy.
            const FlashResult ph = required(flashPH(mixture, feed.pressure, tp.molarEnthalpy, feed.z));
            EXPECT_NEAR(ph.temperature, temperature, 1e-5);
            EXPECT_NEAR(ph.vapourFraction, tp.vapourFraction, 1e-6);
            const FlashResult letDown = required(flashPH(mixture, 0.7 * feed.pressure, tp.molarEnthalpy, feed.z));
            EXPECT_NEAR(letDown.molarEnthalpy, tp.molarEnthalpy, 1e-6 * std::fabs(tp.molarEnthalpy) + 1e-6);
            expectEqualFugacities(mixture, letDown, what + " PH");
            for (const double fraction : {0.0, 0.4, 1.0}) {
                expectEqualFugacities(mixture, required(flashPVF(mixture, feed.pressure, fraction, feed.z)),
                                      what + " PVF");
                expectEqualFugacities(mixture, required(flashTVF(mixture, temperature, fraction, feed.z)),
                                      what + " TVF");
            }
        }
    }
}

double slope(const std::function<double(double)>& f, double x, double step) {
    return (f(x + step) - f(x - step)) / (2.0 * step);
}

TEST(EveryModel, HeatCapacityIsTheSlopeOfEnthalpy) {
    const struct {
        std::vector<std::string> compounds;
        std::vector<double> x;
        double pressure;
    } cases[] = {{{"ethanol", "water"}, {0.4, 0.6}, kStandardAtmosphere},
                 {{"methane", "propane", "n-butane"}, {0.5, 0.3, 0.2}, 3e6}};
    for (const std::string& model : kAllModels) {
        for (const auto& c : cases) {
            const Mixture mixture = under(model, c.compounds);
            for (const Phase phase : {Phase::vapour, Phase::liquid}) {
                for (const double t : {300.0, 340.0}) {
                    const auto h = [&](double temperature) {
                        return required(mixture.properties(phase, temperature, c.pressure, c.x)).molarEnthalpy;
                    };
                    const double cp = required(mixture.properties(phase, t, c.pressure, c.x)).molarHeatCapacity;
                    EXPECT_NEAR(slope(h, t, 1e-2), cp, 1e-4 * std::fabs(cp))
                        << model << ", " << phaseName(phase) << " at " << t << " K";
                }
            }
        }
    }
}

TEST(EveryModel, PureLiquidAndVapourHaveEqualGibbsEnergyAtSaturation) {
    // What ties each model's entropy to its enthalpy and fugacities: at the
    // model's own saturation pressure the two phases of a pure compound have
    // equal G = H - T S.
    const struct {
        std::string compound;
        double temperature;
    } cases[] = {{"propane", 250.0}, {"benzene", 350.0}, {"water", 373.15}, {"carbon dioxide", 270.0}};
    for (const std::string& model : kAllModels) {
        for (const auto& c : cases) {
            const Mixture pure = under(model, {c.compound});
            const double pressure = required(bubblePressure(pure, c.temperature, kPure));
            const auto liquid = required(pure.properties(Phase::liquid, c.temperature, pressure, kPure));
            const auto vapour = required(pure.properties(Phase::vapour, c.temperature, pressure, kPure));
            EXPECT_NEAR(liquid.molarEnthalpy - c.temperature * liquid.molarEntropy,
                        vapour.molarEnthalpy - c.temperature * vapour.molarEntropy,
                        1e-6 * std::fabs(vapour.molarEnthalpy) + 1e-3)
                << model << ", " << c.compound;
            EXPECT_GT(vapour.molarEnthalpy - liquid.molarEnthalpy, 0.0) << model << ", " << c.compound;
        }
    }
}

TEST(CubicEquations, AOnePhaseFeedIsFoundStableAndNamed) {
    // The tangent-plane test keeps a one-phase feed whole, and the phase is
    // the root of lower Gibbs energy (or, for a dense fluid with one root,
    // liquid below v = 1.75 b).
    const struct {
        std::vector<std::string> compounds;
        std::vector<double> z;
        double temperature, pressure;
        double vapourFraction;
    } cases[] = {{{"methane", "ethane"}, {0.9, 0.1}, 300.0, 5e6, 1.0},
                 {{"n-hexane", "n-heptane"}, {0.5, 0.5}, 300.0, kStandardAtmosphere, 0.0},
                 {{"methane", "n-decane"}, {0.05, 0.95}, 350.0, 1e7, 0.0}};
    for (const std::string model : {"peng-robinson", "srk"}) {
        for (const auto& c : cases) {
            const FlashResult r = required(flashTP(under(model, c.compounds), c.temperature, c.pressure, c.z));
            EXPECT_EQ(r.vapourFraction, c.vapourFraction) << model << ", " << c.compounds[0];
            EXPECT_EQ((r.vapour ? r.vapour : r.liquid)->composition, c.z);
        }
    }
}

TEST(CubicEquations, APHFlashSplitsAPureCompoundAtItsBoilingPoint) {
    // A pure compound's enthalpy jumps at its boiling temperature; the PH
    // flash lands on the jump and finds the vapour fraction there.
    for (const std::string model : {"peng-robinson", "srk"}) {
        const Mixture water = under(model, {"water"});
        const double boiling = required(bubbleTemperature(water, kStandardAtmosphere, kPure));
        const auto liquid = required(water.properties(Phase::liquid, boiling, kStandardAtmosphere, kPure));
        const auto vapour = required(water.properties(Phase::vapour, boiling, kStandardAtmosphere, kPure));
        for (const double fraction : {0.3, 0.8}) {
            const double enthalpy = (1 - fraction) * liquid.molarEnthalpy + fraction * vapour.molarEnthalpy;
            const FlashResult r = required(flashPH(water, kStandardAtmosphere, enthalpy, kPure));
            EXPECT_NEAR(r.temperature, boiling, 1e-6) << model;
            EXPECT_NEAR(r.vapourFraction, fraction, 1e-6) << model;
            EXPECT_NEAR(r.molarEnthalpy, enthalpy, 1e-6 * std::fabs(enthalpy)) << model;
        }
    }
}

TEST(CubicEquations, AMixtureTheyCannotDescribeGetsEquilibriumOrAText) {
    // Ethanol and water under a cubic with k_ij = 0: more than one set of
    // K-values fits some states. Each vapour-fraction flash either finds a
    // split with equal fugacities or says it found none; none hands back an
    // unbalanced one.
    const std::vector<double> z{0.3, 0.7};
    for (const std::string model : {"peng-robinson", "srk"}) {
        const Mixture mixture = under(model, {"ethanol", "water"});
        for (const double fraction : {0.0, 0.2, 0.4, 0.5, 0.8, 1.0}) {
            for (const Result<FlashResult>& r :
                 {flashPVF(mixture, kStandardAtmosphere, fraction, z), flashTVF(mixture, 360.0, fraction, z)}) {
                if (r) {
                    expectEqualFugacities(mixture, *r, model);
                } else {
                    // No split, or no bubble or dew point to bound one (the
                    // cubic splits the liquid in two instead).
                    const bool said = r.error().find("no split with equal fugacities at vapour fraction") !=
                                          std::string::npos ||
                                      r.error().find(" point at ") != std::string::npos;
                    EXPECT_TRUE(said) << r.error();
                }
            }
        }
    }
}

TEST(CubicEquations, NoSaturationAboveTheCriticalPointSaysWhere) {
    const Mixture co2 = under("peng-robinson", {"carbon dioxide"});
    const auto above = bubblePressure(co2, 320.0, kPure);
    ASSERT_FALSE(above);
    EXPECT_NE(above.error().find("no bubble point at 320 K"), std::string::npos) << above.error();
    EXPECT_NE(above.error().find("critical region"), std::string::npos) << above.error();
    // A supercritical pressure has no saturation temperature; a flash there
    // is one phase (which one, CubicEquations.OneRootStatesAreNamedByTheirPhaseIdentificationParameter).
    const auto dew = dewTemperature(co2, 1e7, kPure);
    ASSERT_FALSE(dew);
    EXPECT_NE(dew.error().find("above the mixture's two-phase region"), std::string::npos) << dew.error();
    const FlashResult supercritical = required(flashTP(co2, 320.0, 1e7, kPure));
    EXPECT_TRUE(supercritical.vapourFraction == 0.0 || supercritical.vapourFraction == 1.0);
    EXPECT_NE(supercritical.liquid.has_value(), supercritical.vapour.has_value());
}

}  // namespace
}  // namespace vantorel::model
