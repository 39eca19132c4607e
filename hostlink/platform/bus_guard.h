// POSIX: what keeps a host that shrinks its shared objects from taking
// Scilab down. Touching a page of a shared mapping past the end of the
// object behind it raises SIGBUS; a host may truncate its block or a
// semaphore's file at any time, also while the gateway reads.
//
// A SIGBUS handler is installed when the first object is watched (at
// attach) and stays. It takes only faults inside what is watched and hands
// every other signal to the handler that was installed before it (Scilab's,
// the JVM's, a sanitizer's, or the default action).
//
// - The block: each copy into or out of it runs guarded; a fault inside the
//   block while it runs returns through siglongjmp to the copy, which then
//   fails. Nothing but the copy (memcpy, memccpy) is jumped over. sigsetjmp
//   does not save the signal mask and the handler runs with SA_NODEFER and
//   an empty mask, so leaving it restores nothing: no system call is made
//   until a fault.
// - A semaphore: glibc's operations run on its page; the blocking wait
//   keeps a cleanup handler there that a jump would run into the same
//   fault. So a fault on a watched semaphore's page replaces the page by a
//   private one holding a semaphore that never blocks, marks it broken,
//   and lets the operation finish there; the platform then fails it.
#pragma once

#include <cstddef>

#include "protocol/block_io.h"

namespace vantorel::platform::bus_guard {

void watchBlock(const void* base, std::size_t size);
void forgetBlock(const void* base);
void watchSemaphore(const void* semaphore);
void forgetSemaphore(const void* semaphore);

// Whether a fault has replaced the page of this semaphore, or of any
// watched one.
bool broken(const void* semaphore);
bool anyBroken();

// Guarded copies for the block: the access the POSIX platform hands out.
BlockAccess& access();

}  // namespace vantorel::platform::bus_guard
