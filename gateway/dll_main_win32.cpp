// The library's load and unload notifications: attach and detach of the host
// link. The C runtime has constructed the module state before the attach
// notification reaches us and destroys it after the detach one has returned.
// Only the module state is included here: <windows.h> and Scilab's headers
// clash over BOOL.
#include <windows.h>

#include "gateway/module_state.h"

// WINAPI is required: a 32-bit DllMain without it is not the one the runtime
// calls, and attach would never run.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        vantorel::gateway::state().link.attach();
        break;
    case DLL_PROCESS_DETACH:
        vantorel::gateway::state().link.detach();
        break;
    default:  // thread notifications: nothing to do
        break;
    }
    // Loading always succeeds; a failed attach shows through initError.
    return TRUE;
}
