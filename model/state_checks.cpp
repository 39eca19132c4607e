#include "model/state_checks.h"

#include <cmath>
#include <string>

#include "model/text.h"

namespace vantorel::model {

namespace {

std::optional<Failure> outsideLimits(const char* quantity, double value, StateRange limits, const char* unit) {
    if (value >= limits.lowest && value <= limits.highest) return std::nullopt;
    return fail("the " + std::string(quantity) + " " + formatNumber(value) + " " + unit +
                " is outside the model's physical range, " + formatNumber(limits.lowest) + " to " +
                formatNumber(limits.highest) + " " + unit);
}

}  // namespace

std::optional<Failure> checkTemperature(double temperature) {
    if (!(temperature > 0.0 && std::isfinite(temperature))) {
        return fail("the temperature must be a positive number of kelvin, not " + formatNumber(temperature));
    }
    return outsideLimits("temperature", temperature, kTemperatureLimits, "K");
}

std::optional<Failure> checkPressure(double pressure) {
    if (!(pressure > 0.0 && std::isfinite(pressure))) {
        return fail("the pressure must be a positive number of pascals, not " + formatNumber(pressure));
    }
    return outsideLimits("pressure", pressure, kPressureLimits, "Pa");
}

Result<std::vector<double>> checkComposition(std::span<const double> moleFractions,
                                             std::size_t compoundCount) {
    if (compoundCount == 0) return fail("the mixture has no compounds");
    if (moleFractions.size() != compoundCount) {
        return fail("the composition has " + std::to_string(moleFractions.size()) +
                    " mole fractions for " + std::to_string(compoundCount) + " compounds");
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < moleFractions.size(); ++i) {
        const double x = moleFractions[i];
        if (!std::isfinite(x) || x < 0.0) {
            return fail("mole fraction " + std::to_string(i + 1) +
                        " must be a number from 0 to 1, not " + formatNumber(x));
        }
        sum += x;
    }
    if (std::fabs(sum - 1.0) > kMoleFractionSumTolerance) {
        return fail("the mole fractions sum to " + formatNumber(sum) + ", not 1");
    }
    std::vector<double> normalised(moleFractions.begin(), moleFractions.end());
    for (double& x : normalised) x /= sum;
    return normalised;
}

}  // namespace vantorel::model
