// A flashed state as the script sees it: the phases reported, the
// equilibrium reply of getFeedEquilibrium and getEquilibrium, and the
// properties getEquilibriumProperty answers.
#pragma once

#include <vector>

#include "emulator/reply.h"
#include "emulator/unit.h"
#include "emulator/vocabulary.h"
#include "model/flash.h"
#include "model/mixture.h"

namespace vantorel::emulator {

struct ReportedPhase {
    model::Phase phase;
    double amount;                   // moles of the phase per mole of the whole
    const model::FlashPhase* state;  // into the flash result
    bool secondLiquid = false;       // the flash's second liquid (the unit's liquid2Phase)
};

// Vapour first, then liquid, then a second liquid: the phases the flash found, so a bubble or dew
// point (a vapour-fraction flash at exactly 0 or 1) reports the feed's phase
// and the incipient one, of zero amount, whose composition the script needs.
std::vector<ReportedPhase> reportedPhases(const model::FlashResult& flash);

// phaseCount, the phases' positions in unit.phases, their amounts, the
// compositions compound by compound (each compound in every phase), then
// temperature and pressure.
// For the two codes whose reply it is.
template <RequestCode Code>
Reply equilibriumReply(const Unit& unit, const model::FlashResult& flash);

// One value of an equilibriumProperty quantity.
model::Result<double> equilibriumProperty(const model::Mixture& mixture, const model::FlashResult& flash,
                                          Quantity quantity);

}  // namespace vantorel::emulator
