// The values a sweep runs at: each --vary KEY=FROM:TO:N gives N evenly
// spaced values of one key of the unit file, and several give their grid
// (the last key varies fastest). A mole fraction,
// feeds[F].composition[C], is varied with the feed's other fractions scaled
// to keep the sum 1.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "emulator/unit.h"
#include "emulator/unit_file.h"

namespace vantorel::host {

struct GridPoint {
    std::vector<double> values;                 // one per key, in the keys' order
    std::vector<emulator::Override> overrides;  // what sets them in the unit file
};

struct SweepGrid {
    std::vector<std::string> keys;
    std::vector<GridPoint> points;
};

// base: the unit as the sweep's --set options leave it, whose compositions
// the varied fractions scale. Every message names --vary.
Result<SweepGrid> sweepGrid(const std::vector<std::string>& varies, const emulator::Unit& base);

}  // namespace vantorel::host
