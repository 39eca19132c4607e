// One run of a script against the modelled unit operation: a fresh working
// directory with the host's objects and ID file, real Scilab started there on
// the script, every request served from the unit, and what came of it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/result.h"
#include "emulator/results.h"
#include "emulator/unit_file.h"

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
};

// Runs the script once. A failure of the run itself (no working directory,
// Scilab not startable) is reported as a run that did not complete.
emulator::RunResult runScript(const emulator::LoadedUnit& loaded, const RunOptions& options,
                              std::string* workingDirectory = nullptr);

// scilab-cli on PATH, or the one given; a failure when none can be run.
Result<std::filesystem::path> findScilab(const std::string& given);

// loader.sce beside this program (the build puts both in one directory), or the one given.
Result<std::filesystem::path> findLoader(const std::string& given);

}  // namespace vantorel::host
