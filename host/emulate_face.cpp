#include "host/emulate_face.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "emulator/results.h"
#include "emulator/unit_file.h"
#include "host/diagnostics.h"
#include "host/emulated_sessions.h"
#include "host/emulator_options.h"
#include "host/interruption.h"
#include "host/process_watch.h"
#include "host/request_record.h"
#include "hostend/block_server.h"

namespace vantorel::host {
namespace {

namespace em = vantorel::emulator;
namespace fs = std::filesystem;

// Room for compound x compound replies, as a run has.
constexpr std::size_t kBlockSize = 1 << 20;
constexpr int kWatchMs = 200;

// A line as it happens; lines from the serving thread and this one do not mix.
void printLine(const std::string& line) {
    static std::mutex lock;
    std::lock_guard hold(lock);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Waits for a signal, the end of serving, or the end of the --stop-with process.
void waitForTheEnd(const std::atomic<bool>& servingEnded, int stopWith) {
    while (!awaitInterruption(kWatchMs))
        if (servingEnded || (stopWith > 0 && processHasEnded(stopWith))) return;
}

std::string lastSessionText(const EmulatedSessions& sessions) {
    if (sessions.sessionCount() == 0) return "no Scilab session made a request";
    const std::string who = processesText(sessions.sessionProcesses());
    return "the last session (session " + std::to_string(sessions.sessionCount()) +
           (who.empty() ? "" : ", Scilab " + who) + ")";
}

}  // namespace

int emulateFace(const EmulateCommand& emulate) {
    catchInterruptions();
    const Result<std::vector<em::Override>> sets = overrides(emulate.sets);
    if (!sets) return failWith(kExitUsage, sets.error());
    const Result<em::LoadedUnit> loaded = em::loadUnitFile(emulate.unitFile, *sets);
    if (!loaded) return failWith(kExitUsage, loaded.error());
    std::error_code ec;
    const fs::path directory = fs::weakly_canonical(fs::absolute(emulate.directory, ec), ec);
    if (ec || !fs::is_directory(directory)) return failWith(kExitUsage, emulate.directory + " is not a directory");
    if (emulate.stopWith > 0 && processHasEnded(emulate.stopWith))
        return failWith(kExitUsage, "--stop-with: there is no process " + std::to_string(emulate.stopWith));
    // Output files are opened before the objects are made, so that a bad path costs nothing.
    std::ofstream resultsFile;
    if (!emulate.results.empty()) {
        resultsFile.open(emulate.results, std::ios::binary | std::ios::trunc);
        if (!resultsFile) return failWith(kExitUsage, "cannot write " + emulate.results);
    }
    RecordFile record;
    std::atomic<bool> recordFailed{false};
    hostend::RequestObserver observe;
    if (!emulate.record.empty()) {
        if (const Status opened = record.open(emulate.record); !opened) return failWith(kExitUsage, opened.error());
        observe = [&](std::span<const std::byte> request, const hostend::DecodedRequest& decoded) {
            if (!record.append(request, decoded) && !recordFailed.exchange(true))
                printDiagnostic("writing the record file " + emulate.record + " failed");
        };
    }

    Result<std::unique_ptr<hostend::BlockServer>> server =
        hostend::BlockServer::create({.directory = directory,
                                      .blockSize = kBlockSize,
                                      .compoundCount = loaded->unit.compounds.size(),
                                      .notice = [](const std::string& notice) { printDiagnostic(notice); }});
    if (!server) return failWith(kExitFailed, "cannot serve " + directory.string() + ": " + server.error());
    const std::string name = (*server)->name();
    EmulatedSessions sessions(*loaded, {.directory = directory,
                                        .attached = [name] { return hostend::processesAttached(name); },
                                        .lives = hostend::hostProcessLives,
                                        .print = printLine,
                                        .verbose = emulate.verbose});
    printLine(loaded->unit.name + ": serving " + directory.string() +
              " (its ID file); load the gateway in a Scilab started there. Ctrl-C ends and shows the last session.");

    Status served;
    std::atomic<bool> servingEnded{false};
    std::thread serving([&] {
        served = (*server)->serve(sessions, observe);
        servingEnded = true;
    });
    waitForTheEnd(servingEnded, emulate.stopWith);
    (*server)->stop();
    serving.join();
    server->reset();  // the ID file and the objects go

    const int signal = interruptionSignal();
    const std::string why = signal != 0     ? std::string("interrupted by ") + signalName(signal)
                            : !served       ? "the host stopped serving: " + served.error()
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
    if (resultsFile.is_open()) {
        resultsFile << em::resultsJson(loaded->unit, result);
        resultsFile.close();
        if (!resultsFile) return failWith(kExitUsage, "cannot write " + emulate.results);
    }
    if (signal != 0) return interruptedExitCode();
    if (!served) return failWith(kExitFailed, served.error());
    return recordFailed ? kExitFailed : kExitOk;
}

}  // namespace vantorel::host
