// The POSIX platform against real shared memory, semaphores and processes:
// what a hostile or dying host can do to the objects the gateway holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "hostlink/platform/platform.h"
#include "waits/process_stat.h"

namespace vantorel {
namespace {

using platform::HostState;

platform::Platform& posix() { return platform::systemPlatform(); }

std::string uniqueName(const std::string& what) {
    return "vantorel-unit-" + std::to_string(getpid()) + "-" + what;
}

// ----------------------------------------------------------------- events

// glibc maps the file under a semaphore's name without looking at its size.
struct SemaphoreFileCase {
    const char* name;
    std::size_t bytes;  // of the file left under the name
};

class SemaphoreFile : public ::testing::TestWithParam<SemaphoreFileCase> {};

TEST_P(SemaphoreFile, TooShortToHoldASemaphoreIsNoEvent) {
    const std::string name = uniqueName(GetParam().name);
    const std::string path = "/dev/shm/sem." + name;
    std::ofstream(path, std::ios::binary) << std::string(GetParam().bytes, '\0');
    const platform::Handle event = posix().openEvent(name);
    EXPECT_FALSE(event);
    if (event) posix().closeEvent(event);
    unlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, SemaphoreFile,
                         ::testing::Values(SemaphoreFileCase{"Empty", 0}, SemaphoreFileCase{"OneByte", 1},
                                           SemaphoreFileCase{"OneShort", sizeof(sem_t) - 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SemaphoreFile, ARealSemaphoreOpensAndSignals) {
    const std::string name = uniqueName("real");
    sem_t* created = sem_open(("/" + name).c_str(), O_CREAT | O_EXCL, 0600, 0u);
    ASSERT_NE(created, SEM_FAILED);
    const platform::Handle event = posix().openEvent(name);
    ASSERT_TRUE(event);
    EXPECT_TRUE(posix().setEvent(event));
    EXPECT_EQ(posix().wait(event, 0), platform::WaitResult::Signalled);
    posix().closeEvent(event);
    sem_close(created);
    sem_unlink(("/" + name).c_str());
}

// ------------------------------------------------------------------ block

class Block : public ::testing::Test {
protected:
    void SetUp() override {
        const int fd = shm_open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, kSize), 0);
        close(fd);
        mapping_ = posix().openMapping(name_.substr(1));
        ASSERT_TRUE(mapping_);
        view_ = posix().mapView(mapping_);
        ASSERT_NE(view_.base, nullptr);
        ASSERT_EQ(view_.size, std::size_t(kSize));
    }
    void TearDown() override {
        if (view_.base != nullptr) posix().unmapView(view_);
        if (mapping_) posix().closeMapping(mapping_);
        shm_unlink(name_.c_str());
    }
    // Resizes the object as its host would, through a descriptor of its own.
    void resize(off_t size) {
        const int fd = shm_open(name_.c_str(), O_RDWR, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
    }

    static constexpr off_t kSize = 3 * 4096;
    const std::string name_ = "/" + uniqueName("block");
    platform::Handle mapping_;
    platform::View view_;
};

TEST_F(Block, ShrunkByItsHostIsNoLongerBacked) {
    EXPECT_TRUE(posix().viewStillBacked(mapping_, view_));
    resize(kSize - 1);
    EXPECT_FALSE(posix().viewStillBacked(mapping_, view_));
    resize(0);
    EXPECT_FALSE(posix().viewStillBacked(mapping_, view_));
    resize(2 * kSize);  // larger than the view: every byte of it is there
    EXPECT_TRUE(posix().viewStillBacked(mapping_, view_));
}

// ------------------------------------------------------------- processes

HostProcess processOf(pid_t pid) {
    const platform::ProcessStat stat = platform::readProcessStat("/proc/" + std::to_string(pid) + "/stat");
    EXPECT_EQ(stat.state, platform::ProcessStat::State::Running);
    return {static_cast<std::int32_t>(pid), stat.startTime};
}

TEST(HostProcessState, RunsOnlyWithItsOwnStartTime) {
    const HostProcess self = processOf(getpid());
    EXPECT_EQ(posix().hostState(self), HostState::Running);
    // Another process that got the id since the host's ID file was written.
    EXPECT_EQ(posix().hostState({self.pid, self.startTime + 1}), HostState::Ended);
}

TEST(HostProcessState, EndedOnceExitedReapedOrNot) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[1]);
        char c;
        while (read(ready[0], &c, 1) < 0) {}
        _exit(0);
    }
    close(ready[0]);
    const HostProcess host = processOf(child);
    EXPECT_EQ(posix().hostState(host), HostState::Running);

    close(ready[1]);  // the child exits
    // Until its parent reaps it, an exited child stays in /proc as a zombie.
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(posix().hostState(host), HostState::Ended);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_EQ(posix().hostState(host), HostState::Ended);
}

}  // namespace
}  // namespace vantorel
