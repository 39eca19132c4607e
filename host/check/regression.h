// Regression checks: what run does with --check and --save-expected, and
// the cases of the test face run side by side and reported. Exit codes as
// in diagnostics.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "emulator/results.h"
#include "emulator/unit_file.h"
#include "host/engine/emulator_options.h"

namespace vantorel::host {

// run --check and --save-expected (empty: not asked).
struct RunCheck {
    std::string check, saveExpected;
};

// Before a run: the file to --check is read and checked, and the one to
// --save-expected can be written; the first failure.
Status checkRunCheck(const RunCheck& asked);

// After a run: writes the expected results when asked, and with --check
// gives 0 when the results are as expected and 3 when they differ (their
// table printed); without either, code unchanged.
int checkedRunExit(const RunCheck& asked, const EmulatorOptions& run, const emulator::LoadedUnit& loaded,
                   const emulator::RunResult& result, int code);

// Every regression case found in paths (test_cases.h).
struct TestCommand {
    std::vector<std::string> paths;
    std::string junit, scilab, gateway;
    unsigned jobs = 1;
    std::optional<double> timeout;  // seconds a case may run, unless its file gives its own
};

// Runs the cases, jobs at a time, each with a Scilab of its own. A case that
// runs out of time could not run (its verdict says it timed out) and the
// others go on. SIGINT, SIGTERM and SIGHUP stop the cases under way (their
// Scilab, objects and folders gone) and start no more: the cases done are
// reported, and written with --junit, and the exit is 130, 143 or 129.
int runTestCases(const TestCommand& test);

}  // namespace vantorel::host
