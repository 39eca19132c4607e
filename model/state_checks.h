// Checks of the state a caller passes in, so that every public function
// refuses the same bad input with the same text.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "model/result.h"

namespace vantorel::model {

// How far from 1 the sum of given mole fractions may be; within it the
// fractions are rescaled to sum to 1 exactly.
inline constexpr double kMoleFractionSumTolerance = 1e-6;

// The states the model answers for: beyond them its correlations and
// equations would be extrapolated past any meaning (a heat capacity fitted
// to 1000 K asked at 1e6 K), so a property asked there is refused.
struct StateRange {
    double lowest;
    double highest;
};
inline constexpr StateRange kTemperatureLimits{10.0, 2000.0};  // K
inline constexpr StateRange kPressureLimits{1.0, 1e9};         // Pa

// Nothing when the value is a positive number within its limits, else why not.
std::optional<Failure> checkTemperature(double temperature);
std::optional<Failure> checkPressure(double pressure);

// One finite, non-negative mole fraction per compound, summing to 1 within
// kMoleFractionSumTolerance: returned rescaled to sum to 1.
Result<std::vector<double>> checkComposition(std::span<const double> moleFractions,
                                             std::size_t compoundCount);

}  // namespace vantorel::model
