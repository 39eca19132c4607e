// The answers about one of the unit's feeds: its properties, and the state
// it flashes to at its own temperature and pressure.
#pragma once

#include "emulator/reply.h"
#include "emulator/unit.h"
#include "emulator/vocabulary.h"
#include "model/flash.h"
#include "model/mixture.h"

namespace vantorel::emulator {

// twoLiquids: the unit names a second liquid, and the flash looks for it.
model::Result<model::FlashResult> flashFeed(const model::Mixture& mixture, const Feed& feed, bool twoLiquids = false);

// valueShape 0 and one value, or 1 and one per compound.
Reply feedProperty(const model::Mixture& mixture, const Feed& feed, const Term& term, bool twoLiquids = false);

}  // namespace vantorel::emulator
