#include "host/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <thread>

#include "protocol/block.h"
#ifdef VANTOREL_EMULATOR_FACES
#include "host/expected_results.h"
#endif

namespace vantorel::host {
namespace {

// The options as CLI11 fills them; numbers are checked afterwards, so that
// their messages say what the option needs.
struct ServeWords {
    std::string directory, replies, record, keepReports;
    std::string size, compounds;
    bool stdinStop = false;
};

bool parseCount(std::string_view text, std::uint64_t max, std::size_t& value) {
    std::uint64_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || parsed > max) return false;
    value = static_cast<std::size_t>(parsed);
    return true;
}

void addServe(CLI::App& app, ServeWords& w) {
    CLI::App* serve = app.add_subcommand("serve", "Answers each request with the next line of a reply script.");
    serve->allow_extras();
    serve->add_option("--dir", w.directory, "where the ID file goes (and the gateway writes its report)")
        ->type_name("DIR");
    serve->add_option("--size", w.size, "the block's size in bytes (default 65536)")->type_name("BYTES");
    serve->add_option("--replies", w.replies, "the reply script")->type_name("FILE");
    serve->add_option("--record", w.record, "writes each request to FILE before its reply (none: no record)")
        ->type_name("FILE");
    serve->add_option("--compounds", w.compounds, "compound count, for the per-compound arrays of requests")
        ->type_name("N");
    serve->add_option("--keep-reports", w.keepReports,
                      "copies DIR/Report.txt to DIR2/report-N.txt while serving the N-th setReport "
                      "(DIR2/report-N.missing when absent)")
        ->type_name("DIR2");
    serve->add_flag("--stdin-stop", w.stdinStop, "ends serving at the end of standard input");
}

std::variant<ServeOptions, std::string> serveOptions(const ServeWords& w) {
    ServeOptions options;
    if (w.directory.empty() || w.replies.empty()) return std::string("--dir and --replies are required");
    options.directory = w.directory;
    options.replies = w.replies;
    if (!w.record.empty()) options.record = w.record;
    if (!w.keepReports.empty()) options.keepReports = w.keepReports;
    options.stopOnStdinEof = w.stdinStop;
    if (!w.size.empty() && (!parseCount(w.size, std::numeric_limits<std::size_t>::max(), options.blockSize) ||
                            options.blockSize < kInt32Size))
        return "--size needs a number of bytes of at least 4, not \"" + w.size + "\"";
    if (!w.compounds.empty() &&
        !parseCount(w.compounds, std::numeric_limits<std::int32_t>::max(), options.compoundCount))
        return "--compounds needs a number of compounds, not \"" + w.compounds + "\"";
    return options;
}

#ifdef VANTOREL_EMULATE_FACE
void addEmulate(CLI::App& app, EmulateCommand& emulate) {
    CLI::App* sub = app.add_subcommand(
        "emulate", "Answers the Scilab sessions of a directory from a modelled unit operation, until interrupted.");
    sub->allow_extras();
    sub->add_option("unit", emulate.unitFile, "the unit file (JSON)")->required();
    sub->add_option("--dir", emulate.directory, "where the ID file goes: Scilab's current directory (default: this one)")
        ->type_name("DIR");
    sub->add_option("--set", emulate.sets,
                    "KEY=VALUE: overrides a value of the unit file, e.g. feeds[0].temperature=360");
    sub->add_option("--results", emulate.results, "at the end, also write the last session's results as JSON to this file")
        ->type_name("FILE");
    sub->add_option("--record", emulate.record, "writes each request to FILE as it is served, as serve --record does")
        ->type_name("FILE");
    sub->add_flag("--verbose", emulate.verbose, "print a line for every request");
    sub->add_option("--stop-with", emulate.stopWith, "end as on SIGTERM once the process PID has ended")
        ->type_name("PID")
        ->check(CLI::PositiveNumber);
}

#endif

#ifdef VANTOREL_EMULATOR_FACES
void addEmulator(CLI::App& app, EmulatorOptions& e) {
    app.allow_extras();
    app.add_option("unit", e.unitFile, "the unit file (JSON)")->required();
    app.add_option("script", e.script, "the Scilab script to run")->required()->check(CLI::ExistingFile);
    app.add_option("--set", e.sets, "KEY=VALUE: overrides a value of the unit file, e.g. feeds[0].temperature=360");
    app.add_option("--scilab", e.scilab, "the scilab-cli to run (default: on PATH)");
    app.add_option("--gateway", e.gateway, "the gateway's loader.sce (default: beside this program)");
    app.add_option("--timeout", e.timeout, "stops a run of the script after this many seconds (default: no limit)")
        ->type_name("SECONDS")
        ->check(CLI::PositiveNumber);
}

void addRun(CLI::App& app, RunCommand& run) {
    CLI::App* sub = app.add_subcommand("run", "Runs a Scilab unit operation script against a modelled unit operation.");
    addEmulator(*sub, run.emulator);
    sub->add_option("--results", run.results, "also write the results as JSON to this file");
    sub->add_option("--record", run.record, "writes each request to FILE as it is served, as serve --record does")
        ->type_name("FILE");
    sub->add_flag("--keep-dir", run.keepDirectory, "keep the run's working directory and say where it is");
    const Tolerance defaults;
    char tolerances[160];
    std::snprintf(tolerances, sizeof tolerances, "numbers within a relative tolerance of %g or an absolute one of %g",
                  defaults.relative, defaults.absolute);
    sub->add_option("--check", run.check,
                    std::string("compare the results with an expected-results file: ") + tolerances +
                        " unless the file sets others (for any key), texts exactly; exit 3 on a difference")
        ->type_name("EXPECTED.json");
    sub->add_option("--save-expected", run.saveExpected, "write this run's results as an expected-results file")
        ->type_name("FILE");
}

void addPlot(CLI::App& sub, std::string& plot, std::vector<std::string>& columns) {
    sub.add_option("--plot", plot, "draw the CSV with gnuplot into an image (.svg or .png)")->type_name("FILE");
    sub.add_option("--plot-column", columns,
                   "a column to draw against the varied value (its name, with or without its unit; "
                   "default: the output parameters); give it again for more")
        ->type_name("NAME")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void addTest(CLI::App& app, TestCommand& test) {
    CLI::App* sub = app.add_subcommand("test", "Runs every regression case (an expected-results file) found in PATHs.");
    sub->allow_extras();
    sub->add_option("path", test.paths, "a case file, or a folder searched for them (default: the current folder)")
        ->type_name("PATH");
    sub->add_option("--junit", test.junit, "write a JUnit XML report for CI servers")->type_name("FILE");
    sub->add_option("--scilab", test.scilab, "the scilab-cli to run (default: on PATH)");
    sub->add_option("--gateway", test.gateway, "the gateway's loader.sce (default: beside this program)");
    sub->add_option("--jobs", test.jobs, "cases at a time")->check(CLI::PositiveNumber);
}

void addCollect(CLI::App& app, CollectCommand& collect) {
    CLI::App* sub = app.add_subcommand("collect", "Merges the results of a sweep's job file into the sweep's CSV.");
    sub->allow_extras();
    sub->add_option("dir", collect.runsDir, "the runs folder of sweep --emit-jobs")->required()->type_name("DIR");
    sub->add_option("--csv", collect.csv, "the file for one row per run")->required();
    addPlot(*sub, collect.plot, collect.plotColumns);
}

void addSweep(CLI::App& app, SweepCommand& sweep) {
    CLI::App* sub =
        app.add_subcommand("sweep", "Runs a Scilab unit operation script at many values of one key of the unit file.");
    addEmulator(*sub, sweep.emulator);
    sub->add_option("--vary", sweep.vary,
                    "KEY=FROM:TO:N: N evenly spaced values of KEY; several sweep their grid; "
                    "feeds[F].composition[C] scales the feed's other mole fractions to keep the sum 1")
        ->required()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    sub->add_option("--csv", sweep.csv, "the file for one row per run (required unless --emit-jobs)");
    sub->add_option("--jobs", sweep.jobs, "runs at a time: job slots, each with a Scilab of its own kept for its runs")
        ->check(CLI::PositiveNumber);
    sub->add_flag("--fresh-scilab", sweep.freshScilab,
                  "start a new Scilab for every run, as run does (slower; for a script that changes its Scilab "
                  "session in ways the reset between runs does not undo)");
    sub->add_option("--emit-jobs", sweep.emitJobs,
                    "instead of running, write one shell command line per run to FILE, for GNU parallel or a job array")
        ->type_name("FILE");
    sub->add_option("--runs-dir", sweep.runsDir,
                    "with --emit-jobs: the folder of the runs' working directories (default: FILE.runs)")
        ->type_name("DIR");
    addPlot(*sub, sweep.plot, sweep.plotColumns);
}
#endif

// CLI11's error in this program's words where the program had its own:
// "--record: 1 required TEXT missing" is "--record needs a value".
std::string usageMessage(const CLI::ParseError& e) {
    const std::string what = e.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && what.rfind("--", 0) == 0 &&
        what.find(':') != std::string::npos)
        return what.substr(0, what.find(':')) + " needs a value";
    return what;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
    CLI::App app{"The reference unit operation host.", "vantorel-host"};
    // As the program always did: an option given twice counts with its last value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.allow_extras();
    ServeWords serve;
    addServe(app, serve);
#ifdef VANTOREL_EMULATOR_FACES
    RunCommand run;
    SweepCommand sweep;
    sweep.jobs = std::max(1u, std::thread::hardware_concurrency());
    TestCommand test;
    CollectCommand collect;
    addRun(app, run);
    addSweep(app, sweep);
    addTest(app, test);
    addCollect(app, collect);
#endif
#ifdef VANTOREL_EMULATE_FACE
    EmulateCommand emulate;
    addEmulate(app, emulate);
#endif
    if (args.empty()) return UsageError{"no command given", app.help()};

    std::vector<std::string> words(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        return HelpText{chosen.empty() ? app.help() : chosen.front()->help()};
    } catch (const CLI::ParseError& e) {
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        return UsageError{usageMessage(e), chosen.empty() ? app.help() : chosen.front()->help()};
    }

    // Extras are allowed only to be named here, the first one as it stands.
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    if (chosen.empty()) {
        const std::vector<std::string> extras = app.remaining();
        return UsageError{extras.empty() ? "no command given" : "unknown command " + extras.front(), app.help()};
    }
    if (const std::vector<std::string> extras = chosen.front()->remaining(); !extras.empty())
        return UsageError{"unknown option " + extras.front(), chosen.front()->help()};
    const std::string face = chosen.front()->get_name();
#ifdef VANTOREL_EMULATE_FACE
    if (face == "emulate") {
        if (emulate.directory.empty()) emulate.directory = ".";
        return emulate;
    }
#endif
#ifdef VANTOREL_EMULATOR_FACES
    if (face == "run") return run;
    if (face == "sweep") {
        const char* wrong = sweep.csv.empty() && sweep.emitJobs.empty() ? "sweep needs --csv, or --emit-jobs to run elsewhere"
                            : !sweep.emitJobs.empty() && (!sweep.csv.empty() || !sweep.plot.empty())
                                ? "with --emit-jobs the runs happen elsewhere: give --csv and --plot to collect"
                                : nullptr;
        if (wrong) return UsageError{wrong, chosen.front()->help()};
        return sweep;
    }
    if (face == "test") {
        if (test.paths.empty()) test.paths.push_back(".");
        return test;
    }
    if (face == "collect") return collect;
#endif
    std::variant<ServeOptions, std::string> options = serveOptions(serve);
    if (auto* message = std::get_if<std::string>(&options)) return UsageError{*message, chosen.front()->help()};
    return std::get<ServeOptions>(options);
}

}  // namespace vantorel::host
