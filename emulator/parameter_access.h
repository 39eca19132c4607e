// getParameter and setParameter on the unit's parameters: each value
// behind its valueKind tag (0 real, 1 integer, 2 boolean, 3 text), and the
// checks a value must pass before the script may set it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "emulator/reply.h"
#include "emulator/unit.h"
#include "hostend/request_decoder.h"

namespace vantorel::emulator {

// valueKind and the value; a failure listing the names for an unknown one.
Reply parameterValue(const std::vector<Parameter>& parameters, std::string_view name);

// Stores the value, or refuses it with the reason and leaves the
// parameter as it was. value is null when the decoder knew no kind.
Reply setParameterValue(std::vector<Parameter>& parameters, std::string_view name, std::int32_t valueKind,
                        const hostend::FieldValue* value);

}  // namespace vantorel::emulator
