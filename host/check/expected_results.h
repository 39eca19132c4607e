// Regression checks of a script: a run's results as a check sees them, the
// expected-results file that holds them with their tolerances, and the
// comparison of a run against it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "emulator/results.h"

namespace vantorel::host {

using Json = nlohmann::ordered_json;

// How far a number may move: |got - expected| <= max(absolute, relative * |expected|).
struct Tolerance {
    double relative = 1e-6;
    double absolute = 1e-9;
    bool ignore = false;  // the key is not compared at all
};

// The run's products (by name, compositions by compound), its output
// parameters, log and report, and how it ended: {"completed", "error",
// "products": {NAME: {"flow", "temperature", "pressure", "vaporFraction",
// "enthalpy", "composition": {COMPOUND: x}} or null}, "parameters": {NAME:
// value}, "log": [...], "report": {"title", "lines"} or null}. Numbers
// that JSON cannot hold (NaN) stand as null, as in the file.
Json checkedResults(const emulator::Unit& unit, const emulator::RunResult& result);

struct ExpectedResults {
    Tolerance tolerance;  // for every number without a tolerance of its own
    // A key's own tolerance covers it and every key under it; the longest key wins.
    std::vector<std::pair<std::string, Tolerance>> keyTolerances;
    Json results;
    // What the test command runs, as the file names it (relative to its folder); empty when not named.
    std::string unit, script;
    std::vector<std::string> sets;
    // "timeout": the case's own limit in seconds (over test --timeout); none when not given.
    std::optional<double> timeout;
};

// Reads and checks an expected-results file.
Result<ExpectedResults> readExpectedResults(const std::filesystem::path& file);

// The text of an expected-results file for a run of script on unit (with
// sets), to be written at file: the default tolerances, an empty table of
// key tolerances, the unit and script relative to the file's folder, and
// the results.
std::string expectedResultsText(const Json& results, const std::filesystem::path& file,
                                const std::filesystem::path& unit, const std::filesystem::path& script,
                                const std::vector<std::string>& sets);

struct Difference {
    std::string key;  // "products.Vapour.composition.benzene", "log[2]"
    std::string expected, got, difference;
};

// Every key of the expected results against the same key of got, and
// every key of got that the expected results lack; texts, booleans and
// nulls must be equal, numbers within their tolerance.
std::vector<Difference> compareResults(const ExpectedResults& expected, const Json& got);

// key, expected, got, difference: a header line and a line per difference.
std::string differenceTable(const std::vector<Difference>& differences);

}  // namespace vantorel::host
