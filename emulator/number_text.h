// Numbers for people: one rule for every figure of the summary, so that any
// double fits its column (1e308 K as much as 368.15 K).
#pragma once

#include <string>

namespace vantorel::emulator {

// The widest text numberText gives: "-1.23457e-308".
inline constexpr std::size_t kNumberTextWidth = 13;

// Six significant digits, in exponent form below 1e-4 and from 1e6 on
// (printf's %g); "n/a" for NaN (a figure the model could not give), "inf"
// and "-inf". Never longer than kNumberTextWidth.
std::string numberText(double value);

}  // namespace vantorel::emulator
