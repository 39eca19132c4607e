#include "gateway/module_state.h"

namespace vantorel::gateway {

namespace {
ModuleState moduleState;

#if !defined(_WIN32) && !defined(VANTOREL_NO_LOAD_HOOK)
// Attach runs when the library is loaded and detach when it is unloaded.
// Defined after the state in this file, so the state exists first and is
// destroyed last.
struct LoadHook {
    LoadHook() { moduleState.link.attach(); }
    ~LoadHook() { moduleState.link.detach(); }
} loadHook;
#endif
}  // namespace

ModuleState& state() { return moduleState; }

}  // namespace vantorel::gateway
