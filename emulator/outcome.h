// What a script produced while the modelled unit operation served it: the
// products it set (with the state flashed at their specifications), the
// parameters as they stand at the end, its log lines and its report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "emulator/unit.h"

namespace vantorel::emulator {

struct ProductState {
    double flow = 0;                  // mol/s: the value setProduct passes ahead of the composition
    std::vector<double> composition;  // mole fractions as the script passed them
    double temperature = 0;           // K
    double pressure = 0;              // Pa
    double vaporFraction = 0;         // -
    double enthalpy = 0;              // J/mol
};

struct Product {
    std::string name;
    std::optional<ProductState> state;  // none while the script has not set it
};

struct Report {
    bool set = false;
    std::string title;
    std::vector<std::string> lines;  // without their CR LF
};

struct Outcome {
    std::vector<Product> products;      // in the unit's order
    std::vector<Parameter> parameters;  // the unit's, with the values the script set
    std::vector<std::string> log;
    Report report;
};

}  // namespace vantorel::emulator
