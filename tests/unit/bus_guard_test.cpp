// The POSIX SIGBUS guard against real shared memory and semaphores: a host
// that truncates its block or a semaphore's file under the gateway makes
// the access fail, and every other SIGBUS goes where it went before.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "hostlink/platform/bus_guard.h"
#include "hostlink/platform/platform.h"
#include "tests/common/blocking_sigbus_handler.h"

namespace vantorel {
namespace {

platform::Platform& posix() { return platform::systemPlatform(); }

std::string uniqueName(const std::string& what) {
    return "vantorel-guard-" + std::to_string(getpid()) + "-" + what;
}

// A host's block of three pages, mapped through the platform as attach maps it.
class HostBlock {
public:
    explicit HostBlock(const std::string& what, off_t size = kSize) : name_(uniqueName(what)) {
        fd_ = shm_open(("/" + name_).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(ftruncate(fd_, size), 0);
        mapping_ = posix().openMapping(name_);
        view_ = posix().mapView(mapping_);
        // The name goes at once: a death test's child ends without the
        // destructor, and the open descriptors keep the object alive.
        shm_unlink(("/" + name_).c_str());
    }
    ~HostBlock() {
        if (view_.base != nullptr) posix().unmapView(view_);
        if (mapping_) posix().closeMapping(mapping_);
        close(fd_);
    }
    void shrink(off_t size) { ASSERT_EQ(ftruncate(fd_, size), 0); }
    platform::View view() const { return view_; }
    bool stillBacked() { return posix().viewStillBacked(mapping_, view_); }

    static constexpr off_t kSize = 3 * 4096;

private:
    std::string name_;
    int fd_ = -1;
    platform::Handle mapping_;
    platform::View view_;
};

TEST(BusGuard, AccessesToABlockTruncatedUnderThemFail) {
    HostBlock block("shrunk");
    const platform::View view = block.view();
    ASSERT_NE(view.base, nullptr);
    BlockAccess& access = posix().blockAccess();
    char bytes[64] = "status";
    std::size_t found = 0;
    ASSERT_TRUE(access.copy(view.base + 4096, bytes, sizeof bytes));
    ASSERT_TRUE(access.copy(view.base + 4096 - 8, "12345678", 8));  // no NUL before the second page
    ASSERT_TRUE(access.findNul(view.base + 4096, sizeof bytes, found));
    EXPECT_EQ(found, 6u);

    block.shrink(4096);  // the host keeps its first page only
    EXPECT_FALSE(block.stillBacked());
    EXPECT_TRUE(access.copy(bytes, view.base, sizeof bytes)) << "the first page is still there";
    EXPECT_FALSE(access.copy(bytes, view.base + 4096, sizeof bytes));
    EXPECT_FALSE(access.copy(view.base + 2 * 4096, bytes, sizeof bytes));
    // An int32 and a float64 take a way of their own through the copy; a
    // field that straddles the end is lost too.
    for (const std::size_t field : {std::size_t(4), std::size_t(8)}) {
        EXPECT_FALSE(access.copy(bytes, view.base + 4096, field)) << field;
        EXPECT_FALSE(access.copy(view.base + 4096 + 16, bytes, field)) << field;
        EXPECT_FALSE(access.copy(bytes, view.base + 4096 - field / 2, field)) << field;
        EXPECT_TRUE(access.copy(bytes, view.base + 4096 - field, field)) << field;
    }
    EXPECT_FALSE(access.findNul(view.base + 4096 - 8, 64, found)) << "a text running into the lost page";
    // A read that ends just before the lost page is whole.
    EXPECT_TRUE(access.copy(bytes, view.base + 4096 - sizeof bytes, sizeof bytes));
}

// Large copies take another way through the guard's copy: the same holds.
TEST(BusGuard, LargeAccessesToABlockTruncatedUnderThemFail) {
    constexpr std::size_t kLarge = std::size_t(4) << 20;
    HostBlock block("large", kLarge);
    const platform::View view = block.view();
    ASSERT_NE(view.base, nullptr);
    BlockAccess& access = posix().blockAccess();
    std::vector<char> bytes(kLarge, 'x');
    std::size_t found = 0;
    ASSERT_TRUE(access.copy(view.base, bytes.data(), kLarge));
    ASSERT_TRUE(access.copy(bytes.data(), view.base + 3, kLarge - 3));
    EXPECT_EQ(bytes[kLarge - 4], 'x');
    block.shrink(kLarge / 4);
    EXPECT_FALSE(access.copy(bytes.data(), view.base, kLarge));
    EXPECT_FALSE(access.copy(view.base + 1, bytes.data(), kLarge - 1));
    EXPECT_FALSE(access.findNul(view.base, kLarge, found));
    EXPECT_TRUE(access.copy(bytes.data(), view.base + 1, kLarge / 4 - 1)) << "what is left is whole";
}

TEST(BusGuard, ATruncatedSemaphoreFailsItsOperationsAtOnce) {
    for (const bool waitFirst : {false, true}) {
        const std::string name = uniqueName(waitFirst ? "wait" : "post");
        sem_t* created = sem_open(("/" + name).c_str(), O_CREAT | O_EXCL, 0600, 0u);
        ASSERT_NE(created, SEM_FAILED);
        const platform::Handle event = posix().openEvent(name);
        ASSERT_TRUE(event);
        EXPECT_FALSE(posix().eventsBroken());
        ASSERT_EQ(truncate(("/dev/shm/sem." + name).c_str(), 0), 0);

        const auto start = std::chrono::steady_clock::now();
        if (waitFirst) {
            EXPECT_EQ(posix().wait(event, 60000), platform::WaitResult::Failed);
            EXPECT_FALSE(posix().setEvent(event));
        } else {
            EXPECT_FALSE(posix().setEvent(event));
            EXPECT_EQ(posix().wait(event, 60000), platform::WaitResult::Failed);
        }
        EXPECT_EQ(posix().wait(event, 0), platform::WaitResult::Failed);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "a wait blocked";
        EXPECT_TRUE(posix().eventsBroken());
        posix().closeEvent(event);
        EXPECT_FALSE(posix().eventsBroken()) << "only what is open counts";
        sem_close(created);
        sem_unlink(("/" + name).c_str());
    }
}

// ------------------------------------ every other SIGBUS, as it was before

// Each runs in a process of its own started afresh, where the handler
// below is installed before the guard, as Scilab's own is.
class BusGuardDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    static void installHandlerThatExits(int code) {
        exitCode() = code;
        struct sigaction action {};
        action.sa_sigaction = [](int, siginfo_t*, void*) { _exit(exitCode()); };
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, nullptr);
    }
    static int& exitCode() {
        static int code = 0;
        return code;
    }
    // A page of a file truncated under its mapping, outside any block.
    static volatile char* lostPage() {
        FILE* file = tmpfile();
        ftruncate(fileno(file), 4096);
        void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fileno(file), 0);
        ftruncate(fileno(file), 0);
        return static_cast<volatile char*>(page);
    }
};

