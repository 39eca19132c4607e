// The script's compound count, seen from its requests. vantorelInit sends
// nothing, so the unit operation cannot know the count a script declared;
// but every request that carries a composition holds as many values as that
// count, and the names behind the composition only fall into place at the
// right one. Read at the unit's count, a script that declared another count
// gives names that are bytes of numbers ("sure" from "pressure"); read at
// its own, the same request gives names the unit operation knows.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "emulator/unit.h"
#include "hostend/request_decoder.h"

namespace vantorel::emulator {

// The most compounds a script is searched for.
inline constexpr std::size_t kMostCompoundsSearched = 1000;

// The count the script declared, when a request decoded at the unit's count
// holds names it does not know and at exactly that other count holds only
// names it knows; nullopt otherwise (also for requests with no composition).
// block is the whole block, still holding the request.
std::optional<std::size_t> scriptCompoundCount(std::span<const std::byte> block, const hostend::DecodedRequest& decoded,
                                               const Unit& unit);

// "the script declared 3 compounds (vantorelInit) but the unit operation
// has 2: benzene, toluene; ..."
std::string compoundCountText(std::size_t scriptCount, const Unit& unit);

}  // namespace vantorel::emulator
