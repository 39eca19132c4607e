// One run of a script against the modelled unit operation: a fresh working
// directory with the host's objects and ID file, real Scilab started there on
// the script, every request served from the unit, and what came of it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "common/result.h"
#include "emulator/results.h"
#include "emulator/unit_file.h"
#include "host/engine/child_process.h"
#include "hostend/block_server.h"

namespace vantorel::host {

struct RunOptions {
    std::filesystem::path scilab;        // the scilab-cli program
    std::filesystem::path loader;        // the gateway's loader.sce
    std::filesystem::path script;        // the user's script
    std::size_t blockSize = 1 << 20;     // room for compound x compound replies
    bool keepDirectory = false;          // leave the working directory for a look afterwards
    // Where Scilab's own output goes: empty for this process's output,
    // else a file (the sweep keeps parallel runs apart so).
    std::filesystem::path scilabOutput;
    // Scilab is stopped when the run takes longer; none: no limit.
    std::optional<std::chrono::milliseconds> timeout;
    // Sees every request as it is served (the record of run --record); none when empty.
    hostend::RequestObserver observe;
};

// Runs the script once. A failure of the run itself (no working directory,
// Scilab not startable), a time-out and an interruption (interruption.h) are
// reported as a run that did not complete; ending, where given, tells the
// last two apart. Scilab's process group, the host's objects and the
// working directory (Scilab's temporary directory inside it) are gone when
// it returns, unless the directory is to be kept.
emulator::RunResult runScript(const emulator::LoadedUnit& loaded, const RunOptions& options,
                              std::string* workingDirectory = nullptr, ChildEnding* ending = nullptr);

// What a run in a kept Scilab (scilab_slot.h) shares with this one.

// A Scilab string literal of text: both quote characters are doubled.
std::string scilabString(const std::string& text);

// How a script ended that did not report its own end: from Scilab's error
// output (the last error report, its frames in wrapper left out) and its
// wait status (a signal; an exit of 0 is a script that ended Scilab itself).
emulator::RunEnd endWithoutCompletion(const std::string& errors, const std::filesystem::path& script,
                                      const std::filesystem::path& wrapper, int waitStatus);

// Why a run that we ended (a time-out, an interruption) did not complete.
std::string stoppedText(ChildEnding ending, const RunOptions& options);

// Of Scilab's error output, the end is kept: where the report of an error that ended it lies.
inline constexpr std::size_t kKeptErrorBytes = 1 << 16;

// "vantorel-" and 16 random hex digits: a marker no script prints by chance.
std::string randomToken();

struct StartedScilab {
    pid_t pid;
    int errors;  // the read end of the pipe that Scilab's error output goes into
    int output;  // the file Scilab's output goes to, -1 for ours; the caller closes both
};

struct ScilabExit {
    ChildExit how;
    std::string errors;  // the end of what Scilab wrote to its error output
};

// Starts Scilab in directory on the wrapper and watches it (child_process.h);
// how it ended, or a failure when it could not be started. Of its output to
// ours, what comes before the marker's line is left out (POSIX).
Result<ScilabExit> runScilab(const RunOptions& options, const std::filesystem::path& directory,
                             const std::filesystem::path& wrapper, const std::string& marker);

// Scilab started in directory on a script (scilab-cli -nb -quit -f), its
// temporary files in directory/tmp, its output to output when one is given
// (the caller's to close), else to the options' output file (appended to)
// or ours; a failure, with nothing left open, when it cannot be.
Result<StartedScilab> startScilab(const RunOptions& options, const std::filesystem::path& directory,
                                  const std::filesystem::path& script, int output = -1);

// scilab-cli on PATH, or the one given; a failure when none can be run.
Result<std::filesystem::path> findScilab(const std::string& given);

// loader.sce beside this program (the build puts both in one directory), or
// in the toolbox's sci_gateway beside its bin, or the one given.
Result<std::filesystem::path> findLoader(const std::string& given);

}  // namespace vantorel::host
