// The one table of the figures a run gives for its streams: a product's
// figures as the script set them, and every stream's figures in the stream
// table, each with its key in the results, its unit and where it is held.
// The results JSON (writer and reader), the expected-results checker, the
// sweep's CSV and the stream table are all made from these rows.
#pragma once

#include <string_view>
#include <vector>

#include "emulator/outcome.h"

namespace vantorel::emulator {

// A product's figures, beside its composition (mole fractions, unit "-").
struct ProductFigure {
    std::string_view key;
    std::string_view unit;
    double ProductState::*value;
};
inline constexpr ProductFigure kProductFigures[] = {
    {"flow", "mol/s", &ProductState::flow},
    {"temperature", "K", &ProductState::temperature},
    {"pressure", "Pa", &ProductState::pressure},
    {"vaporFraction", "-", &ProductState::vaporFraction},
    {"enthalpy", "J/mol", &ProductState::enthalpy},
};
inline constexpr std::string_view kCompositionKey = "composition";

// One stream's figures, SI units; NaN where the model could not give one
// (a feed whose flash failed).
struct StreamFigures {
    double temperature = 0;    // K
    double pressure = 0;       // Pa
    double vaporFraction = 0;  // -
    double molarFlow = 0;      // mol/s
    double massFlow = 0;       // kg/s
    double enthalpyFlow = 0;   // W, relative to the ideal gas at 298.15 K
    std::vector<double> composition;  // mole fractions
};

struct StreamFigure {
    std::string_view key;    // as in the results JSON
    std::string_view label;  // as in the summary
    std::string_view unit;
    double StreamFigures::*value;
};
inline constexpr StreamFigure kStreamFigures[] = {
    {"temperature", "temperature", "K", &StreamFigures::temperature},
    {"pressure", "pressure", "Pa", &StreamFigures::pressure},
    {"vaporFraction", "vapour fraction", "-", &StreamFigures::vaporFraction},
    {"molarFlow", "molar flow", "mol/s", &StreamFigures::molarFlow},
    {"massFlow", "mass flow", "kg/s", &StreamFigures::massFlow},
    {"enthalpyFlow", "enthalpy flow", "W", &StreamFigures::enthalpyFlow},
};

}  // namespace vantorel::emulator
