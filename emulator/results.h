// What a run of a script produced, for the person who ran it: a readable
// summary, and the same as JSON for other programs.
#pragma once

#include <string>

#include "emulator/outcome.h"
#include "emulator/unit.h"

namespace vantorel::emulator {

// How the script's run ended.
struct RunEnd {
    bool completed = false;  // the script ran to its end
    std::string error;       // why not: Scilab's message with its line, or a failure of the run itself
};

struct RunResult {
    RunEnd end;
    Outcome outcome;
};

// Products (temperature, pressure, flow, vapour fraction, composition),
// output parameters, log and report, as text.
std::string summaryText(const Unit& unit, const RunResult& result);

// {"unit", "completed", "error", "products": [{"name", "set", "flow",
// "composition", "temperature", "pressure", "vaporFraction", "enthalpy"}],
// "parameters": {name: value}, "log": [...], "report": {"title", "lines"}}
std::string resultsJson(const Unit& unit, const RunResult& result);

}  // namespace vantorel::emulator
