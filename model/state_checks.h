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

// Nothing when the value is usable, else why not.
std::optional<Failure> checkTemperature(double temperature);
std::optional<Failure> checkPressure(double pressure);

// One finite, non-negative mole fraction per compound, summing to 1 within
// kMoleFractionSumTolerance: returned rescaled to sum to 1.
Result<std::vector<double>> checkComposition(std::span<const double> moleFractions,
                                             std::size_t compoundCount);

}  // namespace vantorel::model
