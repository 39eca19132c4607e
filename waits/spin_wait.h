// The brief spin both sides run before they block on an event: a fast peer's
// signal is then taken within a cache-line transfer instead of a kernel
// wake-up on each side. Shared by the POSIX semaphore wait and the Win32
// event wait; what "taking a signal" is belongs to the caller's poll.
//
// The spin is bounded, pauses the processor between polls and backs off, and
// is skipped when the process may run on one CPU only: its peer is then most
// likely held to that CPU too and cannot answer while we spin, so every
// spin would be lost time and a delay for the peer.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vantorel::platform {

// How long a wait polls before it blocks (spin_budget.cpp): a build option
// of the waits library, so that a program without the spin links another
// budget and nothing else.
extern const std::chrono::microseconds kSpinBudget;

// Polls come one pause apart while a fast answer is still likely, then
// spread out to this many pauses apart: a long spin then neither hammers
// the cache line the peer writes nor delays a late signal by more than a
// fraction of a microsecond.
inline constexpr std::chrono::microseconds kEagerPolling{4};
inline constexpr unsigned kMaxPausesBetweenPolls = 16;
// The clock is read after every few polls only: in a virtual machine one
// read costs about as much as a poll and its pause. The spin then runs
// past its budget by at most this many polls.
inline constexpr unsigned kPollsPerClockRead = 8;

// One poll of the event: a signal taken (and so consumed), none yet, or the
// event cannot be waited on.
enum class Poll { Taken, Empty, Failed };

inline void pauseProcessor() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}

// Whether this process may run on more than one CPU now.
inline bool severalCpusAvailable() {
#if defined(_WIN32)
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return false;
    return (process & (process - 1)) != 0;
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
    return CPU_COUNT(&set) > 1;
#endif
}

// How often waits that block ask the system again whether spinning is
// allowed, counted in such waits: the affinity of a process can change
// while it runs.
inline constexpr unsigned kBlocksBetweenChecks = 256;

// Whether waits spin: asked of the system once, then again at every
// kBlocksBetweenChecks-th wait that blocks. Such a wait pays for a system
// call anyway and is about to sleep, and counting costs next to nothing
// where every wait blocks (one CPU). A process moved onto one CPU stops
// spinning after that many more waits.
struct SpinGate {
    std::atomic<bool> allowed{severalCpusAvailable()};
    // Waits may come from more than one thread; a count lost to a race
    // only moves the next check.
    std::atomic<unsigned> blocks{0};

    bool open() const { return allowed.load(std::memory_order_relaxed); }

    void countBlock() {
        const unsigned count = blocks.load(std::memory_order_relaxed) + 1;
        blocks.store(count, std::memory_order_relaxed);
        if (count % kBlocksBetweenChecks == 0) allowed.store(severalCpusAvailable(), std::memory_order_relaxed);
    }
};

inline SpinGate& spinGate() {
    static SpinGate gate;
    return gate;
}

using SpinClock = std::chrono::steady_clock;

// Polls until poll() takes a signal or fails, or budget has passed since
// start (a wait that has read the clock already passes what it read).
// poll must not block.
template <typename PollOnce>
Poll spinForSignal(PollOnce poll, std::chrono::nanoseconds budget, SpinClock::time_point start = SpinClock::now()) {
    if (budget <= std::chrono::nanoseconds::zero()) return Poll::Empty;
    unsigned pauses = 1;
    for (unsigned polls = 1;; ++polls) {
        const Poll result = poll();
        if (result != Poll::Empty) return result;
        if (polls % kPollsPerClockRead == 0) {
            const auto spun = SpinClock::now() - start;
            if (spun >= budget) return Poll::Empty;
            if (spun >= kEagerPolling && pauses < kMaxPausesBetweenPolls) pauses *= 2;
        }
        for (unsigned i = 0; i < pauses; ++i) pauseProcessor();
    }
}

// A wait first polls this many times, one pause apart, before it reads the
// clock at all: a peer that answers at once (the usual case, a microsecond
// or so) is caught without one, and in a virtual machine a read of the
// clock costs about as much as a poll. The spin's budget then counts from
// the first read, so a wait spins at most these polls longer.
inline constexpr unsigned kPollsBeforeClock = 64;

template <typename PollOnce>
Poll pollBeforeClock(PollOnce poll) {
    for (unsigned polls = 0; polls < kPollsBeforeClock; ++polls) {
        const Poll result = poll();
        if (result != Poll::Empty) return result;
        pauseProcessor();
    }
    return Poll::Empty;
}

// The clock-free polls of a wait that spins: none in a build without the
// spin or while the gate is shut.
template <typename PollOnce>
Poll spinBeforeTheClock(PollOnce poll) {
    if (kSpinBudget.count() == 0) return Poll::Empty;
    return spinGate().open() ? pollBeforeClock(poll) : Poll::Empty;
}

// A spin of budget within a wait of timeoutMs: never longer than the wait.
inline std::chrono::nanoseconds spinWithin(std::chrono::nanoseconds budget, std::uint32_t timeoutMs) {
    const std::chrono::nanoseconds whole = std::chrono::milliseconds(timeoutMs);
    return budget < whole ? budget : whole;
}

// The spin of a wait of timeoutMs before it blocks: none while the gate is shut.
template <typename PollOnce>
Poll spinBeforeBlocking(PollOnce poll, std::uint32_t timeoutMs, SpinClock::time_point start = SpinClock::now()) {
    if (kSpinBudget.count() == 0) return Poll::Empty;  // a build without the spin
    SpinGate& gate = spinGate();
    const Poll result = gate.open() ? spinForSignal(poll, spinWithin(kSpinBudget, timeoutMs), start) : Poll::Empty;
    if (result == Poll::Empty) gate.countBlock();
    return result;
}

}  // namespace vantorel::platform
