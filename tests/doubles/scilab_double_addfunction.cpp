// addCStackFunction, as ast provides it: the registration is recorded by the
// double's core, which can then run the handler.
#include "gateway/scilab_api.h"
#include "scilab_double.h"

extern "C" SCILAB_DOUBLE_EXPORT void addCStackFunction(const wchar_t* name, OLDGW_FUNC handler,
                                                       const wchar_t* module) {
    scilabDoubleRecordRegistration(name, reinterpret_cast<void*>(handler), module);
}
