// Waiting on a named POSIX semaphore, shared by the gateway and the host.
#pragma once

#include <semaphore.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace vantorel::platform {

enum class SemaphoreWait { Signalled, TimedOut, Failed };

// A zero time-out only takes a pending post. Otherwise the wait runs to an
// absolute monotonic deadline, so that one resumed after EINTR uses only the
// time left and a change of the wall clock does not move it.
inline SemaphoreWait waitSemaphore(sem_t* sem, std::uint32_t timeoutMs) {
    if (timeoutMs == 0) {
        while (sem_trywait(sem) != 0) {
            if (errno == EAGAIN) return SemaphoreWait::TimedOut;
            if (errno != EINTR) return SemaphoreWait::Failed;
        }
        return SemaphoreWait::Signalled;
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const long long ns = deadline.tv_nsec + static_cast<long long>(timeoutMs % 1000) * 1000000LL;
    deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000 + ns / 1000000000LL);
    deadline.tv_nsec = static_cast<long>(ns % 1000000000LL);
    while (sem_clockwait(sem, CLOCK_MONOTONIC, &deadline) != 0) {
        if (errno == ETIMEDOUT) return SemaphoreWait::TimedOut;
        if (errno != EINTR) return SemaphoreWait::Failed;
    }
    return SemaphoreWait::Signalled;
}

}  // namespace vantorel::platform
