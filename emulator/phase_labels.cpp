#include "emulator/phase_labels.h"

#include <algorithm>

namespace vantorel::emulator {
namespace {

constexpr model::Phase kModelPhases[] = {model::Phase::vapour, model::Phase::liquid};

bool declared(const Unit& unit, std::string_view label) {
    return std::find(unit.phases.begin(), unit.phases.end(), label) != unit.phases.end();
}

std::string listOf(const std::vector<std::string>& labels) {
    std::string list;
    for (const std::string& label : labels) list += (list.empty() ? "" : ", ") + label;
    return list.empty() ? "none" : list;
}

}  // namespace

const std::string& labelOf(const Unit& unit, model::Phase phase) {
    return phase == model::Phase::vapour ? unit.vaporPhase : unit.liquidPhase;
}

model::Result<std::int32_t> positionOf(const Unit& unit, model::Phase phase) {
    const std::string& label = labelOf(unit, phase);
    const auto found = std::find(unit.phases.begin(), unit.phases.end(), label);
    if (found == unit.phases.end())
        return model::fail("the " + std::string(model::phaseName(phase)) + " phase \"" + label +
                           "\" is not among the phases the script declared: " + listOf(unit.phases));
    return static_cast<std::int32_t>(found - unit.phases.begin()) + 1;
}

model::Result<std::int32_t> positionOfSecondLiquid(const Unit& unit) {
    const auto found = std::find(unit.phases.begin(), unit.phases.end(), unit.liquid2Phase);
    if (unit.liquid2Phase.empty() || found == unit.phases.end())
        return model::fail("the second liquid \"" + unit.liquid2Phase +
                           "\" is not among the phases the script declared: " + listOf(unit.phases));
    return static_cast<std::int32_t>(found - unit.phases.begin()) + 1;
}

model::Result<model::Phase> phaseOfLabel(const Unit& unit, std::string_view label, std::string_view function) {
    std::vector<std::string> answered;
    for (model::Phase phase : kModelPhases) {
        const std::string& modelLabel = labelOf(unit, phase);
        if (!declared(unit, modelLabel)) continue;
        if (modelLabel == label) return phase;
        answered.push_back(modelLabel);
    }
    // A second liquid is a liquid to the model.
    if (!unit.liquid2Phase.empty() && declared(unit, unit.liquid2Phase)) {
        if (unit.liquid2Phase == label) return model::Phase::liquid;
        answered.push_back(unit.liquid2Phase);
    }
    return model::fail("unknown phase \"" + std::string(label) + "\" for " + std::string(function) +
                       "; known: " + listOf(answered));
}

}  // namespace vantorel::emulator
