#pragma once

#include "hostlink/platform/platform.h"

namespace vantorel::platform {

// Asks Retry or Cancel on the terminal at ttyPath (the controlling terminal,
// normally). The terminal is put into line mode with echo for the question
// and restored afterwards, since an interactive Scilab console keeps it raw.
// No terminal, end of input or a read error all answer Cancel.
TimeoutAnswer askOnTerminal(const char* ttyPath, const char* text, const char* caption);

}  // namespace vantorel::platform
