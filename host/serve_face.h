// The scripted face of vantorel-host: serve. Creates the objects and the ID
// file, answers each request with the next reply of the script until a
// signal (or the end of standard input) stops it; the exit code as in
// diagnostics.h.
#pragma once

#include "host/command_line.h"

namespace vantorel::host {

int serveFace(const ServeOptions& options);

}  // namespace vantorel::host
