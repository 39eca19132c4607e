// The answers about the unit's pure compounds: constants (numbers or texts),
// and temperature- and pressure-dependent properties, one value per compound.
#pragma once

#include "emulator/reply.h"
#include "emulator/vocabulary.h"
#include "model/mixture.h"

namespace vantorel::emulator {

// textFlag 0 and a number per compound, or textFlag 1 and a text per compound.
Reply compoundConstant(const model::Mixture& mixture, const Term& term);

// A number per compound at the temperature [K] or the pressure [Pa].
Reply temperatureDependent(const model::Mixture& mixture, double temperature, const Term& term);
Reply pressureDependent(const model::Mixture& mixture, double pressure, const Term& term);

}  // namespace vantorel::emulator
