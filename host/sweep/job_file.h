// A sweep handed to another engine (GNU parallel, a Slurm job array): a job
// file of one self-contained POSIX shell command line per run, each with
// its own working directory and results file in a runs folder, and the
// plan in that folder by which the results are collected again.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace vantorel::host {

// In the runs folder: the unit file every run reads (a copy, so that an
// edit of the original does not change runs still to come), the plan, and
// a folder per run with its results and its output.
inline constexpr char kRunsUnitFile[] = "unit.json";
inline constexpr char kPlanFile[] = "sweep.json";
inline constexpr char kRunResultsFile[] = "results.json";
inline constexpr char kRunOutputFile[] = "output.txt";

struct SweepPlan {
    struct Run {
        std::string value;      // the varied key's value, as the run's --set gives it
        std::string directory;  // in the runs folder: "run-0001"
    };
    std::string key;                // the varied key, feeds[0].temperature
    std::vector<std::string> sets;  // KEY=VALUE of every run
    std::vector<Run> runs;          // in value order
};

struct JobCommand {
    std::filesystem::path program;  // this vantorel-host
    std::filesystem::path unitFile, script;
    std::string scilab, gateway;  // passed on when given
    double timeout = 0;           // seconds a run may take, passed on; 0: no limit
    bool slurm = false;           // also the job array's sbatch script (slurmScriptOf)
};

// The sbatch script of a job file: FILE.sbatch beside it.
std::filesystem::path slurmScriptOf(const std::filesystem::path& jobFile);

// Writes the runs folder (which must not hold anything yet) and the job
// file, and with command.slurm the sbatch script of a job array of one task
// per line (one CPU each; with a time-out, its time limit), whose output
// goes to the runs folder. Values that would break a line (a newline in a
// path or a value) are refused.
Status emitJobs(const JobCommand& command, const SweepPlan& plan, const std::filesystem::path& jobFile,
                const std::filesystem::path& runsFolder);

Result<SweepPlan> readSweepPlan(const std::filesystem::path& runsFolder);

// text as one word of a POSIX shell: in single quotes, each ' as '\''.
std::string shellQuoted(std::string_view text);

}  // namespace vantorel::host
