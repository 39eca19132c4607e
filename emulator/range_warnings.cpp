#include "emulator/range_warnings.h"

#include <algorithm>
#include <string_view>

#include "emulator/equilibrium_state.h"
#include "model/model_choice.h"
#include "model/text.h"

namespace vantorel::emulator {
namespace {

struct CorrelationFacts {
    Correlation correlation;
    const char* name;
    model::TemperatureRange (*range)(const model::Compound&);
    bool endsAtCriticalPoint;  // a liquid's: its upper end is the critical temperature
};

constexpr CorrelationFacts kCorrelations[] = {
    {Correlation::vapourPressure, "vapour pressure", [](const model::Compound& c) { return c.vapourPressure.range; },
     true},
    {Correlation::heatOfVaporisation, "heat of vaporisation",
     [](const model::Compound& c) { return c.heatOfVaporisation.range; }, true},
    {Correlation::liquidDensity, "liquid density", [](const model::Compound& c) { return c.liquidDensity.range; },
     true},
    {Correlation::idealGasHeatCapacity, "ideal-gas heat capacity",
     [](const model::Compound& c) { return c.idealGasHeatCapacity.range; }, false},
};

const CorrelationFacts& factsOf(Correlation correlation) {
    return kCorrelations[static_cast<std::size_t>(correlation)];
}

// The ideal model's liquid is Raoult's: vapour pressure, heat of
// vaporisation and liquid density of each compound; the activity models keep
// that liquid and multiply its fugacities by activity coefficients. A cubic
// equation of state takes both its phases from the equation and uses none of
// them. The model table says which a model is.
bool liquidFromCorrelations(const model::Mixture& mixture) {
    const model::ModelEntry* entry = model::findModel(mixture.model().name());
    return entry == nullptr || entry->liquidFromCorrelations;
}

std::string kelvin(double value) { return model::formatNumber(value) + " K"; }

}  // namespace

void RangeWarnings::note(const model::Compound& compound, Correlation correlation, double temperature) {
    const CorrelationFacts& facts = factsOf(correlation);
    const model::TemperatureRange range = facts.range(compound);
    if (!(temperature < range.min || temperature > range.max)) return;
    const auto seen = [&](const RangeWarning& w) { return w.compound == compound.name && w.correlation == facts.name; };
    if (std::any_of(warnings_.begin(), warnings_.end(), seen)) return;
    std::string where = facts.endsAtCriticalPoint && temperature > range.max
                            ? "above its critical temperature (" + kelvin(range.max) + ")"
                            : "outside its data (" + kelvin(range.min) + " to " + kelvin(range.max) + ")";
    warnings_.push_back({compound.name, facts.name, temperature,
                         compound.name + ": " + facts.name + " used at " + kelvin(temperature) + ", " + where +
                             "; the answer is extrapolated"});
}

void RangeWarnings::pureProperty(const model::Compound& compound, Quantity quantity, double temperature) {
    switch (quantity) {
    case Quantity::vaporPressure: return note(compound, Correlation::vapourPressure, temperature);
    case Quantity::heatOfVaporization: return note(compound, Correlation::heatOfVaporisation, temperature);
    case Quantity::idealGasHeatCapacity:
    case Quantity::idealGasEnthalpy: return note(compound, Correlation::idealGasHeatCapacity, temperature);
    default: return;
    }
}

void RangeWarnings::boilingTemperature(const model::Compound& compound, double temperature) {
    note(compound, Correlation::vapourPressure, temperature);
}

void RangeWarnings::phase(const model::Mixture& mixture, model::Phase phase, double temperature,
                          std::span<const double> x) {
    const std::vector<model::Compound>& compounds = mixture.compounds();
    for (std::size_t i = 0; i < compounds.size() && i < x.size(); ++i) {
        if (!(x[i] > 0.0)) continue;
        note(compounds[i], Correlation::idealGasHeatCapacity, temperature);
        if (phase != model::Phase::liquid || !liquidFromCorrelations(mixture)) continue;
        for (const Correlation c : {Correlation::vapourPressure, Correlation::heatOfVaporisation,
                                    Correlation::liquidDensity})
            note(compounds[i], c, temperature);
    }
}

void RangeWarnings::flash(const model::Mixture& mixture, const model::FlashResult& flash) {
    for (const ReportedPhase& p : reportedPhases(flash)) phase(mixture, p.phase, flash.temperature, p.state->composition);
}

}  // namespace vantorel::emulator
