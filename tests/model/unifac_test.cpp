// UNIFAC and the NRTL and Wilson parameters estimated from it, against
// published activity coefficients and azeotropes, and the consistency an
// activity model owes (Gibbs-Duhem) where some compounds have no groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/activity_estimate.h"
#include "model/activity_model.h"
#include "model/constants.h"
#include "model/equilibrium_ratios.h"
#include "model/model_choice.h"
#include "model/root_finding.h"
#include "model/saturation.h"
#include "model/unifac.h"
#include "model_test_support.h"

namespace vantorel::model {
namespace {

using testing::builtIn;
using testing::required;

// The binary under NRTL or Wilson with the pair's parameters estimated from
// UNIFAC, whatever the built-in table holds.
Mixture estimated(ActivityEquation equation, const std::string& first, const std::string& second) {
    std::vector<Compound> compounds{builtIn(first), builtIn(second)};
    const std::optional<ActivityParameters> pair = estimateFromUnifac(equation, compounds[0], compounds[1]);
    if (!pair) ADD_FAILURE() << first << " - " << second;
    std::vector<ActivityParameters> pairs(4);
    pairs[1] = pair.value_or(ActivityParameters{});
    return Mixture(std::make_shared<ActivityModel>(std::move(compounds), equation, pairs));
}

const ActivityModel& activityModel(const Mixture& mixture) {
    return dynamic_cast<const ActivityModel&>(mixture.model());
}

// y_1 - x_1 of the binary's bubble point at x_1 and one atmosphere.
double vapourExcess(const Mixture& mixture, double x1) {
    const std::vector<double> x{x1, 1.0 - x1};
    const double temperature = required(bubbleTemperature(mixture, kStandardAtmosphere, x));
    const auto split = required(splitAtVapourFraction(mixture.model(), temperature, kStandardAtmosphere, x, 0.0));
    return x1 * std::exp(split.lnK[0]) - x1;
}

struct Azeotrope {
    double x1 = 0.0, temperature = 0.0;
};

// The one azeotrope of a binary at one atmosphere, by a scan for the change
// of sign of y_1 - x_1 and the root finder; nothing when there is none.
std::optional<Azeotrope> azeotropeOf(const Mixture& mixture) {
    constexpr int kSteps = 50;
    double lo = 0.01, excessLo = vapourExcess(mixture, lo);
    for (int k = 1; k <= kSteps; ++k) {
        const double hi = 0.01 + 0.98 * k / kSteps, excessHi = vapourExcess(mixture, hi);
        if (excessLo * excessHi < 0.0) {
            const auto x1 = findRoot([&](double x) { return vapourExcess(mixture, x); }, lo, hi, 1e-8);
            if (!x1) return std::nullopt;
            const std::vector<double> x{*x1, 1.0 - *x1};
            return Azeotrope{*x1, required(bubbleTemperature(mixture, kStandardAtmosphere, x))};
        }
        lo = hi;
        excessLo = excessHi;
    }
    return std::nullopt;
}

TEST(Unifac, ActivityCoefficientsMatchPublishedExamples) {
    // J. M. Smith, H. C. Van Ness, M. M. Abbott, Introduction to Chemical
    // Engineering Thermodynamics, 7th ed., 2005, Appendix H, worked example:
    // acetone (1) - n-pentane (2) at 307 K, x1 = 0.047: gamma1 = 4.992,
    // gamma2 = 1.005. Found: 4.9920 and 1.0053.
    struct Case {
        std::string first, second;
        double temperature, x1, gamma1, gamma2;
    };
    const Case cases[] = {{"acetone", "n-pentane", 307.0, 0.047, 4.992, 1.005}};
    for (const Case& c : cases) {
        const ChosenMixture mixture = testing::chosenMixture("unifac", {c.first, c.second});
        const std::vector<double> x{c.x1, 1.0 - c.x1};
        const std::vector<double> lnGamma = activityModel(mixture.mixture).lnActivityCoefficients(c.temperature, x);
        EXPECT_NEAR(std::exp(lnGamma[0]), c.gamma1, 0.001) << c.first << " - " << c.second;
        EXPECT_NEAR(std::exp(lnGamma[1]), c.gamma2, 0.001) << c.first << " - " << c.second;
    }
}

TEST(Unifac, GibbsDuhemHoldsWithACompoundWithoutGroups) {
    // sum_i x_i d(ln gamma_i) = 0 along any change of composition at fixed T,
    // nitrogen (no groups) included; its own activity coefficient is 1.
    const ChosenMixture mixture = testing::chosenMixture("unifac", {"ethanol", "nitrogen", "water", "benzene"});
    ASSERT_EQ(mixture.notes.size(), 1u);
    EXPECT_NE(mixture.notes[0].find("nitrogen"), std::string::npos) << mixture.notes[0];
    const ActivityModel& model = activityModel(mixture.mixture);
    const std::vector<double> x{0.3, 0.1, 0.4, 0.2}, direction{0.05, 0.1, -0.1, -0.05};
    constexpr double step = 1e-6;
    std::vector<double> above(4), below(4);
    for (int i = 0; i < 4; ++i) {
        above[i] = x[i] + step * direction[i];
        below[i] = x[i] - step * direction[i];
    }
    const auto lnAbove = model.lnActivityCoefficients(340.0, above);
    const auto lnBelow = model.lnActivityCoefficients(340.0, below);
    double sum = 0.0, scale = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double slope = (lnAbove[i] - lnBelow[i]) / (2 * step);
        sum += x[i] * slope;
        scale += std::fabs(x[i] * slope);
    }
    EXPECT_LT(std::fabs(sum), 1e-6 * scale);
    EXPECT_EQ(model.lnActivityCoefficients(340.0, x)[1], 0.0);
}

TEST(Unifac, AzeotropesAtOneAtmosphereUnderUnifacAndEstimatedPairs) {
    // Measured azeotropes at 101.325 kPa (CRC Handbook of Chemistry and
    // Physics, 95th ed., "Azeotropic Data for Binary Mixtures", mass
    // fractions turned into mole fractions): 2-propanol - water 80.3 C,
    // 87.7 % (x = 0.681); acetone - chloroform, boiling highest, 64.5 C, 20 %
    // acetone (x = 0.339); benzene - cyclohexane 77.6 C, 55 % (x = 0.568);
    // acetone - methanol 55.7 C, 88 % (x = 0.800); ethanol - water 0.894,
    // 351.3 K (Gmehling et al., Azeotropic Data, 2nd ed., 2004). Found (x, K),
    // UNIFAC / NRTL estimated / Wilson estimated / NRTL as chosen (the
    // built-in DECHEMA or Aspen pair where there is one, else the estimate):
    // 0.705, 352.90 / 0.674, 352.97 / 0.700, 352.77 / 0.674, 352.97;
    // 0.375, 337.54 / 0.370, 337.48 / 0.370, 337.48 / 0.341, 337.62;
    // 0.550, 350.54 / 0.550, 350.54 / 0.550, 350.55 / 0.550, 350.54;
    // 0.779, 328.42 / 0.779, 328.42 / 0.780, 328.42 / 0.789, 328.52;
    // 0.895, 351.21 / 0.910, 351.36 / 0.894, 351.27 / 0.895, 351.30.
    // The bounds, 0.04 in x and 0.7 K, hold a prediction by groups to what
    // it can promise, not to these figures.
    struct Case {
        std::string first, second;
        double x1, temperature;
    };
    const Case cases[] = {{"2-propanol", "water", 0.681, 353.45},
                          {"acetone", "chloroform", 0.339, 337.65},
                          {"benzene", "cyclohexane", 0.568, 350.75},
                          {"acetone", "methanol", 0.800, 328.85},
                          {"ethanol", "water", 0.894, 351.3}};
    const struct {
        std::string name;
        std::function<Mixture(const Case&)> make;
    } models[] = {
        {"unifac", [](const Case& c) { return testing::chosenMixture("unifac", {c.first, c.second}).mixture; }},
        {"nrtl estimated", [](const Case& c) { return estimated(ActivityEquation::nrtl, c.first, c.second); }},
        {"wilson estimated", [](const Case& c) { return estimated(ActivityEquation::wilson, c.first, c.second); }},
        {"nrtl as chosen", [](const Case& c) { return testing::chosenMixture("nrtl", {c.first, c.second}).mixture; }},
    };
    for (const auto& model : models) {
        for (const Case& c : cases) {
            const Mixture mixture = model.make(c);
            const std::optional<Azeotrope> found = azeotropeOf(mixture);
            ASSERT_TRUE(found) << model.name << ", " << c.first << " - " << c.second;
            EXPECT_NEAR(found->x1, c.x1, 0.04) << model.name << ", " << c.first << " - " << c.second;
            EXPECT_NEAR(found->temperature, c.temperature, 0.7) << model.name << ", " << c.first << " - " << c.second;
        }
    }
}

TEST(Unifac, TheNotesNameEveryEstimatedAndEveryIdealPair) {
    // Ethanol - water is built in for NRTL; the other pairs with groups are
    // estimated, those with nitrogen (no groups) stay ideal.
    const ChosenMixture nrtl = testing::chosenMixture("nrtl", {"ethanol", "water", "n-decane", "nitrogen"});
    EXPECT_EQ(nrtl.notes, (std::vector<std::string>{
                              "binary parameters estimated from UNIFAC for ethanol - n-decane, water - n-decane",
                              "no binary parameters for ethanol - nitrogen, water - nitrogen, n-decane - nitrogen: "
                              "taken as ideal (zero)"}));
    const ChosenMixture wilson = testing::chosenMixture("wilson", {"1-propanol", "water"});
    EXPECT_TRUE(wilson.notes.empty());  // built in
}

TEST(Unifac, EveryBuiltInCompoundButTheLightGasesHasGroups) {
    // Original UNIFAC has no groups for these; every other built-in compound
    // is split (model/README.md lists the splits).
    const std::vector<std::string> withoutGroups{"methane",  "ethylene",      "nitrogen", "oxygen",
                                                 "carbon dioxide", "hydrogen", "carbon monoxide", "ammonia",
                                                 "hydrogen sulfide", "argon"};
    const std::vector<Compound> all = testing::allBuiltInCompounds();
    ASSERT_EQ(all.size(), 41u);
    const Result<Unifac> unifac = Unifac::of(all);
    ASSERT_TRUE(unifac) << unifac.error();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool listed = std::find(withoutGroups.begin(), withoutGroups.end(), all[i].name) != withoutGroups.end();
        EXPECT_EQ(unifac->describes(i), !listed) << all[i].name;
    }
}

}  // namespace
}  // namespace vantorel::model
