#include "model/saturation.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/constants.h"
#include "model/root_finding.h"
#include "model/state_checks.h"
#include "model/text.h"

namespace vantorel::model {

namespace {

constexpr double kTemperatureTolerance = 1e-9;  // K
constexpr double kLnPressureTolerance = 1e-13;  // relative pressure
constexpr int kMaxPressureSteps = 200;
constexpr int kMaxCoupledSteps = 1000;
constexpr double kTrivialLnK = 1e-4;  // K-values this close to 1: both phases alike
constexpr int kGridSteps = 60;        // temperatures tried where the ends have no point

// Whether a liquid of one composition and a vapour of the other are the
// same root of one equation (the critical region), rather than two phases
// that merely have equal compositions (a pure compound at saturation).
bool samePhase(const PropertyModel& model, double temperature, double pressure, std::span<const double> a,
               std::span<const double> b) {
    const double liquid = model.molarVolume(Phase::liquid, temperature, pressure, a);
    const double vapour = model.molarVolume(Phase::vapour, temperature, pressure, b);
    return std::fabs(liquid - vapour) <= 1e-6 * vapour;
}

std::vector<double> negated(std::span<const double> values) {
    std::vector<double> result(values.begin(), values.end());
    for (double& v : result) v = -v;
    return result;
}


std::string kindName(SaturationKind kind) { return kind == SaturationKind::bubble ? "bubble" : "dew"; }

Result<double> saturationPressure(const Mixture& mixture, SaturationKind kind, double temperature,
                                  std::span<const double> moleFractions) {
    if (auto problem = checkTemperature(temperature)) return *problem;
    const auto z = checkComposition(moleFractions, mixture.size());
    if (!z) return z.failure();
    const auto lnPressure = lnSaturationPressure(mixture.model(), kind, temperature, *z);
    if (!lnPressure) return fail("the " + kindName(kind) + " pressure at " + formatNumber(temperature) + " K: " +
                                 lnPressure.error());
    const double pressure = std::exp(*lnPressure);
    if (!(pressure > 0.0) || !std::isfinite(pressure)) {
        return fail("the " + kindName(kind) + " pressure at " + formatNumber(temperature) +
                    " K is beyond the range of numbers");
    }
    return pressure;
}

Result<double> saturationTemperature(const Mixture& mixture, SaturationKind kind, double pressure,
                                     std::span<const double> moleFractions) {
    if (auto problem = checkPressure(pressure)) return *problem;
    const auto z = checkComposition(moleFractions, mixture.size());
    if (!z) return z.failure();
    const SaturationSearch search = findSaturationTemperature(mixture.model(), kind, pressure, *z);
    if (search.outcome != SaturationSearch::Outcome::found) return outsideSearchRange(kind, pressure, search);
    return search.temperature;
}

}  // namespace

Result<double> lnSaturationPressure(const PropertyModel& model, SaturationKind kind, double temperature,
                                    std::span<const double> z) {
    // At the bubble point ln sum z K = 0. K falls as the pressure rises, about
    // as 1 / P, so P sum z K (or, at the dew point, P / sum z / K) is the next
    // estimate: exact at once where K is exactly proportional to 1 / P.
    double lnPressure = std::log(kStandardAtmosphere);
    if (!model.dependsOnComposition()) {
        const double sign = kind == SaturationKind::bubble ? 1.0 : -1.0;
        for (int step = 0; step < kMaxPressureSteps; ++step) {
            const double change =
                sign * lnSaturationDistance(model, kind, temperature, std::exp(lnPressure), z);
            lnPressure += change;
            // A pressure beyond the range of numbers cannot be tried again; the
            // caller says so, or compares its logarithm.
            const double next = std::exp(lnPressure);
            if (!(next > 0.0) || !std::isfinite(next)) return lnPressure;
            if (std::fabs(change) <= kLnPressureTolerance * std::max(1.0, std::fabs(lnPressure))) return lnPressure;
        }
        return fail("the " + kindName(kind) + " pressure did not converge at " + formatNumber(temperature) + " K");
    }
    // The incipient phase's composition and the pressure move together; the
    // first estimate is the model's own K-values, and the pressure they give.
    std::vector<double> lnK = model.initialLnKValues(temperature, kStandardAtmosphere);
    lnPressure += kind == SaturationKind::bubble ? lnWeightedSum(z, lnK) : -lnWeightedSum(z, negated(lnK));
    for (int step = 0; step < kMaxCoupledSteps; ++step) {
        const double pressure = std::exp(lnPressure);
        // Beyond the range of numbers (a compound far from its boiling
        // range): the logarithm is what the caller compares.
        if (!(pressure > 0.0) || !std::isfinite(pressure)) return lnPressure;
        const std::vector<double> incipient = incipientComposition(kind, lnK, z);
        std::vector<double> next = kind == SaturationKind::bubble
                                       ? lnKValues(model, temperature, pressure, z, incipient)
                                       : lnKValues(model, temperature, pressure, incipient, z);
        double largest = 0.0, changeK = 0.0;
        for (std::size_t i = 0; i < next.size(); ++i) {
            largest = std::max(largest, std::fabs(next[i]));
            changeK = std::max(changeK, std::fabs(next[i] - lnK[i]));
        }
        lnK = std::move(next);
        if (!std::isfinite(changeK)) break;
        if (model.phasesShareOneEquation() && largest < kTrivialLnK &&
            samePhase(model, temperature, pressure, z, incipient)) {
            return fail("no " + kindName(kind) + " point at " + formatNumber(temperature) +
                        " K: the two phases become one near " + formatNumber(pressure) +
                        " Pa (the mixture's critical region)");
        }
        const double change = kind == SaturationKind::bubble ? lnWeightedSum(z, lnK) : -lnWeightedSum(z, negated(lnK));
        lnPressure += change;
        if (std::fabs(change) <= 1e-12 && changeK < 1e-10) return lnPressure;
    }
    return fail("the " + kindName(kind) + " pressure did not converge at " + formatNumber(temperature) +
                " K (near the mixture's critical point?)");
}

SaturationSearch findSaturationTemperature(const PropertyModel& model, SaturationKind kind, double pressure,
                                           std::span<const double> z) {
    // Both saturation pressures rise with temperature; the point is where
    // they reach the given pressure.
    const double lnPressure = std::log(pressure);
    const auto excess = [&](double t) {
        const auto lnSaturation = lnSaturationPressure(model, kind, t, z);
        return lnSaturation ? *lnSaturation - lnPressure : std::numeric_limits<double>::quiet_NaN();
    };
    const TemperatureRange range = kTemperatureSearchRange;
    const double atLowest = excess(range.min);
    const double atHighest = excess(range.max);
    double low = range.min, high = range.max;
    if (std::isnan(atLowest) || std::isnan(atHighest)) {
        // Under an equation of state the curve ends at the mixture's
        // critical region, and far below its boiling range the numbers
        // leave the range of doubles: look for the sign change on a grid
        // of the temperatures where there is a point.
        bool anyBelow = false, anyAbove = false, bracketed = false;
        double previousT = 0.0, previous = std::numeric_limits<double>::quiet_NaN();
        for (int k = 0; k <= kGridSteps && !bracketed; ++k) {
            const double t = range.min * std::pow(range.max / range.min, static_cast<double>(k) / kGridSteps);
            const double value = excess(t);
            if (std::isnan(value)) continue;
            (value > 0.0 ? anyAbove : anyBelow) = true;
            if (!std::isnan(previous) && previous <= 0.0 && value > 0.0) {
                low = previousT;
                high = t;
                bracketed = true;
            }
            previousT = t;
            previous = value;
        }
        if (!bracketed) {
            if (anyAbove && !anyBelow) return {SaturationSearch::Outcome::belowRange, 0.0};
            return {SaturationSearch::Outcome::none, 0.0};
        }
    } else if (atLowest > 0.0) {
        return {SaturationSearch::Outcome::belowRange, 0.0};
    } else if (atHighest < 0.0) {
        return {SaturationSearch::Outcome::aboveRange, 0.0};
    }
    const auto root = findRoot(excess, low, high, kTemperatureTolerance);
    // Excess changes sign over the range, so only a non-finite value stops the search.
    if (!root) return {SaturationSearch::Outcome::aboveRange, 0.0};
    return {SaturationSearch::Outcome::found, *root};
}

Failure outsideSearchRange(SaturationKind kind, double pressure, const SaturationSearch& search) {
    if (search.outcome == SaturationSearch::Outcome::none) {
        return fail("there is no " + kindName(kind) + " temperature at " + formatNumber(pressure) +
                    " Pa: the pressure is above the mixture's two-phase region");
    }
    const bool below = search.outcome == SaturationSearch::Outcome::belowRange;
    return fail("the " + kindName(kind) + " temperature at " + formatNumber(pressure) + " Pa is " +
                (below ? "below " + formatNumber(kTemperatureSearchRange.min) + " K, the lowest"
                       : "above " + formatNumber(kTemperatureSearchRange.max) + " K, the highest") +
                " temperature the model covers");
}

Result<double> bubblePressure(const Mixture& mixture, double temperature, std::span<const double> moleFractions) {
    return saturationPressure(mixture, SaturationKind::bubble, temperature, moleFractions);
}

Result<double> dewPressure(const Mixture& mixture, double temperature, std::span<const double> moleFractions) {
    return saturationPressure(mixture, SaturationKind::dew, temperature, moleFractions);
}

Result<double> bubbleTemperature(const Mixture& mixture, double pressure, std::span<const double> moleFractions) {
    return saturationTemperature(mixture, SaturationKind::bubble, pressure, moleFractions);
}

Result<double> dewTemperature(const Mixture& mixture, double pressure, std::span<const double> moleFractions) {
    return saturationTemperature(mixture, SaturationKind::dew, pressure, moleFractions);
}

}  // namespace vantorel::model
