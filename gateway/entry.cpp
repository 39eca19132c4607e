// The exported gateway entry and the table of script functions.
#include <cwchar>
#include <new>

#include "gateway/function_table.h"
#include "gateway/handlers.h"
#include "gateway/module_state.h"
#include "gateway/scilab_api.h"
#include "gateway/messages.h"

namespace vantorel::gateway {
namespace {

// Nothing may throw into Scilab: running out of memory while a buffer grows
// becomes a message, and the module state stays as it was. Whatever the
// outcome, a buffer the call has grown too far is given back.
template <Handler handler>
int guarded(char* fname, void* ctx) {
    int result = 0;
    try {
        result = handler(fname, ctx);
    } catch (const std::bad_alloc&) {
        Scierror(999, msg::kOutOfMemory, fname);
    } catch (...) {
        Scierror(999, msg::kInternalError, fname);
    }
    state().releaseOversizedBuffers();
    return result;
}

}  // namespace

#define VANTOREL_REGISTRATION(name, handler, ...) {&fn::name, &guarded<handler>},
const Registration kFunctionTable[kFunctionCount] = {VANTOREL_FUNCTIONS(VANTOREL_REGISTRATION)};
#undef VANTOREL_REGISTRATION

}  // namespace vantorel::gateway

#if defined(_WIN32)
#define VANTOREL_EXPORT __declspec(dllexport)
#else
#define VANTOREL_EXPORT __attribute__((visibility("default")))
#endif

// Called by Scilab once for each function name it was asked to load.
extern "C" VANTOREL_EXPORT int VantorelFunctions(wchar_t* name) {
    using namespace vantorel::gateway;
    for (const Registration& entry : kFunctionTable) {
        if (std::wcscmp(name, entry.row->name) == 0)
            addCStackFunction(entry.row->name, entry.handler, L"VantorelFunctions");
    }
    return 1;
}
