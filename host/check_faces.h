// Regression checks and sweeps beyond one machine: what run does with
// --check and --save-expected, the test and collect faces, and the sweep's
// job file and plot. Exit codes as in diagnostics.h.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "emulator/results.h"
#include "emulator/unit_file.h"
#include "host/command_line.h"

namespace vantorel::host {

// After a run: writes the expected results when asked, and with --check
// gives 0 when the results are as expected and 3 when they differ (their
// table printed); without either, code unchanged.
int checkedRunExit(const RunCommand& run, const emulator::LoadedUnit& loaded, const emulator::RunResult& result,
                   int code);

int testFace(const TestCommand& test);
int collectFace(const CollectCommand& collect);

// sweep --emit-jobs: the job file and runs folder for these values of key.
int emitJobsFace(const SweepCommand& sweep, const std::string& key, const std::vector<double>& values);

// sweep --plot: the columns can be drawn (before the runs), and drawing them (after).
Status checkSweepPlot(const SweepCommand& sweep, const std::vector<std::string>& keys, const emulator::Unit& unit);
Status drawSweepPlot(const SweepCommand& sweep, const emulator::Unit& unit);

}  // namespace vantorel::host
