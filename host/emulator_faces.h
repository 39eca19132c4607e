// The emulator's faces of vantorel-host: run (one script against a modelled
// unit operation) and sweep (the same script over a grid of values of keys).
// Each gives the process's exit code (diagnostics.h): 0 when the script ran
// to its end (every run, for a sweep), 1 when it stopped on a Scilab error,
// 2 for a bad unit file or command line; run --check gives 0 or 3 instead
// (check_faces.h).
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "emulator/results.h"
#include "emulator/unit_file.h"
#include "host/command_line.h"
#include "host/scilab_run.h"

namespace vantorel::host {

int runFace(const RunCommand& run);
int sweepFace(const SweepCommand& sweep);

// What the other emulator faces (check_faces.h) share with these: the
// --set overrides, and Scilab and the loader found.
Result<std::vector<emulator::Override>> overrides(const std::vector<std::string>& sets);
Result<RunOptions> runOptions(const EmulatorOptions& e);

}  // namespace vantorel::host
