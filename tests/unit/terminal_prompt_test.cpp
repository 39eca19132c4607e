// The time-out question on a real pseudo-terminal: a child process whose
// controlling terminal is the pty asks, the test reads the question on the
// master side and answers. Every read is bounded by poll(), and a child that
// does not finish is killed, so a fault cannot hang the suite.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hostlink/platform/terminal_prompt.h"

namespace vantorel::platform {
namespace {

constexpr int kPollMs = 10000;  // a bound against hanging, not a timing check
constexpr char kText[] = "Cape-Open interface is not responding.";
constexpr char kCaption[] = "Vantorel Unit Operation:";
constexpr char kPrompt[] = "[R]etry or [C]ancel? ";

enum ChildExit { kExitRetry = 10, kExitCancel = 11, kExitSetupFailed = 12 };

class AskedChild {
public:
    AskedChild() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const char* slaveName = ptsname(master_);
        if (slaveName == nullptr) return;
        const std::string slave = slaveName;
        pid_ = fork();
        if (pid_ == 0) {
            // A new session; the first terminal it opens becomes its controlling one.
            close(master_);
            if (setsid() < 0) _exit(kExitSetupFailed);
            const int fd = open(slave.c_str(), O_RDWR);
            if (fd < 0) _exit(kExitSetupFailed);
            const TimeoutAnswer answer = askOnTerminal("/dev/tty", kText, kCaption);
            _exit(answer == TimeoutAnswer::Retry ? kExitRetry : kExitCancel);
        }
    }
    ~AskedChild() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    bool started() const { return pid_ > 0; }

    // Reads until the output ends with the prompt; false when it does not come.
    bool readUntilPrompt() {
        while (output_.size() < sizeof kPrompt - 1 ||
               output_.compare(output_.size() - (sizeof kPrompt - 1), std::string::npos, kPrompt) != 0) {
            if (!readSome()) return false;
        }
        return true;
    }

    void type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }

    // Waits for the child to close the terminal and end; its exit code, or
    // -1 when it had to be killed.
    int exitCode() {
        while (readSome()) {
        }
        int status = 0;
        for (int i = 0; i < kPollMs / 10; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            poll(nullptr, 0, 10);
        }
        return -1;  // the destructor kills it
    }

    const std::string& output() const { return output_; }

private:
    bool readSome() {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0) return false;
        char buffer[256];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;  // EIO once the child has closed its side
        output_.append(buffer, std::size_t(n));
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string output_;
};

struct AnswerCase {
    const char* name;
    std::vector<std::string> keys;  // one entry per prompt
    int exitCode;
};

class TerminalPrompt : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(TerminalPrompt, AsksAndTakesTheAnswer) {
    const AnswerCase& c = GetParam();
    AskedChild child;
    ASSERT_TRUE(child.started());
    for (const std::string& keys : c.keys) {
        ASSERT_TRUE(child.readUntilPrompt()) << child.output();
        child.type(keys);
    }
    EXPECT_EQ(child.exitCode(), c.exitCode) << child.output();
    EXPECT_NE(child.output().find(kText), std::string::npos);
    EXPECT_NE(child.output().find(kCaption), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TerminalPrompt,
    ::testing::Values(AnswerCase{"Retry", {"r\n"}, kExitRetry}, AnswerCase{"RetryUpperCase", {"R\n"}, kExitRetry},
                      AnswerCase{"Cancel", {"c\n"}, kExitCancel},
                      AnswerCase{"EndOfInput", {"\x04"}, kExitCancel},
                      AnswerCase{"OtherKeysAskAgain", {"x\n", "\n", "retry\n"}, kExitRetry}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalPromptWithoutTerminal, IsCancel) {
    EXPECT_EQ(askOnTerminal("/nonexistent/vantorel/tty", kText, kCaption), TimeoutAnswer::Cancel);
}

}  // namespace
}  // namespace vantorel::platform
