// What a run puts into Scilab between loading the gateway and the script,
// so that it can tell how the script ended and catch a wrong phase label
// where it is given:
// - vantorelInit is the gateway's, then checks its phase labels against the
//   unit's phases: a label the unit does not have stops the script at the
//   line of that vantorelInit, naming the unit's labels (the gateway itself
//   never sends them, and the first call that used one would fail far from
//   the cause, or not at all);
// - abort, quit and exit first write to the status file how and at which
//   line of the script they were called, then do what they do.
// The four are protected (predef), so that a script's clear keeps them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/results.h"

namespace vantorel::host {

// The Scilab text; statusFile is where abort, quit and exit say so, and
// where the run writes "completed" after the script.
std::string scriptPrelude(const std::vector<std::string>& unitPhases, const std::filesystem::path& statusFile);

// A function the prelude defines; Scilab's error report names them
// without a file.
bool isPreludeFunction(std::string_view name);

// The status line a run writes when the script has run to its end.
inline constexpr char kCompletedStatus[] = "completed";

// How the script ended by the status file: completed, or abort, quit or
// exit at a line of script (exit with a code other than 0, and abort, are
// runs that did not complete; quit and exit(0) ended it on purpose and
// did); nullopt when the file says nothing (an error, or Scilab ended).
// The last line of errors, Scilab's error output, goes with an exit code.
std::optional<emulator::RunEnd> statusEnd(const std::filesystem::path& statusFile,
                                          const std::filesystem::path& script, std::string_view errors);

}  // namespace vantorel::host
