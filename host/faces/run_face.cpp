// The run face: one script against a modelled unit operation, started in
// real Scilab. Exit codes as in diagnostics.h: 0 when the script ran to its
// end, 1 when it stopped on a Scilab error, 2 for a bad unit file or command
// line; --check gives 0 or 3 instead (regression.h).
#include <CLI/CLI.hpp>
#include <cstdio>

#include "emulator/results_json.h"
#include "emulator/unit_file.h"
#include "host/check/expected_results.h"
#include "host/check/regression.h"
#include "host/diagnostics.h"
#include "host/engine/interruption.h"
#include "host/engine/scilab_run.h"
#include "host/face.h"
#include "host/faces/face_options.h"
#include "host/faces/run_outputs.h"
#include "host/option_names.h"

namespace vantorel::host {
namespace {

namespace em = vantorel::emulator;

struct RunCommand {
    EmulatorOptions emulator;
    std::string results;  // empty: no JSON file
    std::string record;   // empty: requests are not recorded
    bool keepDirectory = false;
    RunCheck check;  // expected-results files (expected_results.h); empty: none
};

int runFace(const RunCommand& run) {
    catchInterruptions();
    const Result<std::vector<em::Override>> sets = overrides(run.emulator.sets);
    if (!sets) return failWith(kExitUsage, sets.error());
    const Result<em::LoadedUnit> loaded = em::loadUnitFile(run.emulator.unitFile, *sets);
    if (!loaded) return failWith(kExitUsage, loaded.error());
    Result<RunOptions> options = runOptions(run.emulator);
    if (!options) return failWith(kExitUsage, options.error());
    options->keepDirectory = run.keepDirectory;
    if (const Status checks = checkRunCheck(run.check); !checks) return failWith(kExitUsage, checks.error());
    // Output files are opened before Scilab starts, so that a bad path costs no run.
    RunOutputs outputs;
    if (const Status opened = outputs.open(run.results, run.record); !opened)
        return failWith(kExitUsage, opened.error());
    options->observe = outputs.observer();

    std::string directory;
    std::fflush(stdout);
    const em::RunResult result = runScript(*loaded, *options, &directory);
    std::fputs(("\n" + em::summaryText(loaded->unit, result)).c_str(), stdout);
    if (run.keepDirectory) std::printf("\nworking directory kept: %s\n", directory.c_str());
    if (const Status written = outputs.writeResults(em::resultsJson(loaded->unit, result)); !written)
        return failWith(kExitUsage, written.error());
    if (interruptionSignal() != 0) return interruptedExit();
    if (outputs.recordFailed()) return kExitFailed;
    return checkedRunExit(run.check, run.emulator, *loaded, result, result.end.completed ? kExitOk : kExitFailed);
}


class RunFace final : public Face {
public:
    CLI::App& add(CLI::App& app) override {
        CLI::App* sub =
            app.add_subcommand(kRunCommand, "Runs a Scilab unit operation script against a modelled unit operation.");
        addEmulatorOptions(*sub, run_.emulator);
        sub->add_option(kResultsOption, run_.results, "also write the results as JSON to this file");
        sub->add_option("--record", run_.record, "writes each request to FILE as it is served, as serve --record does")
            ->type_name("FILE");
        sub->add_flag("--keep-dir", run_.keepDirectory, "keep the run's working directory and say where it is");
        const Tolerance defaults;
        char tolerances[160];
        std::snprintf(tolerances, sizeof tolerances,
                      "numbers within a relative tolerance of %g or an absolute one of %g", defaults.relative,
                      defaults.absolute);
        sub->add_option("--check", run_.check.check,
                        std::string("compare the results with an expected-results file: ") + tolerances +
                            " unless the file sets others (for any key), texts exactly; exit 3 on a difference")
            ->type_name("EXPECTED.json");
        sub->add_option("--save-expected", run_.check.saveExpected,
                        "write this run's results as an expected-results file")
            ->type_name("FILE");
        return *sub;
    }

    int run() override { return runFace(run_); }

private:
    RunCommand run_;
};

const bool registered = registerFace<RunFace>(kRunRank);

}  // namespace
}  // namespace vantorel::host
