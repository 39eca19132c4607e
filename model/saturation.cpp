#include "model/saturation.h"

#include <cmath>
#include <string>
#include <vector>

#include "model/phase_split.h"
#include "model/pure_compound.h"
#include "model/root_finding.h"
#include "model/state_checks.h"
#include "model/text.h"

namespace vantorel::model {

namespace {

constexpr double kTemperatureTolerance = 1e-9;  // K

std::string kindName(SaturationKind kind) {
    return kind == SaturationKind::bubble ? "bubble" : "dew";
}

std::vector<double> lnVapourPressures(std::span<const Compound> compounds, double temperature) {
    std::vector<double> values;
    values.reserve(compounds.size());
    for (const Compound& compound : compounds) {
        values.push_back(lnVapourPressure(compound, temperature));
    }
    return values;
}

Result<double> saturationPressure(const IdealMixture& mixture, SaturationKind kind,
                                  double temperature, std::span<const double> moleFractions) {
    if (auto problem = checkTemperature(temperature)) return *problem;
    const auto z = checkComposition(moleFractions, mixture.size());
    if (!z) return z.failure();
    const double pressure =
        std::exp(lnSaturationPressure(mixture.compounds(), kind, temperature, *z));
    if (!(pressure > 0.0) || !std::isfinite(pressure)) {
        return fail("the " + kindName(kind) + " pressure at " + formatNumber(temperature) +
                    " K is beyond the range of numbers");
    }
    return pressure;
}

Result<double> saturationTemperature(const IdealMixture& mixture, SaturationKind kind,
                                     double pressure, std::span<const double> moleFractions) {
    if (auto problem = checkPressure(pressure)) return *problem;
    const auto z = checkComposition(moleFractions, mixture.size());
    if (!z) return z.failure();
    const SaturationSearch search =
        findSaturationTemperature(mixture.compounds(), kind, pressure, *z);
    if (search.outcome != SaturationSearch::Outcome::found) {
        return outsideSearchRange(kind, pressure, search);
    }
    return search.temperature;
}

}  // namespace

double lnSaturationPressure(std::span<const Compound> compounds, SaturationKind kind,
                            double temperature, std::span<const double> z) {
    std::vector<double> lnPsat = lnVapourPressures(compounds, temperature);
    if (kind == SaturationKind::bubble) return lnWeightedSum(z, lnPsat);  // ln sum z Psat
    for (double& v : lnPsat) v = -v;
    return -lnWeightedSum(z, lnPsat);  // -ln sum z / Psat
}

SaturationSearch findSaturationTemperature(std::span<const Compound> compounds, SaturationKind kind,
                                           double pressure, std::span<const double> z) {
    // Both saturation pressures rise with temperature; the point is where
    // they reach the given pressure.
    const double lnPressure = std::log(pressure);
    const auto excess = [&](double t) {
        return lnSaturationPressure(compounds, kind, t, z) - lnPressure;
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

Result<double> bubblePressure(const IdealMixture& mixture, double temperature,
                              std::span<const double> moleFractions) {
    return saturationPressure(mixture, SaturationKind::bubble, temperature, moleFractions);
}

Result<double> dewPressure(const IdealMixture& mixture, double temperature,
                           std::span<const double> moleFractions) {
    return saturationPressure(mixture, SaturationKind::dew, temperature, moleFractions);
}

Result<double> bubbleTemperature(const IdealMixture& mixture, double pressure,
                                 std::span<const double> moleFractions) {
    return saturationTemperature(mixture, SaturationKind::bubble, pressure, moleFractions);
}

Result<double> dewTemperature(const IdealMixture& mixture, double pressure,
                              std::span<const double> moleFractions) {
    return saturationTemperature(mixture, SaturationKind::dew, pressure, moleFractions);
}

}  // namespace vantorel::model