TEST_F(BusGuardDeathTest, ASignalSentGoesToTheHandlerBefore) {
    EXPECT_EXIT(
        {
            installHandlerThatExits(7);
            HostBlock block("sent");
            raise(SIGBUS);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST_F(BusGuardDeathTest, AFaultOutsideTheBlockGoesToTheHandlerBefore) {
    EXPECT_EXIT(
        {
            installHandlerThatExits(8);
            HostBlock block("outside");
            block.shrink(0);
            char bytes[8];
            posix().blockAccess().copy(bytes, block.view().base, sizeof bytes);  // ours: fails, nothing more
            lostPage()[0] = 1;
        },
        ::testing::ExitedWithCode(8), "");
}

// A fault in the block that no guarded access made is not the guard's: it
// kills as it did before, by SIGBUS (or, under a sanitizer, by the
// sanitizer's own handler, which was there before).
TEST_F(BusGuardDeathTest, WithTheDefaultBeforeAnUnguardedFaultKillsAsItDid) {
    EXPECT_EXIT(
        {
            HostBlock block("unguarded");
            block.shrink(0);
            static_cast<volatile std::byte*>(block.view().base)[0] = std::byte{1};
        },
        [](int status) { return WIFSIGNALED(status) ? WTERMSIG(status) == SIGBUS : WEXITSTATUS(status) != 0; }, "");
}

// ------------------------------------ beside handlers installed after it

struct sigaction currentBusAction() {
    struct sigaction current {};
    sigaction(SIGBUS, nullptr, &current);
    return current;
}

bool busBlocked() {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGBUS) == 1;
}

// A handler above the guard that blocks SIGBUS while it runs and calls the
// one that was there before it, as another library's may.
struct sigaction belowNeighbour;
void neighbourHandler(int signal, siginfo_t* info, void* context) { belowNeighbour.sa_sigaction(signal, info, context); }
void installNeighbour() { testing::installBlockingSigbusHandler(neighbourHandler, &belowNeighbour); }

TEST_F(BusGuardDeathTest, TheHandlerBeforeIsBackOnceNothingIsWatched) {
    EXPECT_EXIT(
        {
            installHandlerThatExits(9);
            const struct sigaction before = currentBusAction();
            for (int load = 0; load < 2; ++load) {  // a gateway loaded again guards again
                {
                    HostBlock block("restored");
                    if (!platform::bus_guard::installed() || currentBusAction().sa_sigaction == before.sa_sigaction)
                        _exit(1);
                    block.shrink(0);
                    char bytes[8];
                    if (posix().blockAccess().copy(bytes, block.view().base, sizeof bytes)) _exit(2);
                }
                if (platform::bus_guard::installed() || currentBusAction().sa_sigaction != before.sa_sigaction)
                    _exit(3);
            }
            raise(SIGBUS);  // straight to the handler before: the guard is not in the way
        },
        ::testing::ExitedWithCode(9), "");
}

TEST_F(BusGuardDeathTest, UnderAHandlerThatBlocksSigbusEveryFaultIsRecovered) {
    EXPECT_EXIT(
        {
            installHandlerThatExits(10);
            {
                HostBlock block("beneath");
                installNeighbour();
                block.shrink(0);
                char bytes[8];
                for (int fault = 0; fault < 2; ++fault)
                    if (posix().blockAccess().copy(bytes, block.view().base, sizeof bytes) || busBlocked()) _exit(1);
            }
            // The neighbour still calls the guard, which stays and passes on.
            if (!platform::bus_guard::installed()) _exit(2);
            raise(SIGBUS);
        },
        ::testing::ExitedWithCode(10), "");
}

}  // namespace
}  // namespace vantorel
