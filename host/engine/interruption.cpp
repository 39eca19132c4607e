/*
 * Records the first interrupting signal and wakes the waits that watch for one.
 * catchInterruptions() makes the pipe and installs the handler; the handler stores the signal and
 * writes a byte, which ends the poll in awaitInterruption() or in a caller watching
 * interruptionFd(). The exit code is worked out from the stored signal, so it has a meaning only
 * once one came.
 */
#include "host/engine/interruption.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <string>

namespace vantorel::host {
namespace {

int pipeEnds[2] = {-1, -1};
volatile std::sig_atomic_t firstSignal = 0;

extern "C" void onInterruption(int signal) {
    if (firstSignal == 0) firstSignal = signal;
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(pipeEnds[1], &byte, 1);  // non-blocking: a full pipe is readable already
    errno = saved;
}

}  // namespace

void catchInterruptions() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The pipe comes before the handlers, which write to it. Without a pipe no handler is
        // installed and the signals keep the effect they had.
        if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
        struct sigaction action {};
        action.sa_handler = onInterruption;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
        std::signal(SIGPIPE, SIG_IGN);
    });
}

int interruptionFd() { return pipeEnds[0]; }

bool awaitInterruption(int milliseconds) {
    if (firstSignal != 0) return true;
    pollfd signalled{pipeEnds[0], POLLIN, 0};
    for (;;) {
        const int polled = poll(&signalled, 1, milliseconds);
        // poll is not restarted by SA_RESTART, so a caught signal shows as EINTR with firstSignal
        // set; after any other signal the wait begins again with the full timeout.
        if (firstSignal != 0 || polled > 0) return true;
        if (polled == 0 || errno != EINTR) return false;
    }
}

int interruptionSignal() { return firstSignal; }

int interruptedExitCode() { return 128 + firstSignal; }

const char* signalName(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: break;
    }
    static thread_local std::string other;
    other = "signal " + std::to_string(signal);
    return other.c_str();
}

}  // namespace vantorel::host
