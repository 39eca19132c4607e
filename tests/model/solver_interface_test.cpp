// The flash solvers against a property model other than the ideal one: a
// liquid whose fugacity coefficients depend on its composition (a symmetric
// Margules activity model over an ideal gas), so that every solver has to
// iterate on the phases' compositions. Its bubble pressure has a closed
// form, P = sum x_i gamma_i Psat_i, to hold the iteration against.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "model/constants.h"
#include "model/flash.h"
#include "model/ideal_model.h"
#include "model/pure_compound.h"
#include "model/saturation.h"
#include "model_test_support.h"

namespace vantorel::model {
namespace {

using testing::builtIn;
using testing::required;

// ln gamma_1 = A x_2^2, ln gamma_2 = A x_1^2; the rest as the ideal model.
class MargulesLiquid final : public PropertyModel {
public:
    MargulesLiquid(std::vector<Compound> compounds, double a)
        : PropertyModel(compounds), ideal_(std::move(compounds)), a_(a) {}

    std::string_view name() const override { return "margules (test)"; }
    std::vector<double> lnFugacityCoefficients(Phase phase, double t, double p,
                                               std::span<const double> x) const override {
        std::vector<double> lnPhi = ideal_.lnFugacityCoefficients(phase, t, p, x);
        if (phase == Phase::liquid) {
            lnPhi[0] += a_ * x[1] * x[1];
            lnPhi[1] += a_ * x[0] * x[0];
        }
        return lnPhi;
    }
    double enthalpy(Phase phase, double t, double p, std::span<const double> x) const override {
        return ideal_.enthalpy(phase, t, p, x);
    }
    double entropy(Phase phase, double t, double p, std::span<const double> x) const override {
        return ideal_.entropy(phase, t, p, x);
    }
    double heatCapacity(Phase phase, double t, double p, std::span<const double> x) const override {
        return ideal_.heatCapacity(phase, t, p, x);
    }
    double molarVolume(Phase phase, double t, double p, std::span<const double> x) const override {
        return ideal_.molarVolume(phase, t, p, x);
    }
    std::vector<double> initialLnKValues(double t, double p) const override { return ideal_.initialLnKValues(t, p); }
    bool dependsOnComposition() const override { return true; }

    double gamma(std::size_t i, std::span<const double> x) const {
        return std::exp(a_ * x[1 - i] * x[1 - i]);
    }

private:
    IdealModel ideal_;
    double a_;
};

struct Fixture {
    std::shared_ptr<MargulesLiquid> model =
        std::make_shared<MargulesLiquid>(std::vector<Compound>{builtIn("benzene"), builtIn("toluene")}, 0.8);
    Mixture mixture{model};
};

void expectEqualFugacities(const Mixture& mixture, const FlashResult& r) {
    ASSERT_TRUE(r.liquid && r.vapour);
    const auto liquid = required(mixture.properties(Phase::liquid, r.temperature, r.pressure, r.liquid->composition));
    const auto vapour = required(mixture.properties(Phase::vapour, r.temperature, r.pressure, r.vapour->composition));
    for (std::size_t i = 0; i < mixture.size(); ++i) {
        EXPECT_NEAR(liquid.fugacities[i] / vapour.fugacities[i], 1.0, 1e-8) << "compound " << i;
    }
}

TEST(SolversOnACompositionDependentModel, BubblePressureMatchesItsClosedForm) {
    const Fixture f;
    const double t = 360.0;
    for (const double x1 : {0.1, 0.5, 0.9}) {
        const std::vector<double> x{x1, 1.0 - x1};
        double expected = 0.0;
        for (std::size_t i = 0; i < 2; ++i) {
            expected += x[i] * f.model->gamma(i, x) * vapourPressure(f.mixture.compounds()[i], t);
        }
        EXPECT_NEAR(required(bubblePressure(f.mixture, t, x)) / expected, 1.0, 1e-10) << x1;
        const FlashResult bubble = required(flashTVF(f.mixture, t, 0.0, x));
        EXPECT_NEAR(bubble.pressure / expected, 1.0, 1e-10) << x1;
        expectEqualFugacities(f.mixture, bubble);
        const FlashResult dew = required(flashTVF(f.mixture, t, 1.0, x));
        EXPECT_NEAR(dew.pressure / required(dewPressure(f.mixture, t, x)), 1.0, 1e-10) << x1;
        expectEqualFugacities(f.mixture, dew);
    }
}

TEST(SolversOnACompositionDependentModel, EveryFlashEqualisesFugacitiesAndBalances) {
    const Fixture f;
    const std::vector<double> z{0.4, 0.6};
    const double p = kStandardAtmosphere;
    const double bubble = required(bubbleTemperature(f.mixture, p, z));
    const double dew = required(dewTemperature(f.mixture, p, z));
    ASSERT_LT(bubble, dew);
    const FlashResult tp = required(flashTP(f.mixture, 0.5 * (bubble + dew), p, z));
    expectEqualFugacities(f.mixture, tp);
    for (std::size_t i = 0; i < 2; ++i) {
        const double v = tp.vapourFraction;
        EXPECT_NEAR(v * tp.vapour->composition[i] + (1.0 - v) * tp.liquid->composition[i], z[i], 1e-12);
    }
    const FlashResult pvf = required(flashPVF(f.mixture, p, tp.vapourFraction, z));
    EXPECT_NEAR(pvf.temperature, tp.temperature, 1e-6);
    expectEqualFugacities(f.mixture, pvf);
    const FlashResult ph = required(flashPH(f.mixture, p, tp.molarEnthalpy, z));
    EXPECT_NEAR(ph.temperature, tp.temperature, 1e-6);
    EXPECT_NEAR(ph.molarEnthalpy, tp.molarEnthalpy, 1e-6);
    for (const double fraction : {0.0, 1.0}) {
        const FlashResult end = required(flashPVF(f.mixture, p, fraction, z));
        EXPECT_NEAR(end.temperature, fraction == 0.0 ? bubble : dew, 1e-8);
        expectEqualFugacities(f.mixture, end);
    }
    // Positive deviations from Raoult's law lower the boiling point.
    const Mixture ideal = Mixture::ideal(f.mixture.compounds());
    EXPECT_LT(bubble, required(bubbleTemperature(ideal, p, z)) - 1.0);
}

}  // namespace
}  // namespace vantorel::model
