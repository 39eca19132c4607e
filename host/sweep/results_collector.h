// The results of a sweep run by another engine, read back from its runs
// folder (job_file.h) and made into the rows a local sweep writes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/result.h"
#include "emulator/results.h"
#include "emulator/unit.h"

namespace vantorel::host {

struct CollectedSweep {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;  // in the plan's value order
    emulator::Unit unit;                         // as the first run had it
    std::size_t missing = 0;                     // runs with no results file, or one that cannot be read
    std::size_t stopped = 0;                     // runs whose results say they did not complete
    bool allCompleted = true;
};

// "every one ran to its end", "2 stopped on an error (see the error
// column), 1 without results": how the runs ended, each kind counted.
std::string collectedRunsText(const CollectedSweep& sweep);

// Every run of the plan, a run without results (not run, not finished, or
// lost) as a row that did not complete and says so.
Result<CollectedSweep> collectSweep(const std::filesystem::path& runsFolder);

// What `run --results` wrote, as the run's result: how it ended, the
// products and the parameters (of the unit's kinds).
Result<emulator::RunResult> readRunResults(const std::filesystem::path& file, const emulator::Unit& unit);

}  // namespace vantorel::host
