#include "host/sweep/sweep.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>

#include "common/exact_number.h"
#include "emulator/results.h"
#include "emulator/unit_file.h"
#include "host/diagnostics.h"
#include "host/engine/file_text.h"
#include "host/engine/interruption.h"
#include "host/engine/output_claim.h"
#include "host/engine/scilab_run.h"
#include "host/engine/scilab_slot.h"
#include "host/engine/worker_pool.h"
#include "host/sweep/job_file.h"
#include "host/sweep/results_collector.h"
#include "host/sweep/sweep_csv.h"
#include "host/sweep/sweep_grid.h"
#include "host/sweep/sweep_plot.h"
#include "host/sweep/sweep_rows.h"

namespace vantorel::host {

namespace em = vantorel::emulator;

namespace fs = std::filesystem;

namespace {

// The columns drawn: those chosen, else the unit's numeric output parameters.
std::vector<std::string> plotColumns(const std::vector<std::string>& chosen, const em::Unit& unit) {
    if (!chosen.empty()) return chosen;
    std::vector<std::string> columns;
    for (const em::Parameter& p : unit.parameters)
        if (p.mode == em::ParameterMode::output &&
            (p.value.kind == em::ParameterKind::real || p.value.kind == em::ParameterKind::integer))
            columns.push_back(withUnit(p.name, p.unit));
    return columns;
}

// sweep --emit-jobs: the job file and runs folder for these values of key.
int emitSweepJobs(const SweepCommand& sweep, const std::string& key, const std::vector<double>& values) {
    std::error_code ignored;
    const JobCommand command{fs::read_symlink("/proc/self/exe", ignored), sweep.emulator.unitFile, sweep.emulator.script,
                             sweep.emulator.scilab, sweep.emulator.gateway, sweep.emulator.timeout, sweep.slurm};
    SweepPlan plan{key, sweep.emulator.sets, {}};
    for (const double value : values) plan.runs.push_back({exactNumberText(value), ""});
    const fs::path runs = sweep.runsDir.empty() ? fs::path(sweep.emitJobs).replace_extension(".runs") : fs::path(sweep.runsDir);
    if (const Status emitted = emitJobs(command, plan, sweep.emitJobs, runs); !emitted)
        return failWith(kExitUsage, emitted.error());
    std::printf("%zu command lines in %s, their runs in %s; merge their results with: vantorel-host collect %s --csv FILE\n",
                values.size(), sweep.emitJobs.c_str(), runs.string().c_str(), shellQuoted(runs.string()).c_str());
    if (sweep.slurm)
        std::printf("as a Slurm job array: sbatch %s\n", shellQuoted(slurmScriptOf(sweep.emitJobs).string()).c_str());
    return kExitOk;
}

// sweep --plot: the columns can be drawn (before the runs), and drawing them (after).
Status checkSweepPlot(const SweepCommand& sweep, const std::vector<std::string>& keys, const em::Unit& unit) {
    if (sweep.plot.empty()) return {};
    if (const Status writable = checkWritable(sweep.plot); !writable) return writable;
    return checkPlot(sweep.plot, csvHeader(keys, unit), plotColumns(sweep.plotColumns, unit));
}

Status drawSweepPlot(const SweepCommand& sweep, const em::Unit& unit) {
    if (sweep.plot.empty()) return {};
    return plotCsv(sweep.csv, sweep.plot, plotColumns(sweep.plotColumns, unit));
}

}  // namespace


int runSweep(const SweepCommand& sweep) {
    catchInterruptions();
    const Result<std::vector<em::Override>> sets = overrides(sweep.emulator.sets);
    if (!sets) return failWith(kExitUsage, sets.error());
    // The unit file is read once, and parsed for every point.
    const Result<std::string> unitText = em::readUnitFileText(sweep.emulator.unitFile);
    if (!unitText) return failWith(kExitUsage, unitText.error());
    const Result<em::LoadedUnit> base = em::parseUnit(*unitText, sweep.emulator.unitFile, *sets);
    if (!base) return failWith(kExitUsage, base.error());
    const Result<SweepGrid> grid = sweepGrid(sweep.vary, base->unit);
    if (!grid) return failWith(kExitUsage, grid.error());
    // Every run's unit is checked before the first one starts.
    std::vector<em::LoadedUnit> units;
    for (const GridPoint& point : grid->points) {
        std::vector<em::Override> all = *sets;
        all.insert(all.end(), point.overrides.begin(), point.overrides.end());
        Result<em::LoadedUnit> loaded = em::parseUnit(*unitText, sweep.emulator.unitFile, all);
        if (!loaded) return failWith(kExitUsage, loaded.error());
        units.push_back(std::move(loaded).value());
    }
    // A job line and a plot's axis carry one varied key, set by one override.
    if ((!sweep.emitJobs.empty() || !sweep.plot.empty()) && grid->keys.size() != 1)
        return failWith(kExitUsage, "--emit-jobs and --plot take one --vary key, not " +
                                        std::to_string(grid->keys.size()));
    if (!sweep.emitJobs.empty()) {
        std::vector<double> values;
        for (const GridPoint& point : grid->points) {
            if (point.overrides.size() != 1 || point.overrides[0].path != grid->keys[0])
                return failWith(kExitUsage, "--emit-jobs cannot carry a mole fraction sweep (--vary " + grid->keys[0] +
                                                " also scales the feed's other fractions)");
            values.push_back(point.values[0]);
        }
        const auto claims = claimOutputs({sweep.emitJobs, sweep.slurm ? slurmScriptOf(sweep.emitJobs) : fs::path()});
        if (!claims) return failWith(kExitUsage, claims.error());
        return emitSweepJobs(sweep, grid->keys[0], values);
    }
    if (const Status plot = checkSweepPlot(sweep, grid->keys, units.front().unit); !plot)
        return failWith(kExitUsage, plot.error());
    Result<RunOptions> options = runOptions(sweep.emulator);
    if (!options) return failWith(kExitUsage, options.error());
    options->scilabOutput = "/dev/null";  // parallel runs would mix their output
    // Ours alone while the sweep runs: a second sweep given them is refused.
    const auto claims = claimOutputs({sweep.csv, sweep.plot});
    if (!claims) return failWith(kExitUsage, claims.error());
    Result<std::unique_ptr<SweepRows>> rows =
        SweepRows::open(sweep.csv, csvLine(csvHeader(grid->keys, units.front().unit)));
    if (!rows) return failWith(kExitUsage, rows.error());

    // Each job slot keeps one Scilab for its runs (each run with its own
    // working directory), or starts one per run with --fresh-scilab; a row
    // is written as its run ends, none for a run that an interruption stopped.
    std::atomic<std::size_t> done{0}, failed{0};
    std::atomic<bool> writeFailed{false};
    std::mutex progress;
    const bool terminal = isatty(STDERR_FILENO);
    runWorkers(units.size(), sweep.jobs, [&](WorkItems& items) {
        std::optional<ScilabSlot> slot;
        if (!sweep.freshScilab) slot.emplace(*options);
        for (std::optional<std::size_t> i; interruptionSignal() == 0 && (i = items.take());) {
            ChildEnding ending = ChildEnding::Ended;
            const em::RunResult result =
                slot ? slot->run(units[*i], &ending) : runScript(units[*i], *options, nullptr, &ending);
            if (ending == ChildEnding::Interrupted) break;
            if (!(*rows)->add(*i, csvLine(csvRow(grid->points[*i].values, units[*i].unit, result))))
                writeFailed = true;
            if (!result.end.completed) ++failed;
            const std::size_t finished = ++done;
            std::lock_guard lock(progress);
            if (terminal) std::fprintf(stderr, "\rsweep: %zu of %zu runs done", finished, units.size());
        }
    });
    if (terminal) std::fputc('\n', stderr);

    if (interruptionSignal() != 0) {
        std::printf("interrupted by %s after %zu of %zu runs (%zu failed); their rows are in %s, in the order "
                    "they ended\n",
                    signalName(interruptionSignal()), done.load(), units.size(), failed.load(), sweep.csv.c_str());
        return interruptedExit();
    }
    if (writeFailed || !(*rows)->putInOrder()) return failWith(kExitUsage, "cannot write " + sweep.csv);
    if (const Status plot = drawSweepPlot(sweep, units.front().unit); !plot) return failWith(kExitFailed, plot.error());
    if (failed == 0)
        std::printf("%zu runs, every one ran to its end; rows in %s\n", units.size(), sweep.csv.c_str());
    else
        std::printf("%zu runs, %zu failed (see the error column; their figures are blank); rows in %s\n",
                    units.size(), failed.load(), sweep.csv.c_str());
    return failed == 0 ? kExitOk : kExitFailed;
}

int collectRuns(const CollectCommand& collect) {
    for (const std::string& file : {collect.csv, collect.plot})
        if (const Status writable = file.empty() ? Status{} : checkWritable(file); !writable)
            return failWith(kExitUsage, writable.error());
    const auto claims = claimOutputs({collect.csv, collect.plot});
    if (!claims) return failWith(kExitUsage, claims.error());
    const Result<CollectedSweep> sweep = collectSweep(collect.runsDir);
    if (!sweep) return failWith(kExitUsage, sweep.error());
    const std::vector<std::string> columns = plotColumns(collect.plotColumns, sweep->unit);
    if (!collect.plot.empty())
        if (const Status plot = checkPlot(collect.plot, sweep->header, columns); !plot) return failWith(kExitUsage, plot.error());
    std::string text = csvLine(sweep->header);
    for (const std::vector<std::string>& row : sweep->rows) text += csvLine(row);
    if (const Status written = writeFileText(collect.csv, text); !written) return failWith(kExitUsage, written.error());
    std::printf("%zu runs, %s; rows in %s\n", sweep->rows.size(), collectedRunsText(*sweep).c_str(),
                collect.csv.c_str());
    if (!collect.plot.empty())
        if (const Status plot = plotCsv(collect.csv, collect.plot, columns); !plot) return failWith(kExitFailed, plot.error());
    return sweep->allCompleted ? kExitOk : kExitFailed;
}

}  // namespace vantorel::host
