// Regression checks: what run does with --check and --save-expected, and
// the cases of the test face run side by side and reported. Exit codes as
// in diagnostics.h.
#pragma once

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
};

int runTestCases(const TestCommand& test);

}  // namespace vantorel::host
