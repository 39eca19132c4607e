// The streams of a run side by side: each feed at its own state and each
// product as the script set it, with their molar, mass and enthalpy flows,
// and the balance of mass and enthalpy between them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emulator/figure_table.h"
#include "emulator/outcome.h"
#include "emulator/unit.h"
#include "model/mixture.h"

namespace vantorel::emulator {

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

StreamTable streamTable(const Unit& unit, const model::Mixture& mixture, std::span<const Product> products);

// The table as text: a column per stream, a row per figure and compound,
// then the balance line.
std::string streamTableText(const StreamTable& table);

}  // namespace vantorel::emulator
