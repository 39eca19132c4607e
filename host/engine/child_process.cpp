#include "host/engine/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/engine/interruption.h"

extern char** environ;

namespace vantorel::host {
namespace {

using Clock = std::chrono::steady_clock;

// How often the child's state is looked at between wake-ups of the interruption pipe.
constexpr int kLookMs = 50;

std::vector<std::string> mergedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> merged;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& change : changes) replaced = replaced || change.substr(0, change.find('=')) == name;
        if (!replaced) merged.push_back(text);
    }
    merged.insert(merged.end(), changes.begin(), changes.end());
    return merged;
}

// Ended but not yet reaped, so that its id (and the group's) cannot be reused yet.
bool endedUnreaped(pid_t pid, siginfo_t& info) {
    info = {};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        if (errno != EINTR) return true;  // nothing to wait for: treat as ended, the reap says how
    return info.si_pid != 0;
}

// The read end of a pipe whose write end this process alone holds, open
// for as long as it lives: a keeper (below) sees the pipe's end once this
// process is gone, however it went (SIGKILL, a crash). -1 when no pipe
// could be made, and no keeper then looks.
int lifeline() {
    static const int readEnd = [] {
        int ends[2];
        return pipe2(ends, O_CLOEXEC) == 0 ? ends[0] : -1;
    }();
    return readEnd;
}

// In the forked child, which leads the child's process group: starts the
// program in the group, then keeps it until it ends, and ends like it (the
// same exit code, or the same signal). If this process is gone first, the
// keeper kills the whole group, itself with it: a Scilab whose host was
// killed does not spin on for ever. The kernel's parent-death signal
// cannot do this: scilab-cli is a shell script that starts scilab-cli-bin
// as a child of its own (the signal does not pass to it), and the signal
// comes when the thread that forked ends, not this process. Only
// async-signal-safe calls: this process may have other threads.
[[noreturn]] void keepProgram(const ChildCommand& command, char* const* argv, char* const* envp, int life) {
    // Our handlers (interruption.h) are not the keeper's: a signal ends it.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    const pid_t program = fork();
    if (program == 0) {
        if (chdir(command.directory.c_str()) != 0) _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        if (command.output >= 0) dup2(command.output, 1);
        if (command.errors >= 0) dup2(command.errors, 2);
        execve(argv[0], argv, envp);
        _exit(127);
    }
    if (program < 0) _exit(127);
    // Nothing of ours stays open here but the lifeline: not the pipes and
    // files of this run or of others, whose readers wait for their end.
    if (life > 3) close_range(3, static_cast<unsigned>(life) - 1, 0);
    close_range(life >= 3 ? static_cast<unsigned>(life) + 1 : 3, ~0U, 0);
    for (;;) {
        int status = 0;
        if (waitpid(program, &status, WNOHANG) == program) {
            if (WIFSIGNALED(status)) {
                signal(WTERMSIG(status), SIG_DFL);
                kill(getpid(), WTERMSIG(status));
            }
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
        }
        pollfd gone{life, POLLIN, 0};
        if (poll(&gone, life >= 0 ? 1 : 0, kLookMs) > 0 && gone.revents != 0) kill(0, SIGKILL);
    }
}

Result<int> reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return fail(std::string("lost Scilab: ") + std::strerror(errno));
    return status;
}

}  // namespace

Result<pid_t> startChild(const ChildCommand& command) {
    std::vector<std::string> args = command.argv;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = mergedEnvironment(command.environment);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    const int life = lifeline();
    const pid_t pid = fork();
    if (pid < 0) return fail(std::string("cannot start ") + command.argv.front() + ": " + std::strerror(errno));
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        setpgid(0, 0);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);  // an ignored signal stays ignored across exec
        keepProgram(command, argv.data(), envp.data(), life);
    }
    setpgid(pid, pid);  // also here, so that the group exists before we may signal it
    return pid;
}

Result<ChildExit> superviseChild(pid_t pid, std::optional<std::chrono::milliseconds> timeout) {
    const std::optional<Clock::time_point> deadline =
        timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
    ChildExit exit;
    siginfo_t info{};  // how it ended is read from the reaped status
    for (;;) {
        if (endedUnreaped(pid, info)) {
            // Whatever it started goes with it; unreaped, its group id cannot have been reused.
            kill(-pid, SIGKILL);
            break;
        }
        const int fd = interruptionFd();
        if (interruptionSignal() != 0) exit.ending = ChildEnding::Interrupted;
        else if (deadline && Clock::now() >= *deadline) exit.ending = ChildEnding::TimedOut;
        if (exit.ending != ChildEnding::Ended) {
            kill(-pid, SIGKILL);
            break;
        }
        int wait = kLookMs;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            wait = static_cast<int>(std::max<long long>(0, std::min<long long>(wait, left)));
        }
        pollfd ready{fd, POLLIN, 0};
        poll(&ready, fd >= 0 ? 1 : 0, wait);
    }
    const Result<int> status = reap(pid);
    if (!status) return status.failure();
    exit.waitStatus = *status;
    return exit;
}

bool couldNotExecute(const ChildExit& exit) {
    return exit.ending == ChildEnding::Ended && WIFEXITED(exit.waitStatus) && WEXITSTATUS(exit.waitStatus) == 127;
}

bool childHasEnded(pid_t pid) {
    siginfo_t info{};
    return endedUnreaped(pid, info);
}

}  // namespace vantorel::host
