// Checks of a unit as a whole, once each of its keys has been read: what a
// key alone cannot tell (two feeds of one name, phase labels the script does
// not declare) and states no process runs at. Every problem names its key
// path, as the unit file's reader does.
#pragma once

#include <string>
#include <vector>

#include "emulator/unit.h"
#include "model/state_checks.h"

namespace vantorel::emulator {

// A feed's state must lie within these (SI units); inside them the model
// answers, with a warning where it leaves its correlations' data.
struct PhysicalRange {
    const char* key;
    double lowest;
    double highest;
    const char* unit;
};
// Temperature and pressure: the model's own limits.
inline constexpr PhysicalRange kFeedTemperatureRange{"temperature", model::kTemperatureLimits.lowest,
                                                     model::kTemperatureLimits.highest, "K"};
inline constexpr PhysicalRange kFeedPressureRange{"pressure", model::kPressureLimits.lowest,
                                                  model::kPressureLimits.highest, "Pa"};
inline constexpr PhysicalRange kFeedFlowRange{"flow", 0.0, 1e6, "mol/s"};

struct UnitProblem {
    std::string path;  // e.g. feeds[1].name
    std::string what;
};

std::vector<UnitProblem> checkUnit(const Unit& unit);

}  // namespace vantorel::emulator
