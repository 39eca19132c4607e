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
    const double sign = kind == SaturationKind::bubble ? 1.0 : -1.0;
    double lnPressure = std::log(kStandardAtmosphere);
    for (int step = 0; step < kMaxPressureSteps; ++step) {
        const auto incipient = incipientPhase(model, kind, temperature, std::exp(lnPressure), z);
        if (!incipient) return incipient.failure();
        const double change = sign * incipient->lnDistance;
        lnPressure += change;
        // A pressure beyond the range of numbers cannot be tried again; the
        // caller says so, or compares its logarithm.
        const double next = std::exp(lnPressure);
        if (!(next > 0.0) || !std::isfinite(next)) return lnPressure;
        if (std::fabs(change) <= kLnPressureTolerance * std::max(1.0, std::fabs(lnPressure))) return lnPressure;
    }
    return fail("the " + kindName(kind) + " pressure did not converge at " + formatNumber(temperature) + " K");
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
    if (excess(range.min) > 0.0) return {SaturationSearch::Outcome::belowRange, 0.0};
    if (excess(range.max) < 0.0) return {SaturationSearch::Outcome::aboveRange, 0.0};
    const auto root = findRoot(excess, range.min, range.max, kTemperatureTolerance);
    // Excess changes sign over the range, so only a non-finite value stops the search.
    if (!root) return {SaturationSearch::Outcome::aboveRange, 0.0};
    return {SaturationSearch::Outcome::found, *root};
}

Failure outsideSearchRange(SaturationKind kind, double pressure, const SaturationSearch& search) {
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
