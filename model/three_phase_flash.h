// The flashes of a unit that names a second liquid: every pair of
// kFlashPairs over a vapour and two liquids. The TP flash is
// flashTPWithTwoLiquids (liquid_liquid.h); the others search along their
// free variable (temperature, or ln P for the T-vapour fraction flash) for
// the TP flash over three phases that has the enthalpy or vapour fraction
// given.
//
// Where that quantity jumps along the free variable, the answer lies on the
// jump: a binary at a fixed pressure has its vapour and two liquids at one
// temperature only (the heteroazeotrope), across which the enthalpy and the
// vapour fraction span an interval; a pure compound boils at one
// temperature. There the phases met on either side of the jump coexist, and
// their amounts follow from the material balance and the enthalpy or vapour
// fraction given.
//
// A vapour-fraction flash whose one-liquid answer has a stable liquid
// returns that answer (with its incipient phase at a bubble or dew point);
// the search is made only where the liquid splits. So the bubble and dew
// points of a heterogeneous liquid are the vapour-fraction flashes at 0
// and 1.
#pragma once

#include <span>

#include "model/flash.h"
#include "model/mixture.h"
#include "model/result.h"

namespace vantorel::model {

Result<FlashResult> flashPHWithTwoLiquids(const Mixture& mixture, double pressure, double molarEnthalpy,
                                          std::span<const double> feed);
Result<FlashResult> flashTVFWithTwoLiquids(const Mixture& mixture, double temperature, double vapourFraction,
                                           std::span<const double> feed);
Result<FlashResult> flashPVFWithTwoLiquids(const Mixture& mixture, double pressure, double vapourFraction,
                                           std::span<const double> feed);

// The flash for a pair of conditions over a vapour and two liquids, in
// either order: the dispatcher of a unit with a second liquid.
Result<FlashResult> flashWithTwoLiquids(const Mixture& mixture, FlashCondition first, FlashCondition second,
                                        std::span<const double> feed);

}  // namespace vantorel::model
