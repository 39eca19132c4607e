// What a script produced while the modelled unit operation served it: the
// products it set (with the state flashed at their two conditions), the
// parameters as they stand at the end, its log lines, its report, and the
// answers it was given outside the data behind them.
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

// A correlation used outside its data (range_warnings.h).
struct RangeWarning {
    std::string compound;     // its name in the data
    std::string correlation;  // "vapour pressure", ...
    double temperature = 0;   // K, where it was first used outside its range
    std::string text;         // the whole warning, for the summary
};

struct Outcome {
    std::vector<Product> products;      // in the unit's order
    std::vector<Parameter> parameters;  // the unit's, with the values the script set
    std::vector<std::string> log;
    Report report;
    std::vector<RangeWarning> warnings;  // once per compound and correlation, in the order met
};

}  // namespace vantorel::emulator
