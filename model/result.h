// A value, or the text of why there is none (common/result.h). The model's
// functions return this instead of throwing, so that a caller (the emulator
// answering a script) can pass the text on unchanged.
#pragma once

#include "common/result.h"

namespace vantorel::model {

using vantorel::fail;
using vantorel::Failure;
using vantorel::Result;

}  // namespace vantorel::model
