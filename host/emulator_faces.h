// The emulator's faces of vantorel-host: run (one script against a modelled
// unit operation) and sweep (the same script over a grid of values of keys).
// Each gives the process's exit code (diagnostics.h): 0 when the script ran
// to its end (every run, for a sweep), 1 when it stopped on a Scilab error,
// 2 for a bad unit file or command line; run --check gives 0 or 3 instead
// (check_faces.h).
#pragma once

#include "host/command_line.h"

namespace vantorel::host {

int runFace(const RunCommand& run);
int sweepFace(const SweepCommand& sweep);

}  // namespace vantorel::host
