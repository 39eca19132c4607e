#include "host/sweep/results_collector.h"

#include <cstdlib>

#include "emulator/results_json.h"
#include "emulator/unit_file.h"
#include "host/engine/emulator_options.h"
#include "host/engine/file_text.h"
#include "host/sweep/job_file.h"
#include "host/sweep/sweep_csv.h"

namespace vantorel::host {
namespace {

namespace em = vantorel::emulator;
namespace fs = std::filesystem;

}  // namespace

Result<em::RunResult> readRunResults(const fs::path& file, const em::Unit& unit) {
    const Result<std::string> text = readFileText(file);
    if (!text) return text.failure();
    Result<em::RunResult> result = em::readResultsJson(*text, unit);
    if (!result) return fail(file.string() + ": " + result.error());
    return result;
}

Result<CollectedSweep> collectSweep(const fs::path& runsFolder) {
    const Result<SweepPlan> plan = readSweepPlan(runsFolder);
    if (!plan) return plan.failure();
    if (plan->runs.empty()) return fail(runsFolder.string() + ": the plan has no runs");
    const Result<std::vector<em::Override>> sets = overrides(plan->sets);
    if (!sets) return fail((runsFolder / kPlanFile).string() + ": " + sets.error());
    const fs::path unitFile = runsFolder / kRunsUnitFile;
    const Result<std::string> unitText = em::readUnitFileText(unitFile);
    if (!unitText) return unitText.failure();
    CollectedSweep sweep;
    for (std::size_t i = 0; i < plan->runs.size(); ++i) {
        const SweepPlan::Run& run = plan->runs[i];
        std::vector<em::Override> all = *sets;
        all.push_back({plan->key, run.value});
        const Result<em::LoadedUnit> loaded = em::parseUnit(*unitText, unitFile.string(), all);
        if (!loaded) return loaded.failure();
        if (i == 0) {
            sweep.unit = loaded->unit;
            sweep.header = csvHeader({plan->key}, sweep.unit);
        }
        const fs::path file = runsFolder / run.directory / kRunResultsFile;
        em::RunResult result;
        std::error_code error;
        if (!fs::exists(file, error)) {
            ++sweep.missing;
            result.end = {false, "no results in " + run.directory + " (the job did not run, or did not finish)", std::nullopt};
        } else if (Result<em::RunResult> read = readRunResults(file, loaded->unit)) {
            result = std::move(read).value();
            sweep.stopped += !result.end.completed;
        } else {
            ++sweep.missing;
            result.end = {false, read.error(), std::nullopt};
        }
        std::vector<std::string> row = csvRow({std::strtod(run.value.c_str(), nullptr)}, loaded->unit, result);
        row.resize(sweep.header.size());  // a run without results has no parameters either: blanks
        sweep.rows.push_back(std::move(row));
        sweep.allCompleted = sweep.allCompleted && result.end.completed;
    }
    return sweep;
}

std::string collectedRunsText(const CollectedSweep& sweep) {
    if (sweep.allCompleted) return "every one ran to its end";
    std::string text;
    if (sweep.stopped) text = std::to_string(sweep.stopped) + " stopped on an error (see the error column)";
    if (sweep.missing) text += (text.empty() ? "" : ", ") + std::to_string(sweep.missing) + " without results";
    return text;
}

}  // namespace vantorel::host
