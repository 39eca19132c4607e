// Another library's SIGBUS handler, as the tests put one above the
// gateway's guard: an ordinary sigaction, so SIGBUS is blocked while it runs.
#pragma once

#include <signal.h>

namespace vantorel::testing {

// Installs handler above whatever is there; that one goes to before.
inline void installBlockingSigbusHandler(void (*handler)(int, siginfo_t*, void*), struct sigaction* before) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGBUS);
    sigaction(SIGBUS, &action, before);
}

}  // namespace vantorel::testing
