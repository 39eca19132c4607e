// The sweep's CSV, written the same by a local sweep and by collect: the
// varied values, how each run ended, each product's figures and each
// output parameter, every column named with its unit.
#pragma once

#include <string>
#include <vector>

#include "emulator/results.h"
#include "emulator/unit.h"

namespace vantorel::host {

// "Liquid.temperature [K]"; the name alone for a text.
std::string withUnit(const std::string& name, const std::string& unit);
std::vector<std::string> csvHeader(const std::vector<std::string>& keys, const emulator::Unit& unit);
// A run that stopped leaves its figures blank.
std::vector<std::string> csvRow(const std::vector<double>& values, const emulator::Unit& unit,
                                const emulator::RunResult& result);
// One line of fields, quoted where they need it (RFC 4180).
std::string csvLine(const std::vector<std::string>& fields);

}  // namespace vantorel::host
