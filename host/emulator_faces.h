// The emulator's faces of vantorel-host: run (one script against a modelled
// unit operation) and sweep (the same script at many values of one key).
#pragma once

#include <span>
#include <string_view>

namespace vantorel::host {

// The arguments after "run" / "sweep"; the process's exit code: 0 when the
// script ran to its end (every run, for a sweep), 1 when it stopped on a
// Scilab error, 2 for a bad unit file or command line.
int runFace(std::span<const std::string_view> args);
int sweepFace(std::span<const std::string_view> args);

}  // namespace vantorel::host
