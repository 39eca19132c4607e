// The --set options of the emulator's faces as overrides of the unit file.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "emulator/unit_file.h"

namespace vantorel::host {

// Each KEY=VALUE of --set; a failure naming the first that is not one.
Result<std::vector<emulator::Override>> overrides(const std::vector<std::string>& sets);

}  // namespace vantorel::host
