// One job slot of a sweep: a Scilab kept for many runs of one script, so
// that a run costs the script and not Scilab's start-up.
//
// The slot has its own folder, host objects and ID file. Scilab runs a
// driver script there that loads the gateway once and then, for every byte
// the host writes into the slot's FIFO, resets the session (variables,
// globals, files left open, the last error, Scilab's number format,
// floating-point, warning and random-number modes, the gateway's compound
// count and phase labels), moves to a fresh working directory and runs the
// script at its own top level. The host swaps the unit it answers from per
// run. An error ends Scilab with its usual report, as for a script run
// alone (Scilab runs with -quit); marker lines on Scilab's error output,
// under a token of the slot's own, tell where a run ended cleanly.
//
// A run that fails, times out or leaves the session unfit for the next
// (the gateway unable to call the host, a variable protected from the
// reset) ends the slot's Scilab; the next run starts a fresh one.
//
// SIGPIPE must be ignored (catchInterruptions does): a Scilab that has
// gone leaves the FIFO without a reader.
//
// On Win32 a slot keeps no Scilab: each run starts a fresh one (scilab_slot_win32.cpp).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"
#include "emulator/results.h"
#include "emulator/unit_file.h"
#include "host/engine/child_process.h"
#include "host/engine/scilab_run.h"

namespace vantorel::host {

class ScilabSlot {
public:
    // options: Scilab, the loader, the script, the block size, the
    // per-run time-out and where Scilab's output goes.
    explicit ScilabSlot(RunOptions options);
    ~ScilabSlot();  // ends Scilab and its process group, the host's objects and the slot's folder
    ScilabSlot(const ScilabSlot&) = delete;
    ScilabSlot& operator=(const ScilabSlot&) = delete;

    // Runs the script once against loaded, as runScript does; ending tells
    // a time-out and an interruption apart. Starts Scilab first when there
    // is none fit for the run.
    emulator::RunResult run(const emulator::LoadedUnit& loaded, ChildEnding* ending = nullptr);

private:
    struct Host;
    struct Wait;
    Status start(const emulator::LoadedUnit& loaded);
    void end();
    std::filesystem::path runFolder() const;
    std::filesystem::path statusFile() const;  // where abort, quit and exit say so (scilab_prelude.h)
    ChildExit reapScilab(std::chrono::milliseconds grace);
    Wait awaitMarkers(const std::string& lastMarker, const std::string& firstMarker);
    emulator::RunEnd runEnd(const Wait& wait, ChildEnding* ending);

    RunOptions options_;
    std::unique_ptr<Host> host_;
    std::filesystem::path folder_;
    pid_t scilab_ = -1;
    int next_ = -1;    // the FIFO's write end: one byte starts a run
    int errors_ = -1;  // Scilab's error output, where its reports and the markers come
    int output_ = -1;  // where Scilab's error output is passed on; -1: ours
    std::size_t compoundCount_ = 0;
    std::vector<std::string> phases_;
    std::string token_;
    long protectedCount_ = 0;  // Scilab's protected variables once the gateway is loaded
};

}  // namespace vantorel::host
