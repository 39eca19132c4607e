// The answers about mixtures in one phase, and in two phases together, at a
// temperature, pressure and composition the script gives.
#pragma once

#include <span>

#include "emulator/reply.h"
#include "emulator/vocabulary.h"
#include "model/mixture.h"

namespace vantorel::emulator {

// valueShape 0 and one value, or 1 and one per compound.
Reply singlePhaseProperty(const model::Mixture& mixture, model::Phase phase, double temperature, double pressure,
                          std::span<const double> moleFractions, const Term& term);

// valueShape 1 and one value per compound: the first phase over the second.
Reply twoPhaseProperty(const model::Mixture& mixture, model::Phase first, model::Phase second, double temperature,
                       double pressure, std::span<const double> moleFractions1, std::span<const double> moleFractions2,
                       const Term& term);

}  // namespace vantorel::emulator
