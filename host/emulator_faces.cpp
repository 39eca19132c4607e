#include "host/emulator_faces.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "emulator/results.h"
#include "emulator/unit_file.h"
#include "host/check_faces.h"
#include "host/diagnostics.h"
#include "host/emulator_options.h"
#include "host/interruption.h"
#include "host/request_record.h"
#include "host/scilab_run.h"
#include "host/scilab_slot.h"
#include "host/sweep_csv.h"
#include "host/sweep_grid.h"
#include "host/sweep_rows.h"

namespace vantorel::host {

namespace em = vantorel::emulator;

namespace {

// The message and exit code of a run or sweep that a signal ended, once
// Scilab, the host's objects and the working directories are gone.
int interruptedExit() {
    printDiagnostic(std::string("interrupted by ") + signalName(interruptionSignal()) +
                    "; Scilab was stopped and the run's objects and directories removed");
    return interruptedExitCode();
}

}  // namespace

int runFace(const RunCommand& run) {
    catchInterruptions();
    const Result<std::vector<em::Override>> sets = overrides(run.emulator.sets);
    if (!sets) return failWith(kExitUsage, sets.error());
    const Result<em::LoadedUnit> loaded = em::loadUnitFile(run.emulator.unitFile, *sets);
    if (!loaded) return failWith(kExitUsage, loaded.error());
    Result<RunOptions> options = runOptions(run.emulator);
    if (!options) return failWith(kExitUsage, options.error());
    options->keepDirectory = run.keepDirectory;
    // Output files are opened before Scilab starts, so that a bad path costs no run.
    std::ofstream resultsFile;
    if (!run.results.empty()) {
        resultsFile.open(run.results, std::ios::binary | std::ios::trunc);
        if (!resultsFile) return failWith(kExitUsage, "cannot write " + run.results);
    }
    RecordFile record;
    std::atomic<bool> recordFailed{false};
    if (!run.record.empty()) {
        if (const Status opened = record.open(run.record); !opened) return failWith(kExitUsage, opened.error());
        options->observe = [&](std::span<const std::byte> request, const hostend::DecodedRequest& decoded) {
            if (!record.append(request, decoded) && !recordFailed.exchange(true))
                printDiagnostic("writing the record file " + run.record + " failed");
        };
    }

    std::string directory;
    std::fflush(stdout);
    const em::RunResult result = runScript(*loaded, *options, &directory);
    std::fputs(("\n" + em::summaryText(loaded->unit, result)).c_str(), stdout);
    if (run.keepDirectory) std::printf("\nworking directory kept: %s\n", directory.c_str());
    if (resultsFile.is_open()) {
        resultsFile << em::resultsJson(loaded->unit, result);
        resultsFile.close();
        if (!resultsFile) return failWith(kExitUsage, "cannot write " + run.results);
    }
    if (interruptionSignal() != 0) return interruptedExit();
    if (recordFailed) return kExitFailed;
    return checkedRunExit(run, *loaded, result, result.end.completed ? kExitOk : kExitFailed);
}

int sweepFace(const SweepCommand& sweep) {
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
        return emitJobsFace(sweep, grid->keys[0], values);
    }
    if (const Status plot = checkSweepPlot(sweep, grid->keys, units.front().unit); !plot)
        return failWith(kExitUsage, plot.error());
    Result<RunOptions> options = runOptions(sweep.emulator);
    if (!options) return failWith(kExitUsage, options.error());
    options->scilabOutput = "/dev/null";  // parallel runs would mix their output
    Result<std::unique_ptr<SweepRows>> rows =
        SweepRows::open(sweep.csv, csvLine(csvHeader(grid->keys, units.front().unit)));
    if (!rows) return failWith(kExitUsage, rows.error());

    // Each job slot keeps one Scilab for its runs (each run with its own
    // working directory), or starts one per run with --fresh-scilab; a row
    // is written as its run ends, none for a run that an interruption stopped.
    std::atomic<std::size_t> next{0}, done{0}, failed{0};
    std::atomic<bool> writeFailed{false};
    std::mutex progress;
    const bool terminal = isatty(STDERR_FILENO);
    auto worker = [&] {
        std::optional<ScilabSlot> slot;
        if (!sweep.freshScilab) slot.emplace(*options);
        for (std::size_t i; interruptionSignal() == 0 && (i = next++) < units.size();) {
            ChildEnding ending = ChildEnding::Ended;
            const em::RunResult result =
                slot ? slot->run(units[i], &ending) : runScript(units[i], *options, nullptr, &ending);
            if (ending == ChildEnding::Interrupted) break;
            if (!(*rows)->add(i, csvLine(csvRow(grid->points[i].values, units[i].unit, result))))
                writeFailed = true;
            if (!result.end.completed) ++failed;
            const std::size_t finished = ++done;
            std::lock_guard lock(progress);
            if (terminal) std::fprintf(stderr, "\rsweep: %zu of %zu runs done", finished, units.size());
        }
    };
    std::vector<std::thread> workers;
    for (unsigned j = 0; j < std::min<std::size_t>(sweep.jobs, units.size()); ++j) workers.emplace_back(worker);
    for (std::thread& t : workers) t.join();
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

}  // namespace vantorel::host
