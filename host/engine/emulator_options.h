// What every emulator face (run, sweep, test, collect) takes from its
// command line alike: the --set overrides, and Scilab and the gateway's
// loader found once for all its runs.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "emulator/unit_file.h"
#include "host/engine/scilab_run.h"

namespace vantorel::host {

// What run and sweep share.
struct EmulatorOptions {
    std::string unitFile, script, scilab, gateway;
    std::vector<std::string> sets;  // KEY=VALUE overrides of the unit file
    double timeout = 0;             // seconds a run may take; 0: no limit
};

// Each KEY=VALUE of --set; a failure naming the first that is not one.
Result<std::vector<emulator::Override>> overrides(const std::vector<std::string>& sets);

// Scilab (--scilab, else scilab-cli on PATH), the loader (--gateway, else
// the one beside this program), the script and the time-out.
Result<RunOptions> runOptions(const EmulatorOptions& e);

}  // namespace vantorel::host
