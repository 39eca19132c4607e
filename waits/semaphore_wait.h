// Waiting on a named POSIX semaphore, shared by the gateway and the host.
#pragma once

#include <semaphore.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>

#include "waits/spin_wait.h"

namespace vantorel::platform {

enum class SemaphoreWait { Signalled, TimedOut, Failed };

// Takes a pending post without blocking. sem_trywait is the poll because it
// consumes what it finds: one post answers exactly one wait. (sem_getvalue
// only looks; a wait that trusted it would leave the post in place, and the
// next wait would take the same request or reply again.) sem_trywait reads
// the count before it writes, so polling an empty semaphore leaves the
// peer's cache line shared.
inline Poll pollSemaphore(sem_t* sem) {
    while (sem_trywait(sem) != 0) {
        if (errno == EAGAIN) return Poll::Empty;
        if (errno != EINTR) return Poll::Failed;
    }
    return Poll::Taken;
}

// A wait of no time: takes a pending post, if there is one. The count is
// read first, so a look that finds nothing (the link's look for a stray
// reply before every request) is one load, and sets no errno.
inline SemaphoreWait lookAtSemaphore(sem_t* sem) {
    int count = 0;
    if (sem_getvalue(sem, &count) == 0 && count == 0) return SemaphoreWait::TimedOut;
    switch (pollSemaphore(sem)) {
        case Poll::Taken: return SemaphoreWait::Signalled;
        case Poll::Empty: return SemaphoreWait::TimedOut;
        case Poll::Failed: break;
    }
    return SemaphoreWait::Failed;
}

// A wait of timeoutMs > 0 (the waits below hand a zero time-out to
// lookAtSemaphore, which stays small where it is inlined): first() polls
// without the clock, then spin(start) polls on and the wait then blocks up
// to an absolute monotonic deadline taken before that spin, so the whole
// wait lasts timeoutMs (and the first polls' microsecond or so), one
// resumed after EINTR uses only the time left, and a change of the wall
// clock does not move it. The clock is read once for both (steady_clock is
// CLOCK_MONOTONIC on Linux), and not at all when first() takes the signal.
template <typename First, typename Spin>
SemaphoreWait waitSemaphoreAfter(sem_t* sem, std::uint32_t timeoutMs, First first, Spin spin) {
    switch (first()) {
        case Poll::Taken: return SemaphoreWait::Signalled;
        case Poll::Failed: return SemaphoreWait::Failed;
        case Poll::Empty: break;
    }
    const SpinClock::time_point start = SpinClock::now();
    switch (spin(start)) {
        case Poll::Taken: return SemaphoreWait::Signalled;
        case Poll::Failed: return SemaphoreWait::Failed;
        case Poll::Empty: break;
    }
    const auto until = std::chrono::duration_cast<std::chrono::nanoseconds>(
        (start + std::chrono::milliseconds(timeoutMs)).time_since_epoch());
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(until.count() / 1000000000LL);
    deadline.tv_nsec = static_cast<long>(until.count() % 1000000000LL);
    while (sem_clockwait(sem, CLOCK_MONOTONIC, &deadline) != 0) {
        if (errno == ETIMEDOUT) return SemaphoreWait::TimedOut;
        if (errno != EINTR) return SemaphoreWait::Failed;
    }
    return SemaphoreWait::Signalled;
}

// The wait of the gateway and the host: the spin of spin_wait.h, then blocking.
inline SemaphoreWait waitSemaphore(sem_t* sem, std::uint32_t timeoutMs) {
    if (timeoutMs == 0) return lookAtSemaphore(sem);
    const auto poll = [sem] { return pollSemaphore(sem); };
    return waitSemaphoreAfter(
        sem, timeoutMs, [&] { return spinBeforeTheClock(poll); },
        [&](SpinClock::time_point start) { return spinBeforeBlocking(poll, timeoutMs, start); });
}

// The same with a given spin, whatever the CPUs: for measuring (0: block at once).
inline SemaphoreWait waitSemaphoreSpinning(sem_t* sem, std::uint32_t timeoutMs, std::chrono::nanoseconds budget) {
    if (timeoutMs == 0) return lookAtSemaphore(sem);
    const auto poll = [sem] { return pollSemaphore(sem); };
    return waitSemaphoreAfter(
        sem, timeoutMs, [&] { return budget > std::chrono::nanoseconds::zero() ? pollBeforeClock(poll) : Poll::Empty; },
        [&](SpinClock::time_point start) { return spinForSignal(poll, spinWithin(budget, timeoutMs), start); });
}

}  // namespace vantorel::platform
