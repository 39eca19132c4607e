// A run's results as JSON, written for other programs (run --results) and
// read back (collect), both from the table of figures (figure_table.h).
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "emulator/results.h"

namespace vantorel::emulator {

using Json = nlohmann::ordered_json;

// {"unit", "completed", "error", "ended" (null, or "quit at line 4 of
// main.sce"), "errorLocation": {"file", "line",
// "function", "functionLine", "builtin", "where"} or null,
// "products": [{"name", "set", "flow", "temperature", "pressure",
// "vaporFraction", "enthalpy", "composition"}], "streams": {"units": {...},
// "feeds": [...], "products": [...], "balance": {...}}, "parameters": {name:
// value}, "warnings": [{"compound", "correlation", "temperature", "text"}],
// "log": [...], "report": {"title", "lines"}}
std::string resultsJson(const Unit& unit, const RunResult& result);

// How the run ended, its products and its parameters (the unit's, with the
// values the file gives), from what resultsJson wrote; null stands for NaN.
Result<RunResult> readResultsJson(std::string_view text, const Unit& unit);

// A parameter's value as JSON: a number, a boolean or a text.
Json parameterValueJson(const ParameterValue& value);
// A product's figures under their keys, into entry.
void putProductFigures(Json& entry, const ProductState& state);

}  // namespace vantorel::emulator
