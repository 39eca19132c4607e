// A sweep from its settings to its CSV and plot: the same script over a
// grid of values of keys of the unit file, run in job slots here, or
// written as a job file for another engine (job_file.h) and its runs'
// results merged into the CSV afterwards. Each gives the process's exit
// code (diagnostics.h): 0 when every run ran to its end, 1 when one
// stopped on a Scilab error, 2 for a bad unit file, setting or output file.
#pragma once

#include <string>
#include <vector>

#include "host/engine/emulator_options.h"

namespace vantorel::host {

struct SweepCommand {
    EmulatorOptions emulator;
    std::vector<std::string> vary;  // KEY=FROM:TO:N each, swept as a grid
    std::string csv;
    unsigned jobs = 1;
    bool freshScilab = false;       // one Scilab per run, not one per job slot (scilab_slot.h)
    std::string emitJobs, runsDir;  // a job file for another engine instead of running (job_file.h)
    bool slurm = false;             // with emitJobs: its Slurm job array script too
    std::string plot;               // an image of the CSV (sweep_plot.h)
    std::vector<std::string> plotColumns;
};

// The results of a sweep's job file merged into its CSV.
struct CollectCommand {
    std::string runsDir, csv, plot;
    std::vector<std::string> plotColumns;
};

int runSweep(const SweepCommand& sweep);
int collectRuns(const CollectCommand& collect);

}  // namespace vantorel::host
