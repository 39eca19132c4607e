// Between the unit's phase labels (the script's) and the model's two phases.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "emulator/unit.h"
#include "model/property_model.h"
#include "model/result.h"

namespace vantorel::emulator {

const std::string& labelOf(const Unit& unit, model::Phase phase);

// The phase's 1-based position in unit.phases; a failure naming the label
// when the script did not declare it.
model::Result<std::int32_t> positionOf(const Unit& unit, model::Phase phase);

// The 1-based position of the unit's second liquid (liquid2Phase).
model::Result<std::int32_t> positionOfSecondLiquid(const Unit& unit);

// The model's phase for a label the script declared and the model answers
// for; else a failure naming the label and listing those it answers for.
model::Result<model::Phase> phaseOfLabel(const Unit& unit, std::string_view label, std::string_view function);

}  // namespace vantorel::emulator
