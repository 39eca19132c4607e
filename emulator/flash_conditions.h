// The equilibrium state at the two conditions a script names: which pairs
// the model solves, and the flash that solves each.
#pragma once

#include <span>
#include <string_view>

#include "model/flash.h"
#include "model/ideal_mixture.h"
#include "model/result.h"

namespace vantorel::emulator {

struct FlashCondition {
    std::string_view name;  // a flashVariable name of the vocabulary
    double value;           // in its unit
};

// Flashes the composition at the pair, in either order. Refuses an unknown
// or repeated name and an unsolved pair, saying which pairs are solved; a
// flash that fails gives the model's text.
model::Result<model::FlashResult> flashAt(const model::IdealMixture& mixture, std::span<const double> composition,
                                          FlashCondition first, FlashCondition second, std::string_view function);

}  // namespace vantorel::emulator
