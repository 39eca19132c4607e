// Scilab's C API, in one place. The headers declare C functions without
// extern "C" guards of their own.
#pragma once

#include <wchar.h>

extern "C" {
#include "api_scilab.h"
#include "Scierror.h"
#include "c_gateway_prototype.h"
#include "addfunction.h"
}
