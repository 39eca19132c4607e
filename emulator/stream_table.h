// The streams of a run side by side: each feed at its own state and each
// product as the script set it, with their molar, mass and enthalpy flows,
// and the balance of mass and enthalpy between them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emulator/outcome.h"
#include "emulator/unit.h"
#include "model/mixture.h"

namespace vantorel::emulator {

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

struct StreamColumn {
    std::string name;
    bool feed = false;
    std::optional<StreamFigures> figures;  // none for a product the script did not set
};

struct Balance {
    double massIn = 0, massOut = 0;          // kg/s
    double enthalpyIn = 0, enthalpyOut = 0;  // W
    bool allProductsSet = false;             // else "out" counts the set ones only
};

struct StreamTable {
    std::vector<std::string> compounds;
    std::vector<StreamColumn> streams;  // feeds, then products, in the unit's order
    Balance balance;
};

// The row names of the table with their units, for text and CSV headers.
struct StreamFigure {
    const char* key;    // as in the results JSON
    const char* label;  // as in the summary
    const char* unit;
};
inline constexpr StreamFigure kStreamFigures[] = {
    {"temperature", "temperature", "K"},     {"pressure", "pressure", "Pa"},
    {"vaporFraction", "vapour fraction", "-"}, {"molarFlow", "molar flow", "mol/s"},
    {"massFlow", "mass flow", "kg/s"},         {"enthalpyFlow", "enthalpy flow", "W"},
};

StreamTable streamTable(const Unit& unit, const model::Mixture& mixture, std::span<const Product> products);

// The table as text: a column per stream, a row per figure and compound,
// then the balance line.
std::string streamTableText(const StreamTable& table);

}  // namespace vantorel::emulator
