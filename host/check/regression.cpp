#include "host/check/regression.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <sstream>

#include "host/check/expected_results.h"
#include "host/check/junit_report.h"
#include "host/check/test_cases.h"
#include "host/diagnostics.h"
#include "host/engine/child_process.h"
#include "host/engine/file_text.h"
#include "host/engine/interruption.h"
#include "host/engine/scilab_run.h"
#include "host/engine/worker_pool.h"

namespace vantorel::host {
namespace {

namespace em = vantorel::emulator;

std::string differencesLine(std::size_t count, const std::string& file) {
    return std::to_string(count) + (count == 1 ? " difference" : " differences") + " from " + file;
}

// One case run and compared; never throws, every failure is the case's
// verdict. ending says whether its run was interrupted.
CaseReport runCase(const TestCase& test, const TestCommand& command, ChildEnding& ending) {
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
    const std::optional<double> seconds = expected->timeout ? expected->timeout : command.timeout;
    if (seconds) options->timeout = std::chrono::milliseconds(static_cast<long long>(std::ceil(*seconds * 1000)));
    const em::RunResult result = runScript(*loaded, *options, nullptr, &ending);
    if (ending == ChildEnding::TimedOut) {
        std::ostringstream limit;
        limit << *seconds;
        return finish(Verdict::error, "timed out: the script ran longer than " + limit.str() + " s (" +
                                          (expected->timeout ? "the case's \"timeout\"" : "--timeout") +
                                          ") and was stopped");
    }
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

Status checkRunCheck(const RunCheck& asked) {
    if (!asked.check.empty())
        if (const Result<ExpectedResults> expected = readExpectedResults(asked.check); !expected) return expected.failure();
    if (!asked.saveExpected.empty()) return checkWritable(asked.saveExpected);
    return {};
}

int checkedRunExit(const RunCheck& asked, const EmulatorOptions& run, const em::LoadedUnit& loaded,
                   const em::RunResult& result, int code) {
    if (asked.check.empty() && asked.saveExpected.empty()) return code;
    const Json got = checkedResults(loaded.unit, result);
    if (!asked.saveExpected.empty()) {
        const std::string text = expectedResultsText(got, asked.saveExpected, run.unitFile, run.script, run.sets);
        if (const Status written = writeFileText(asked.saveExpected, text); !written) return failWith(kExitUsage, written.error());
        std::printf("\nexpected results written to %s\n", asked.saveExpected.c_str());
    }
    if (asked.check.empty()) return code;
    const Result<ExpectedResults> expected = readExpectedResults(asked.check);
    if (!expected) return failWith(kExitUsage, expected.error());
    const std::vector<Difference> differences = compareResults(*expected, got);
    if (differences.empty()) {
        std::printf("\ncheck: the results are as expected (%s)\n", asked.check.c_str());
        return kExitOk;
    }
    std::printf("\ncheck: %s\n%s", differencesLine(differences.size(), asked.check).c_str(),
                differenceTable(differences).c_str());
    return kExitDifferent;
}

int runTestCases(const TestCommand& test) {
    const Result<std::vector<TestCase>> cases = findTestCases(test.paths);
    if (!cases) return failWith(kExitUsage, cases.error());
    if (!test.junit.empty())
        if (const Status writable = checkWritable(test.junit); !writable) return failWith(kExitUsage, writable.error());
    catchInterruptions();
    std::vector<std::optional<CaseReport>> done(cases->size());
    std::mutex printing;
    runWorkers(cases->size(), test.jobs, [&](WorkItems& items) {
        for (std::optional<std::size_t> i; interruptionSignal() == 0 && (i = items.take());) {
            ChildEnding ending = ChildEnding::Ended;
            CaseReport report = runCase((*cases)[*i], test, ending);
            if (ending == ChildEnding::Interrupted) break;  // not a verdict on the case
            const CaseReport& r = *(done[*i] = std::move(report));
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
    });

    // The cases done, in their order: all of them unless a signal came.
    std::vector<CaseReport> reports;
    for (std::optional<CaseReport>& r : done)
        if (r) reports.push_back(std::move(*r));
    std::size_t failed = 0, errors = 0;
    for (const CaseReport& r : reports) {
        failed += r.verdict == CaseReport::Verdict::failed;
        errors += r.verdict == CaseReport::Verdict::error;
    }
    const bool interrupted = interruptionSignal() != 0;
    if (interrupted)
        std::printf("interrupted by %s after %zu of %zu cases: ", signalName(interruptionSignal()), reports.size(),
                    cases->size());
    std::printf("%zu cases: %zu passed, %zu failed, %zu could not run\n", reports.size(),
                reports.size() - failed - errors, failed, errors);
    std::fflush(stdout);
    if (!test.junit.empty())
        if (const Status written = writeFileText(test.junit, junitXml("vantorel-host test", reports)); !written)
            return failWith(kExitUsage, written.error());
    if (interrupted) return interruptedExit();
    return errors ? kExitUsage : failed ? kExitDifferent : kExitOk;
}

}  // namespace vantorel::host
