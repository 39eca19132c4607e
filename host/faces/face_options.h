// The options several faces register alike, each spelled once: the
// emulator's (run, sweep), Scilab and the gateway's loader (run, sweep,
// test) and the plot (sweep, collect).
#pragma once

#include <string>
#include <vector>

#include "host/engine/emulator_options.h"

namespace CLI {
class App;
}

namespace vantorel::host {

// The unit file and script, --set, --scilab, --gateway and --timeout.
void addEmulatorOptions(CLI::App& app, EmulatorOptions& e);

// --scilab and --gateway.
void addScilabOptions(CLI::App& app, std::string& scilab, std::string& gateway);

// What --jobs is by default: one per CPU.
unsigned defaultJobs();

// --plot and --plot-column.
void addPlotOptions(CLI::App& app, std::string& plot, std::vector<std::string>& columns);

}  // namespace vantorel::host
