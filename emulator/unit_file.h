// The unit file: a modelled unit operation as JSON, checked before any
// Scilab starts. Every refusal names the file, the key path (for example
// feeds[0].composition) and what is wrong.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/unit.h"
#include "model/mixture.h"
#include "model/result.h"

namespace vantorel::emulator {

// One --set KEY=VALUE: the key path of a value in the unit file, and the
// value as JSON (a number, true/false, a quoted text, an array) or, when it
// is not JSON, as a text.
struct Override {
    std::string path;
    std::string value;
    std::string option = "--set";  // the command-line option it came from, for its messages
};

// "KEY=VALUE"; nullopt when there is no '=' or the key is empty.
std::optional<Override> parseOverride(std::string_view text);

struct LoadedUnit {
    Unit unit;
    model::Mixture mixture;  // the unit's compounds, in its order
};

// Reads the file, applies the overrides in order, and checks every key; a
// failure ("FILE: KEYPATH: what is wrong", a line each) when any of it fails.
model::Result<LoadedUnit> loadUnitFile(const std::filesystem::path& file, const std::vector<Override>& overrides);

// The file's text, for parseUnit (a sweep reads its unit file once for all
// its points); the same failure as loadUnitFile's when it cannot be read.
model::Result<std::string> readUnitFileText(const std::filesystem::path& file);

// The same for the text of a unit file; name stands for the file in errors.
model::Result<LoadedUnit> parseUnit(std::string_view text, std::string_view name,
                                    const std::vector<Override>& overrides);

}  // namespace vantorel::emulator
