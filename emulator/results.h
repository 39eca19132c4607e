// What a run of a script produced, and for the person who ran it a readable
// summary; the same as JSON for other programs is results_json.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "emulator/outcome.h"
#include "emulator/stream_table.h"
#include "emulator/unit.h"

namespace vantorel::emulator {

// Where a script stopped on an error, as Scilab's own error display tells it.
struct ErrorLocation {
    std::string file;                // the file's name (no folder)
    int line = 0;                    // the line in that file
    std::string function;            // the Scilab function it stopped in, when in one
    int functionLine = 0;            // the line within that function (its first line is 1)
    std::string builtin;             // the built-in that raised the error, when one did
    std::vector<std::string> where;  // Scilab's own lines, innermost first
};

// How the script's run ended.
struct RunEnd {
    RunEnd() = default;
    RunEnd(bool completed, std::string error, std::optional<ErrorLocation> location = std::nullopt,
           std::string ended = {})
        : completed(completed), error(std::move(error)), location(std::move(location)), ended(std::move(ended)) {}

    bool completed = false;  // the script ran to its end
    std::string error;       // why not: Scilab's message with its line, or a failure of the run itself
    std::optional<ErrorLocation> location;  // when Scilab said where
    // A completed run that ended Scilab itself before the script's end: "quit at line 4 of main.sce".
    std::string ended;
};

struct RunResult {
    RunEnd end;
    Outcome outcome;
    StreamTable streams;  // the feeds and the products as the outcome left them
};

// How it ended, the stream table with its balance, output parameters,
// warnings, log and report, as text.
std::string summaryText(const Unit& unit, const RunResult& result);
// The same without its first line (how it ended), for a face that says that its own way.
std::string summaryBody(const Unit& unit, const RunResult& result);

}  // namespace vantorel::emulator
