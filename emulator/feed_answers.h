// The answers about one of the unit's feeds: its properties, and the state
// it flashes to at its own temperature and pressure.
#pragma once

#include "emulator/reply.h"
#include "emulator/unit.h"
#include "emulator/vocabulary.h"
#include "model/flash.h"
#include "model/mixture.h"

namespace vantorel::emulator {

model::Result<model::FlashResult> flashFeed(const model::Mixture& mixture, const Feed& feed);

// valueShape 0 and one value, or 1 and one per compound.
Reply feedProperty(const model::Mixture& mixture, const Feed& feed, const Term& term);

}  // namespace vantorel::emulator
