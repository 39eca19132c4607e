// The kernel's floor: two bare processes pass a request and a reply through
// a pair of named POSIX semaphores, with no block and no work, each side
// waiting the way MODE says:
//   blocking          sem_wait, a kernel wake-up each way
//   no-spin           the gateway's wait with its spin left out (as it was)
//   spinning          sem_trywait in a loop with a pause, no system call
//   spin-then-block   the gateway's spin, then blocking, on any CPU count
//   ours              the gateway's wait as shipped (no spin on one CPU)
//   bare              both spinning as above, and each side writes a 4-byte
//                     word into a shared line before it posts and reads the
//                     other's after its wait: what any call through the
//                     block costs, with no gateway and no Scilab
// Prints the median time of one round trip over REPEATS runs of CALLS each.
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <vector>

#include "waits/semaphore_wait.h"

namespace {

using namespace vantorel::platform;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kWaitMs = 60000;
constexpr int kWarmUpCalls = 1000;

enum class Mode { Blocking, NoSpin, Spinning, SpinThenBlock, Ours, Bare };

bool parseMode(std::string_view text, Mode& mode) {
    if (text == "blocking") mode = Mode::Blocking;
    else if (text == "no-spin") mode = Mode::NoSpin;
    else if (text == "spinning") mode = Mode::Spinning;
    else if (text == "spin-then-block") mode = Mode::SpinThenBlock;
    else if (text == "ours") mode = Mode::Ours;
    else if (text == "bare") mode = Mode::Bare;
    else return false;
    return true;
}

bool waitFor(sem_t* sem, Mode mode) {
    switch (mode) {
    case Mode::Blocking:
        while (sem_wait(sem) != 0)
            if (errno != EINTR) return false;
        return true;
    case Mode::NoSpin:
        return waitSemaphoreSpinning(sem, kWaitMs, {}) == SemaphoreWait::Signalled;
    case Mode::Spinning:
    case Mode::Bare:
        for (;;) {
            const Poll poll = pollSemaphore(sem);
            if (poll != Poll::Empty) return poll == Poll::Taken;
            pauseProcessor();
        }
    case Mode::SpinThenBlock:
        return waitSemaphoreSpinning(sem, kWaitMs, kSpinBudget) == SemaphoreWait::Signalled;
    case Mode::Ours:
        return waitSemaphore(sem, kWaitMs) == SemaphoreWait::Signalled;
    }
    return false;
}

sem_t* freshSemaphore(const std::string& name) {
    sem_t* sem = sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, 0u);
    if (sem != SEM_FAILED) sem_unlink(name.c_str());  // both processes hold it already
    return sem;
}

}  // namespace

int main(int argc, char** argv) {
    Mode mode{};
    if (argc != 4 || !parseMode(argv[1], mode)) {
        std::fprintf(stderr, "usage: %s blocking|no-spin|spinning|spin-then-block|ours|bare CALLS REPEATS\n", argv[0]);
        return 2;
    }
    const int calls = std::atoi(argv[2]);
    const int repeats = std::atoi(argv[3]);
    const std::string prefix = "/vantorel-bench-" + std::to_string(getpid());
    sem_t* request = freshSemaphore(prefix + "_in");
    sem_t* reply = freshSemaphore(prefix + "_out");
    if (request == SEM_FAILED || reply == SEM_FAILED || calls <= 0 || repeats <= 0) {
        std::fprintf(stderr, "cannot create the semaphores\n");
        return 1;
    }
    const long long total = kWarmUpCalls + static_cast<long long>(calls) * repeats;
    // The block's first line, shared by both processes: the request and the
    // reply word (only in bare mode).
    auto* line = static_cast<std::int32_t*>(
        mmap(nullptr, 64, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (line == MAP_FAILED) return 1;
    const bool bare = mode == Mode::Bare;
    auto put = [&](std::int32_t word) {
        if (bare) std::atomic_ref<std::int32_t>(*line).store(word, std::memory_order_relaxed);
    };
    auto take = [&] { return bare ? std::atomic_ref<std::int32_t>(*line).load(std::memory_order_relaxed) : 0; };

    const pid_t peer = fork();
    if (peer < 0) return 1;
    if (peer == 0) {
        for (long long i = 0; i < total; ++i) {
            if (!waitFor(request, mode)) _exit(1);
            put(take() + 1);  // the reply: the request's word read, one more written
            if (sem_post(reply) != 0) _exit(1);
        }
        _exit(0);
    }

    bool ok = true;
    std::int32_t word = 0;
    auto roundTrip = [&] {
        put(word);
        ok = ok && sem_post(request) == 0 && waitFor(reply, mode);
        word = bare ? take() : word + 1;
    };
    for (int i = 0; i < kWarmUpCalls; ++i) roundTrip();
    std::vector<double> perCall;
    for (int r = 0; r < repeats && ok; ++r) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i) roundTrip();
        perCall.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls);
    }
    int status = 0;
    waitpid(peer, &status, 0);
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || word != static_cast<std::int32_t>(total)) {
        std::fprintf(stderr, "a round trip failed\n");
        return 1;
    }
    std::sort(perCall.begin(), perCall.end());
    std::printf("%.1f\n", perCall[perCall.size() / 2]);
    return 0;
}
