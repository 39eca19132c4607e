#include "emulator/phase_answers.h"

#include <cmath>

#include "model/property_model.h"
#include "model/state_checks.h"
#include "model/text.h"

namespace vantorel::emulator {
namespace {

double scalarOf(const model::PhaseProperties& p, Quantity quantity) {
    switch (quantity) {
    case Quantity::enthalpy: return p.molarEnthalpy;
    case Quantity::entropy: return p.molarEntropy;
    case Quantity::heatCapacityCp: return p.molarHeatCapacity;
    case Quantity::density: return p.molarDensity;
    case Quantity::volume: return p.molarVolume;
    case Quantity::molecularWeight: return p.molecularWeight * kRelativeMolarMassPerKilogramPerMole;
    default: return std::nan("");
    }
}

}  // namespace

Reply singlePhaseProperty(const model::Mixture& mixture, model::Phase phase, double temperature, double pressure,
                          std::span<const double> moleFractions, const Term& term) {
    const auto properties = mixture.properties(phase, temperature, pressure, moleFractions);
    if (!properties) return failure(properties.error());
    switch (term.quantity) {
    case Quantity::fugacityCoefficient: return perCompoundReply<RequestCode::GetSinglePhaseProperty>(properties->fugacityCoefficients);
    case Quantity::fugacity: return perCompoundReply<RequestCode::GetSinglePhaseProperty>(properties->fugacities);
    default: return scalarReply<RequestCode::GetSinglePhaseProperty>(scalarOf(*properties, term.quantity));
    }
}

Reply twoPhaseProperty(const model::Mixture& mixture, model::Phase first, model::Phase second, double temperature,
                       double pressure, std::span<const double> moleFractions1, std::span<const double> moleFractions2,
                       const Term& term) {
    if (auto problem = model::checkTemperature(temperature)) return failure(problem->message);
    if (auto problem = model::checkPressure(pressure)) return failure(problem->message);
    // Each composition is checked here, so that the text says which.
    const std::pair<const char*, std::span<const double>> compositions[] = {{"the first phase's", moleFractions1},
                                                                            {"the second phase's", moleFractions2}};
    for (const auto& [whose, x] : compositions)
        if (auto checked = model::checkComposition(x, mixture.size()); !checked)
            return failure(std::string(whose) + " composition: " + checked.error());
    const auto lnRatios = mixture.lnPhaseRatios(first, second, temperature, pressure, moleFractions1, moleFractions2);
    if (!lnRatios) return failure(lnRatios.error());
    std::vector<double> values;
    for (std::size_t i = 0; i < mixture.size(); ++i) {
        const double lnK = (*lnRatios)[i];
        const double value = term.quantity == Quantity::logKvalue ? lnK : std::exp(lnK);
        if (!std::isfinite(value))
            return failure("the " + std::string(term.name) + " of " + mixture.compounds()[i].name + " at " +
                           model::formatNumber(temperature) + " K and " + model::formatNumber(pressure) +
                           " Pa is beyond the range of numbers");
        values.push_back(value);
    }
    return perCompoundReply<RequestCode::GetTwoPhaseProperty>(std::move(values));
}

}  // namespace vantorel::emulator
