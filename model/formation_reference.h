// Enthalpies referred to the elements rather than to each compound's ideal
// gas at 298.15 K: every phase's molar enthalpy gains sum_i x_i dHf_i, the
// ideal-gas enthalpies of formation at 298.15 K, so that the enthalpy
// balance of a reacting unit closes. Entropies, heat capacities and
// fugacities are unchanged (a constant per compound drops out of every
// equilibrium and of every balance without reaction).
#pragma once

#include "model/mixture.h"
#include "model/result.h"

namespace vantorel::model {

// The same mixture with its enthalpies referred to the elements; fails,
// naming them, when a compound has no enthalpy of formation.
Result<Mixture> referredToElements(const Mixture& mixture);

// Whether a mixture's enthalpies include the enthalpies of formation.
bool includesEnthalpiesOfFormation(const Mixture& mixture);

}  // namespace vantorel::model
