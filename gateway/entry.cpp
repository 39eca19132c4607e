// The exported gateway entry and the table of script functions.
#include <cwchar>
#include <new>

#include "gateway/function_table.h"
#include "gateway/handler_call.h"
#include "gateway/handlers.h"
#include "gateway/module_state.h"
#include "gateway/scilab_api.h"
#include "gateway/messages.h"

namespace vantorel::gateway {

int callHandler(Handler handler, char* fname, void* ctx) {
    int result = 0;
    try {
        result = handler(fname, ctx);
    } catch (const std::bad_alloc&) {
        // Running out of memory while a buffer grows leaves the module state as it was.
        Scierror(999, msg::kOutOfMemory, fname);
    } catch (...) {
        Scierror(999, msg::kUnexpectedException, fname);
    }
    state().releaseOversizedBuffers();
    return result;
}

namespace {

template <Handler handler>
int guarded(char* fname, void* ctx) {
    return callHandler(handler, fname, ctx);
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
