// Waiting on a named auto-reset event, shared by the Win32 gateway and host.
// Include only where <windows.h> may be: it clashes with Scilab's headers.
#pragma once

#include <windows.h>

#include <cstdint>

#include "waits/spin_wait.h"

namespace vantorel::platform {

// A zero time-out takes a signal that is set (an auto-reset event is cleared
// by the wait that takes it, so one signal answers one wait) without blocking.
inline Poll pollEvent(HANDLE event) {
    switch (WaitForSingleObject(event, 0)) {
    case WAIT_OBJECT_0: return Poll::Taken;
    case WAIT_TIMEOUT: return Poll::Empty;
    default: return Poll::Failed;
    }
}

// WaitForSingleObject(event, timeoutMs) after the spin of spin_wait.h, with
// its results. A failed poll gives WAIT_FAILED. The blocking wait that
// follows a spin is not shortened by it: Windows counts its time-outs in
// milliseconds, and the spin lasts well under one.
inline DWORD waitEvent(HANDLE event, std::uint32_t timeoutMs) {
    if (timeoutMs != 0) {
        const auto poll = [event] { return pollEvent(event); };
        Poll result = spinBeforeTheClock(poll);
        if (result == Poll::Empty) result = spinBeforeBlocking(poll, timeoutMs);
        switch (result) {
        case Poll::Taken: return WAIT_OBJECT_0;
        case Poll::Failed: return WAIT_FAILED;
        case Poll::Empty: break;
        }
    }
    return WaitForSingleObject(event, timeoutMs);
}

}  // namespace vantorel::platform
