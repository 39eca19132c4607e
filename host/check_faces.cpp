#include "host/check_faces.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "common/exact_number.h"
#include "host/diagnostics.h"
#include "host/emulator_options.h"
#include "host/sweep_csv.h"
#include "host/expected_results.h"
#include "host/file_text.h"
#include "host/job_file.h"
#include "host/junit_report.h"
#include "host/results_collector.h"
#include "host/scilab_run.h"
#include "host/sweep_plot.h"
#include "host/test_cases.h"

namespace vantorel::host {
namespace {

namespace em = vantorel::emulator;
namespace fs = std::filesystem;

std::string differencesLine(std::size_t count, const std::string& file) {
    return std::to_string(count) + (count == 1 ? " difference" : " differences") + " from " + file;
}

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

// One case run and compared; never throws, every failure is the case's verdict.
CaseReport runCase(const TestCase& test, const TestCommand& command) {
    const auto start = std::chrono::steady_clock::now();
    CaseReport report;
    report.suite = test.suite;
    report.name = test.name;
    const auto finish = [&](CaseReport::Verdict verdict, std::string message, std::string details = "") {
        report.verdict = verdict;
        report.message = std::move(message);
        report.details = std::move(details);
        report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return report;
    };
    using Verdict = CaseReport::Verdict;
    const Result<ExpectedResults> expected = readExpectedResults(test.expected);
    if (!expected) return finish(Verdict::error, expected.error());
    const Result<CaseFiles> files = caseFiles(test.expected, expected->unit, expected->script);
    if (!files) return finish(Verdict::error, files.error());
    const Result<std::vector<em::Override>> sets = overrides(expected->sets);
    if (!sets) return finish(Verdict::error, test.expected.string() + ": " + sets.error());
    const Result<em::LoadedUnit> loaded = em::loadUnitFile(files->unit, *sets);
    if (!loaded) return finish(Verdict::error, loaded.error());
    Result<RunOptions> options =
        runOptions({files->unit.string(), files->script.string(), command.scilab, command.gateway, expected->sets});
    if (!options) return finish(Verdict::error, options.error());
    options->scilabOutput = "/dev/null";  // cases run side by side; the results say how a script stopped
    const em::RunResult result = runScript(*loaded, *options);
    const std::vector<Difference> differences = compareResults(*expected, checkedResults(loaded->unit, result));
    if (differences.empty()) return finish(Verdict::passed, "");
    std::string details = differenceTable(differences);
    if (!result.end.completed) details += "  the script stopped: " + result.end.error + "\n";
    return finish(Verdict::failed, differencesLine(differences.size(), test.expected.string()), details);
}

std::string caseName(const CaseReport& report) {
    return report.suite.empty() ? report.name : report.suite + "/" + report.name;
}

}  // namespace

int checkedRunExit(const RunCommand& run, const em::LoadedUnit& loaded, const em::RunResult& result, int code) {
    if (run.check.empty() && run.saveExpected.empty()) return code;
    const Json got = checkedResults(loaded.unit, result);
    if (!run.saveExpected.empty()) {
        const std::string text =
            expectedResultsText(got, run.saveExpected, run.emulator.unitFile, run.emulator.script, run.emulator.sets);
        if (const Status written = writeFileText(run.saveExpected, text); !written) return failWith(kExitUsage, written.error());
        std::printf("\nexpected results written to %s\n", run.saveExpected.c_str());
    }
    if (run.check.empty()) return code;
    const Result<ExpectedResults> expected = readExpectedResults(run.check);
    if (!expected) return failWith(kExitUsage, expected.error());
    const std::vector<Difference> differences = compareResults(*expected, got);
    if (differences.empty()) {
        std::printf("\ncheck: the results are as expected (%s)\n", run.check.c_str());
        return kExitOk;
    }
    std::printf("\ncheck: %s\n%s", differencesLine(differences.size(), run.check).c_str(),
                differenceTable(differences).c_str());
    return kExitDifferent;
}

int testFace(const TestCommand& test) {
    const Result<std::vector<TestCase>> cases = findTestCases(test.paths);
    if (!cases) return failWith(kExitUsage, cases.error());
    std::vector<CaseReport> reports(cases->size());
    std::atomic<std::size_t> next{0};
    std::mutex printing;
    auto worker = [&] {
        for (std::size_t i; (i = next++) < cases->size();) {
            reports[i] = runCase((*cases)[i], test);
            const CaseReport& r = reports[i];
            std::lock_guard lock(printing);
            switch (r.verdict) {
            case CaseReport::Verdict::passed: std::printf("ok     %s (%.2f s)\n", caseName(r).c_str(), r.seconds); break;
            case CaseReport::Verdict::failed:
                std::printf("FAIL   %s: %s\n%s", caseName(r).c_str(), r.message.c_str(), r.details.c_str());
                break;
            case CaseReport::Verdict::error: std::printf("ERROR  %s: %s\n", caseName(r).c_str(), r.message.c_str()); break;
            }
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned j = 0; j < std::min<std::size_t>(test.jobs, cases->size()); ++j) workers.emplace_back(worker);
    for (std::thread& t : workers) t.join();

    std::size_t failed = 0, errors = 0;
    for (const CaseReport& r : reports) {
        failed += r.verdict == CaseReport::Verdict::failed;
        errors += r.verdict == CaseReport::Verdict::error;
    }
    std::printf("%zu cases: %zu passed, %zu failed, %zu could not run\n", reports.size(),
                reports.size() - failed - errors, failed, errors);
    if (!test.junit.empty())
        if (const Status written = writeFileText(test.junit, junitXml("vantorel-host test", reports)); !written)
            return failWith(kExitUsage, written.error());
    return errors ? kExitUsage : failed ? kExitDifferent : kExitOk;
}

int collectFace(const CollectCommand& collect) {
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

int emitJobsFace(const SweepCommand& sweep, const std::string& key, const std::vector<double>& values) {
    std::error_code ignored;
    const JobCommand command{fs::read_symlink("/proc/self/exe", ignored), sweep.emulator.unitFile, sweep.emulator.script,
                             sweep.emulator.scilab, sweep.emulator.gateway};
    SweepPlan plan{key, sweep.emulator.sets, {}};
    for (const double value : values) plan.runs.push_back({exactNumberText(value), ""});
    const fs::path runs = sweep.runsDir.empty() ? fs::path(sweep.emitJobs).replace_extension(".runs") : fs::path(sweep.runsDir);
    if (const Status emitted = emitJobs(command, plan, sweep.emitJobs, runs); !emitted)
        return failWith(kExitUsage, emitted.error());
    std::printf("%zu command lines in %s, their runs in %s; merge their results with: vantorel-host collect %s --csv FILE\n",
                values.size(), sweep.emitJobs.c_str(), runs.c_str(), shellQuoted(runs.string()).c_str());
    return kExitOk;
}

Status checkSweepPlot(const SweepCommand& sweep, const std::vector<std::string>& keys, const em::Unit& unit) {
    if (sweep.plot.empty()) return {};
    return checkPlot(sweep.plot, csvHeader(keys, unit), plotColumns(sweep.plotColumns, unit));
}

Status drawSweepPlot(const SweepCommand& sweep, const em::Unit& unit) {
    if (sweep.plot.empty()) return {};
    return plotCsv(sweep.csv, sweep.plot, plotColumns(sweep.plotColumns, unit));
}

}  // namespace vantorel::host
