#include "model/state_checks.h"

#include <cmath>
#include <string>

#include "model/text.h"

namespace vantorel::model {

std::optional<Failure> checkTemperature(double temperature) {
    if (temperature > 0.0 && std::isfinite(temperature)) return std::nullopt;
    return fail("the temperature must be a positive number of kelvin, not " +
                formatNumber(temperature));
}

std::optional<Failure> checkPressure(double pressure) {
    if (pressure > 0.0 && std::isfinite(pressure)) return std::nullopt;
    return fail("the pressure must be a positive number of pascals, not " + formatNumber(pressure));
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
