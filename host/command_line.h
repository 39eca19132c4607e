// The command line of vantorel-host, every face of it, read by CLI11:
// serve (the scripted face) and, where the build has the emulator, run,
// sweep, emulate, test and collect. It prints nothing: it gives the command, the help text asked for,
// or the usage error with the help of the command that was misused.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantorel::host {

struct ServeOptions {
    std::filesystem::path directory;
    std::size_t blockSize = 65536;
    std::filesystem::path replies;
    std::optional<std::filesystem::path> record;  // none: requests are not recorded
    std::size_t compoundCount = 0;
    std::optional<std::filesystem::path> keepReports;
    bool stopOnStdinEof = false;
};

// What run and sweep share.
struct EmulatorOptions {
    std::string unitFile, script, scilab, gateway;
    std::vector<std::string> sets;  // KEY=VALUE overrides of the unit file
    double timeout = 0;             // seconds a run may take; 0: no limit
};

struct RunCommand {
    EmulatorOptions emulator;
    std::string results;  // empty: no JSON file
    std::string record;   // empty: requests are not recorded
    bool keepDirectory = false;
    std::string check, saveExpected;  // expected-results files (expected_results.h); empty: none
};

struct SweepCommand {
    EmulatorOptions emulator;
    std::vector<std::string> vary;  // KEY=FROM:TO:N each, swept as a grid
    std::string csv;
    unsigned jobs = 1;
    bool freshScilab = false;       // one Scilab per run, not one per job slot (scilab_slot.h)
    std::string emitJobs, runsDir;  // a job file for another engine instead of running (job_file.h)
    std::string plot;               // an image of the CSV (sweep_plot.h)
    std::vector<std::string> plotColumns;
};

// The modelled unit answering the Scilab sessions of a directory until interrupted.
struct EmulateCommand {
    std::string unitFile, directory;  // directory: where the ID file goes (default: the current one)
    std::vector<std::string> sets;    // KEY=VALUE overrides of the unit file
    std::string results, record;      // empty: no JSON file, no record
    bool verbose = false;             // a line per request
    int stopWith = 0;                 // a process whose end ends serving; 0: none
};

// Every regression case found in paths (test_cases.h).
struct TestCommand {
    std::vector<std::string> paths;
    std::string junit, scilab, gateway;
    unsigned jobs = 1;
};

// The results of a sweep's job file merged into its CSV.
struct CollectCommand {
    std::string runsDir, csv, plot;
    std::vector<std::string> plotColumns;
};

struct HelpText {
    std::string text;  // for stdout
};

struct UsageError {
    std::string message;
    std::string help;  // of the command that was misused, for stderr after the message
};

using CommandLine =
    std::variant<ServeOptions, RunCommand, SweepCommand, EmulateCommand, TestCommand, CollectCommand, HelpText,
                 UsageError>;

// The arguments after the program's name.
CommandLine parseCommandLine(std::span<const std::string_view> args);

}  // namespace vantorel::host
