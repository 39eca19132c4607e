// Scilab's own report of an error that ended a script: what Scilab 6.1
// writes to its error output when nothing caught the error, e.g.
//
//     in builtin                sin
//     at line     3 of function f    ( /dir/main.sce line 4 )
//     at line     6 of executed file /dir/main.sce
//     at line     1 of executed file /run/run.sce
//
//     Function not defined for given argument type(s),
//       check arguments or define function %c_sin for overloading.
//
// Its lasterror() after a catch has the message but loses the line for most
// errors (an operator's or a built-in's report line 0), so a run lets the
// error reach Scilab's top level and reads this display instead.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "emulator/results.h"

namespace vantorel::host {

struct ScilabError {
    std::string message;  // its lines joined by spaces, the source-pointing carets left out
    emulator::ErrorLocation location;
};

// The last error report in output. Frames of the wrapper file are left out;
// the location is the innermost frame in script (where the user edits), else
// the innermost with a line. nullopt when output holds no report.
std::optional<ScilabError> lastScilabError(std::string_view output, const std::filesystem::path& script,
                                           const std::filesystem::path& wrapper);

// The last line of output that is not blank: what a script that ended
// Scilab without an error report said last.
std::string lastOutputLine(std::string_view output);

// "MESSAGE (line 4 of main.sce)", "MESSAGE (in sin, line 3 of function f,
// line 4 of main.sce)": the summary's one-line form.
std::string errorText(const ScilabError& error);

}  // namespace vantorel::host
