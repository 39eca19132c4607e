// POSIX: the gateway's two accesses to the shared block, a copy and a scan
// for a NUL, written out so that the SIGBUS guard knows them by address
// (bus_guard.h): a fault on a watched block at one of their instructions
// makes the access return false. They live in the gateway itself, so that
// an access does not leave its code; the guard is told where they are with
// each block it watches.
#pragma once

#include <cstddef>

#include "hostlink/platform/bus_guard.h"

namespace vantorel::platform::guarded {

// Copies count bytes; false when the block faulted.
bool copy(void* to, const void* from, std::size_t count);
// found: the offset of the first NUL among count bytes, or count; false
// when the block faulted. Nothing is copied.
bool findNul(const void* from, std::size_t count, std::size_t& found);

// Where the two lie, for the guard.
bus_guard::Accesses accesses();

}  // namespace vantorel::platform::guarded
