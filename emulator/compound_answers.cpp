#include "emulator/compound_answers.h"

#include <cmath>
#include <limits>

#include "model/formation_reference.h"
#include "model/pure_compound.h"
#include "model/state_checks.h"
#include "model/text.h"

namespace vantorel::emulator {
namespace {

constexpr std::int32_t kNumbers = 0;
constexpr std::int32_t kTexts = 1;

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

double constantOf(const model::Compound& compound, Quantity quantity) {
    switch (quantity) {
    case Quantity::molecularWeight: return compound.molecularWeight * kRelativeMolarMassPerKilogramPerMole;
    case Quantity::criticalTemperature: return compound.criticalTemperature;
    case Quantity::criticalPressure: return compound.criticalPressure;
    case Quantity::acentricFactor: return compound.acentricFactor;
    // A compound that sublimes has none; NaN keeps the row of values whole.
    case Quantity::normalBoilingPoint: return compound.normalBoilingPoint.value_or(kNoValue);
    // A compound of the user's own may have none: NaN as above.
    case Quantity::idealGasEnthalpyOfFormationAt25C: return compound.enthalpyOfFormation.value_or(kNoValue);
    case Quantity::idealGasGibbsFreeEnergyOfFormationAt25C: return compound.gibbsEnergyOfFormation.value_or(kNoValue);
    default: return kNoValue;
    }
}

// elements: the unit's enthalpies are referred to the elements, and so is this one.
double atTemperature(const model::Compound& compound, double temperature, Quantity quantity, bool elements) {
    switch (quantity) {
    case Quantity::vaporPressure: return model::vapourPressure(compound, temperature);
    case Quantity::idealGasHeatCapacity: return model::idealGasHeatCapacity(compound, temperature);
    case Quantity::idealGasEnthalpy:
        return model::idealGasEnthalpy(compound, temperature) + (elements ? *compound.enthalpyOfFormation : 0.0);
    case Quantity::heatOfVaporization: return model::heatOfVaporisation(compound, temperature);
    default: return kNoValue;
    }
}

}  // namespace

Reply compoundConstant(const model::Mixture& mixture, const Term& term) {
    if (term.shapeIn(Context::compoundConstant) == Shape::perCompoundText) {
        std::vector<std::string> texts;
        for (const model::Compound& compound : mixture.compounds())
            texts.push_back(term.quantity == Quantity::casRegistryNumber ? compound.cas : compound.formula);
        return replyOf<RequestCode::GetCompoundConstant>(kTexts, std::move(texts));
    }
    std::vector<double> values;
    for (const model::Compound& compound : mixture.compounds()) values.push_back(constantOf(compound, term.quantity));
    return replyOf<RequestCode::GetCompoundConstant>(kNumbers, std::move(values));
}

Reply temperatureDependent(const model::Mixture& mixture, double temperature, const Term& term) {
    if (auto problem = model::checkTemperature(temperature)) return failure(problem->message);
    const bool elements = model::includesEnthalpiesOfFormation(mixture);
    std::vector<double> values;
    for (const model::Compound& compound : mixture.compounds()) {
        const double value = atTemperature(compound, temperature, term.quantity, elements);
        if (!std::isfinite(value))
            return failure("the " + std::string(term.name) + " of " + compound.name + " at " +
                           model::formatNumber(temperature) + " K is beyond the range of numbers");
        values.push_back(value);
    }
    return replyOf<RequestCode::GetTDependentProperty>(std::move(values));
}

Reply pressureDependent(const model::Mixture& mixture, double pressure, const Term& term) {
    if (auto problem = model::checkPressure(pressure)) return failure(problem->message);
    std::vector<double> values;
    for (const model::Compound& compound : mixture.compounds()) {
        const model::Result<double> temperature = model::boilingTemperature(compound, pressure);
        if (!temperature)
            return failure("the " + std::string(term.name) + " of " + compound.name + ": " + temperature.error());
        values.push_back(*temperature);
    }
    return replyOf<RequestCode::GetPDependentProperty>(std::move(values));
}

}  // namespace vantorel::emulator
