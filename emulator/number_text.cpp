#include "emulator/number_text.h"

#include <cmath>
#include <cstdio>

namespace vantorel::emulator {

std::string numberText(double value) {
    if (std::isnan(value)) return "n/a";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[kNumberTextWidth + 1];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace vantorel::emulator
