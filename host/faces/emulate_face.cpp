// The emulate face: the host objects and the ID file in a directory, and the
// modelled unit operation answering every Scilab session that loads the
// gateway there (emulated_sessions.h), until a signal (SIGINT, SIGTERM,
// SIGHUP; on Windows the console's Ctrl-C, Ctrl-Break and closing) or the
// end of the --stop-with process ends it. Then it prints the last session's
// summary as run does, writes --results, removes the ID file and the
// objects, and exits with 128 + the signal (0 when the --stop-with process
// ended). A bad unit file or command line exits 2 before anything is made;
// a directory another living host serves, or objects that cannot be made, 1.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <mutex>

#include "emulator/results_json.h"
#include "emulator/unit_file.h"
#include "host/diagnostics.h"
#include "host/engine/emulated_sessions.h"
#include "host/engine/interruption.h"
#include "host/engine/serving_thread.h"
#include "host/engine/unit_overrides.h"
#include "host/face.h"
#include "host/faces/run_outputs.h"
#include "host/option_names.h"
#include "hostend/process_checks.h"

namespace vantorel::host {
namespace {

namespace em = vantorel::emulator;
namespace fs = std::filesystem;

// Room for compound x compound replies, as a run has.
constexpr std::size_t kBlockSize = 1 << 20;
constexpr int kWatchMs = 200;

struct EmulateCommand {
    std::string unitFile, directory = ".";  // directory: where the ID file goes
    std::vector<std::string> sets;          // KEY=VALUE overrides of the unit file
    std::string results, record;            // empty: no JSON file, no record
    bool verbose = false;                   // a line per request
    int stopWith = 0;                       // a process whose end ends serving; 0: none
};

// A line as it happens; lines from the serving thread and this one do not mix.
void printLine(const std::string& line) {
    static std::mutex lock;
    std::lock_guard hold(lock);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Waits for a signal, the end of serving, or the end of the --stop-with process.
void waitForTheEnd(const ServingThread& serving, int stopWith) {
    while (!awaitInterruption(kWatchMs))
        if (serving.ended() || (stopWith > 0 && !hostend::processRunsNow(stopWith))) return;
}

std::string lastSessionText(const EmulatedSessions& sessions) {
    if (sessions.sessionCount() == 0) return "no Scilab session made a request";
    const std::string who = processesText(sessions.sessionProcesses());
    return "the last session (session " + std::to_string(sessions.sessionCount()) +
           (who.empty() ? "" : ", Scilab " + who) + ")";
}

int emulateFace(const EmulateCommand& emulate) {
    catchInterruptions();
    const Result<std::vector<em::Override>> sets = overrides(emulate.sets);
    if (!sets) return failWith(kExitUsage, sets.error());
    const Result<em::LoadedUnit> loaded = em::loadUnitFile(emulate.unitFile, *sets);
    if (!loaded) return failWith(kExitUsage, loaded.error());
    std::error_code ec;
    const fs::path directory = fs::weakly_canonical(fs::absolute(emulate.directory, ec), ec);
    if (ec || !fs::is_directory(directory)) return failWith(kExitUsage, emulate.directory + " is not a directory");
    if (emulate.stopWith > 0 && !hostend::processRunsNow(emulate.stopWith))
        return failWith(kExitUsage, "--stop-with: there is no process " + std::to_string(emulate.stopWith));
    // Output files are opened before the objects are made, so that a bad path costs nothing.
    RunOutputs outputs;
    if (const Status opened = outputs.open(emulate.results, emulate.record); !opened)
        return failWith(kExitUsage, opened.error());

    // The block's name is known once the objects are made: the sessions ask for it then.
    std::string name;
    EmulatedSessions sessions(*loaded, {.directory = directory,
                                        .attached = [&name] { return hostend::blockUsers(name); },
                                        .lives = hostend::hostLives,
                                        .print = printLine,
                                        .verbose = emulate.verbose});
    Result<std::unique_ptr<ServingThread>> serving =
        ServingThread::start(directory, kBlockSize, loaded->unit.compounds.size(), sessions, outputs.observer());
    if (!serving) return failWith(kExitFailed, serving.error());
    name = (*serving)->name();
    printLine(loaded->unit.name + ": serving " + directory.string() +
              " (its ID file); load the gateway in a Scilab started there. Ctrl-C ends and shows the last session.");
    waitForTheEnd(**serving, emulate.stopWith);
    const Status served = (*serving)->stop();
    serving->reset();  // the ID file and the objects go

    const int signal = interruptionSignal();
    const std::string why = signal != 0 ? std::string("interrupted by ") + signalName(signal)
                            : !served   ? "the host stopped serving: " + served.error()
                                        : "process " + std::to_string(emulate.stopWith) + " ended (--stop-with)";
    em::RunResult result;
    result.end = {false, why + ": the host stopped serving " + directory.string(), std::nullopt};
    result.outcome = sessions.lastOutcome();
    result.streams = em::streamTable(loaded->unit, loaded->mixture, result.outcome.products);
    std::fputs(("\n" + loaded->unit.name + ": " + why + "; " + lastSessionText(sessions) + ":\n" +
                em::summaryBody(loaded->unit, result))
                   .c_str(),
               stdout);
    std::fflush(stdout);
    if (const Status written = outputs.writeResults(em::resultsJson(loaded->unit, result)); !written)
        return failWith(kExitUsage, written.error());
    if (signal != 0) return interruptedExitCode();
    if (!served) return failWith(kExitFailed, served.error());
    return outputs.recordFailed() ? kExitFailed : kExitOk;
}

class EmulateFace final : public Face {
public:
    CLI::App& add(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand(
            "emulate", "Answers the Scilab sessions of a directory from a modelled unit operation, until interrupted.");
        sub->add_option("unit", emulate_.unitFile, "the unit file (JSON)")->required();
        sub->add_option("--dir", emulate_.directory,
                        "where the ID file goes: Scilab's current directory (default: this one)")
            ->type_name("DIR");
        sub->add_option(kSetOption, emulate_.sets,
                        "KEY=VALUE: overrides a value of the unit file, e.g. feeds[0].temperature=360");
        sub->add_option(kResultsOption, emulate_.results,
                        "at the end, also write the last session's results as JSON to this file")
            ->type_name("FILE");
        sub->add_option("--record", emulate_.record, "writes each request to FILE as it is served, as serve --record does")
            ->type_name("FILE");
        sub->add_flag("--verbose", emulate_.verbose, "print a line for every request");
        sub->add_option("--stop-with", emulate_.stopWith, "end (exit 0) once the process PID has ended")
            ->type_name("PID")
            ->check(CLI::PositiveNumber);
        return *sub;
    }

    int run() override { return emulateFace(emulate_); }

private:
    EmulateCommand emulate_;
};

const bool registered = registerFace<EmulateFace>(kEmulateRank);

}  // namespace
}  // namespace vantorel::host
