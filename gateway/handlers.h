// The handlers of the nineteen script functions, one for each row of the
// function table: unit queries, log, parameters and report in
// functions/unit, feeds and products in functions/streams, properties and
// equilibrium in functions/thermo, vantorelInit in gateway/script_context.cpp.
// Each has Scilab's gateway signature and returns 0 on every path.
#pragma once

#include "gateway/function_table.h"

namespace vantorel::gateway {

#define VANTOREL_DECLARE_HANDLER(name, handler, ...) int handler(char* fname, void* ctx);
VANTOREL_FUNCTIONS(VANTOREL_DECLARE_HANDLER)
#undef VANTOREL_DECLARE_HANDLER

}  // namespace vantorel::gateway
