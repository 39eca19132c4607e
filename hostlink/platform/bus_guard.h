// POSIX: what keeps a host that shrinks its shared objects from taking
// Scilab down. Touching a page of a shared mapping past the end of the
// object behind it raises SIGBUS; a host may truncate its block or a
// semaphore's file at any time, also while the gateway reads.
//
// The guard is a library of its own (libvantorel_guard.so) that is never
// unloaded (linked -z nodelete): a handler installed after ours may keep
// our handler's address and call it long after the gateway is gone, so
// the code it calls stays mapped. Its handler is installed when the first
// object is watched and taken away again when the last is forgotten, if it
// is still the process's SIGBUS handler; if another was installed above
// it, it stays, watching nothing, and passes every signal on. A gateway
// loaded again watches through the same guard: it never sits on itself.
// It takes only faults inside what is watched and hands every other signal
// to the handler that was installed before it (Scilab's, the JVM's, a
// sanitizer's, or the default action).
//
// - The block: every access to it is one of two small routines of the
//   gateway's (guarded_access.h: a copy, a scan for a NUL), whose
//   addresses the gateway hands over with the block. A fault inside a
//   watched block at one of their instructions makes that access return
//   false: the handler moves the interrupted instruction to the routines'
//   failure exit and returns, and the kernel's return from the handler
//   restores the signal mask the access ran with (a handler above ours may
//   have blocked SIGBUS before it passed the fault on). Nothing is set up
//   before an access and nothing is jumped over: the normal path costs a
//   plain copy, makes no system call and does not leave the gateway's own
//   code.
// - A semaphore: glibc's operations run on its page; the blocking wait
//   keeps a cleanup handler there that a jump would run into the same
//   fault. So a fault on a watched semaphore's page replaces the page by a
//   private one holding a semaphore that never blocks, marks it broken,
//   and lets the operation finish there; the platform then fails it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#define VANTOREL_GUARD_API __attribute__((visibility("default")))

namespace vantorel::platform::bus_guard {

// Where a gateway's accesses to a block lie (guarded_access.h): a fault at
// an instruction in [begin, end) resumes at failed.
struct Accesses {
    std::uintptr_t begin = 0, end = 0, failed = 0;
};

VANTOREL_GUARD_API void watchBlock(const void* base, std::size_t size, const Accesses& accesses);
VANTOREL_GUARD_API void forgetBlock(const void* base);
VANTOREL_GUARD_API void watchSemaphore(const void* semaphore);
VANTOREL_GUARD_API void forgetSemaphore(const void* semaphore);

// Whether a fault has replaced the page of this semaphore, or of any
// watched one. The flag is set once any has been: a caller looks at it
// first, where the look costs a load.
VANTOREL_GUARD_API bool broken(const void* semaphore);
VANTOREL_GUARD_API bool anyBroken();
VANTOREL_GUARD_API const std::atomic<bool>& anyBrokenFlag();

// Whether the guard's handler is installed now (for tests).
VANTOREL_GUARD_API bool installed();

}  // namespace vantorel::platform::bus_guard
