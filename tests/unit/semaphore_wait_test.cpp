// The semaphore wait both sides use, on real named semaphores: a post is
// taken exactly once whether it comes while the wait spins or once it
// blocks, and the spin is allowed only where the process has CPUs to spare.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <semaphore.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "waits/semaphore_wait.h"

namespace vantorel::platform {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kGenerousMs = 30000;

// A fresh named semaphore at 0, unlinked at once (it stays open here).
class NamedSemaphore {
public:
    NamedSemaphore() {
        const std::string name = "/vantorel-wait-test-" + std::to_string(getpid());
        sem_ = sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, 0u);
        sem_unlink(name.c_str());
    }
    ~NamedSemaphore() {
        if (sem_ != SEM_FAILED) sem_close(sem_);
    }
    sem_t* get() const { return sem_; }
    int value() const {
        int v = -1;
        sem_getvalue(sem_, &v);
        return v;
    }

private:
    sem_t* sem_ = SEM_FAILED;
};

struct WaitCase {
    const char* name;
    std::function<SemaphoreWait(sem_t*, std::uint32_t)> wait;
};

class EachWait : public ::testing::TestWithParam<WaitCase> {};

// Two posts answer two waits and no third, and a wait of 0 only looks.
TEST_P(EachWait, TakesEachPostOnce) {
    NamedSemaphore sem;
    ASSERT_NE(sem.get(), SEM_FAILED);
    const auto& wait = GetParam().wait;
    EXPECT_EQ(wait(sem.get(), 0), SemaphoreWait::TimedOut);
    ASSERT_EQ(sem_post(sem.get()), 0);
    ASSERT_EQ(sem_post(sem.get()), 0);
    EXPECT_EQ(wait(sem.get(), kGenerousMs), SemaphoreWait::Signalled);
    EXPECT_EQ(wait(sem.get(), 0), SemaphoreWait::Signalled);
    EXPECT_EQ(sem.value(), 0);
    EXPECT_EQ(wait(sem.get(), 20), SemaphoreWait::TimedOut);
}

// A post from another thread, soon or well after any spin has ended, ends
// the wait and is consumed by it.
TEST_P(EachWait, TakesAPostThatComesWhileItWaits) {
    for (const auto delay : {0ms, 1ms, 200ms}) {
        NamedSemaphore sem;
        ASSERT_NE(sem.get(), SEM_FAILED);
        std::thread poster([&] {
            std::this_thread::sleep_for(delay);
            sem_post(sem.get());
        });
        EXPECT_EQ(GetParam().wait(sem.get(), kGenerousMs), SemaphoreWait::Signalled) << delay.count() << " ms";
        poster.join();
        EXPECT_EQ(sem.value(), 0) << delay.count() << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, EachWait,
    ::testing::Values(WaitCase{"AsShipped", [](sem_t* s, std::uint32_t ms) { return waitSemaphore(s, ms); }},
                      WaitCase{"WithoutSpin",
                               [](sem_t* s, std::uint32_t ms) { return waitSemaphoreSpinning(s, ms, {}); }},
                      // A spin longer than any delay here: the post is taken while spinning.
                      WaitCase{"SpinningLong",
                               [](sem_t* s, std::uint32_t ms) { return waitSemaphoreSpinning(s, ms, 2s); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs body with this thread allowed onto the CPUs of set only.
void withAffinity(const cpu_set_t& set, const std::function<void()>& body) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    body();
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

// Shut on one CPU and open on several, as the system says when asked again.
TEST(SpinGate, FollowsTheCpusOfTheProcess) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one CPU: the gate is shut throughout";
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    const auto blockUntilAsked = [](SpinGate& gate) {
        for (unsigned i = 0; i < kBlocksBetweenChecks; ++i) gate.countBlock();
    };

    SpinGate gate;
    EXPECT_TRUE(gate.open());
    withAffinity(one, [&] {
        blockUntilAsked(gate);
        EXPECT_FALSE(gate.open());
        SpinGate fresh;
        EXPECT_FALSE(fresh.open());
    });
    blockUntilAsked(gate);
    EXPECT_TRUE(gate.open());
}

}  // namespace
}  // namespace vantorel::platform
