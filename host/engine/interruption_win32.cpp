// The console's control events as the POSIX build's signals: Ctrl-C as
// SIGINT, Ctrl-Break (what another program sends to stop a console
// program, GenerateConsoleCtrlEvent) as SIGTERM, and the console's closing,
// logoff or shutdown as SIGHUP, so that the exit codes are the same (130,
// 143, 129). The handler runs on a thread of its own: it notes the event and
// sets a manual-reset event that every wait watches. After a closing event
// Windows ends the process once the handler returns, so that handler waits
// there while the program cleans up and exits.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

#include "host/engine/interruption.h"

namespace vantorel::host {
namespace {

constexpr int kSigHup = 1, kSigInt = 2, kSigTerm = 15;
// Windows allows a closing console about 5 s for its handlers.
constexpr DWORD kCleanUpMs = 4500;

HANDLE interrupted = nullptr;
std::atomic<int> firstSignal{0};

BOOL WINAPI onControlEvent(DWORD event) {
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT: signal = kSigInt; break;
    case CTRL_BREAK_EVENT: signal = kSigTerm; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: signal = kSigHup; break;
    default: return FALSE;
    }
    int none = 0;
    firstSignal.compare_exchange_strong(none, signal);
    SetEvent(interrupted);
    if (signal == kSigHup) Sleep(kCleanUpMs);
    return TRUE;
}

}  // namespace

void catchInterruptions() {
    static std::once_flag once;
    std::call_once(once, [] {
        interrupted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        SetConsoleCtrlHandler(onControlEvent, TRUE);
    });
}

int interruptionFd() { return -1; }

bool awaitInterruption(int milliseconds) {
    if (firstSignal != 0) return true;
    if (interrupted == nullptr) return false;
    return WaitForSingleObject(interrupted, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
}

int interruptionSignal() { return firstSignal; }

int interruptedExitCode() { return 128 + firstSignal; }

const char* signalName(int signal) {
    switch (signal) {
    case kSigInt: return "Ctrl-C";
    case kSigTerm: return "Ctrl-Break";
    case kSigHup: return "the console's closing";
    default: break;
    }
    static thread_local std::string other;
    other = "event " + std::to_string(signal);
    return other.c_str();
}

}  // namespace vantorel::host
