// One handler call as Scilab makes it: nothing may throw into Scilab, so an
// exception that escapes a handler becomes a message of its own, and
// whatever the outcome, a buffer the call has grown too far is given back.
#pragma once

#include "gateway/function_table.h"

namespace vantorel::gateway {

// Runs handler; an escaped allocation failure reports "not enough memory",
// any other escaped exception an unexpected failure, both behind fname.
int callHandler(Handler handler, char* fname, void* ctx);

}  // namespace vantorel::gateway
