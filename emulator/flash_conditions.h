// The equilibrium state at the two conditions a script names: the script's
// flash-variable names mapped to the model's flash variables, and the
// model's one flash dispatcher.
#pragma once

#include <span>
#include <string_view>

#include "model/flash.h"
#include "model/mixture.h"
#include "model/result.h"

namespace vantorel::emulator {

// A condition as the script gives it.
struct NamedCondition {
    std::string_view name;  // a flashVariable name of the vocabulary
    double value;           // in its unit
};

// Below this much of one phase a split is the other phase alone: what is
// left is the solver's rounding (1e-14 of vapour at a bubble point), which
// a script would otherwise be given as a phase and a summary would show.
inline constexpr double kSettledVapourFraction = 1e-10;

// The flash with a vapour fraction within kSettledVapourFraction of 0 or 1
// set to that bound.
model::FlashResult settled(model::FlashResult flash);

// Flashes the composition at the pair, in either order (settled). Refuses an unknown
// or repeated name and an unsolved pair, saying which pairs are solved; a
// flash that fails gives the model's text.
// With twoLiquids (the unit names a second liquid) every flash looks for
// a vapour and two liquids.
model::Result<model::FlashResult> flashAt(const model::Mixture& mixture, std::span<const double> composition,
                                          NamedCondition first, NamedCondition second, std::string_view function,
                                          bool twoLiquids = false);

}  // namespace vantorel::emulator
