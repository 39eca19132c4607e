// Bubble and dew points of a mixture under its property model: the bubble
// point of a liquid z is where sum z_i K_i = 1 with K_i between the liquid and
// its first bubble of vapour; the dew point of a vapour z is where
// sum z_i / K_i = 1 with K_i between the vapour and its first drop.
#pragma once

#include <span>
#include <string>

#include "model/compound.h"
#include "model/equilibrium_ratios.h"
#include "model/mixture.h"
#include "model/result.h"

namespace vantorel::model {

// Where the model looks for temperatures. The heat-capacity polynomials are
// fitted up to 1000 K; the search goes half as far again so that hot streams
// still flash, and stops where every one of them is still positive. The lower
// end lies below the boiling point of hydrogen.
inline constexpr TemperatureRange kTemperatureSearchRange{10.0, 1500.0};

// Bubble and dew pressures [Pa] at temperature [K]. Fails when the mixture's
// vapour pressures leave the range of numbers (a compound far above its
// critical temperature).
Result<double> bubblePressure(const Mixture& mixture, double temperature, std::span<const double> moleFractions);
Result<double> dewPressure(const Mixture& mixture, double temperature, std::span<const double> moleFractions);

// Bubble and dew temperatures [K] at pressure [Pa], within
// kTemperatureSearchRange. Each condition is monotonic in temperature, so the
// root is unique and the bracketing root finder finds it.
Result<double> bubbleTemperature(const Mixture& mixture, double pressure, std::span<const double> moleFractions);
Result<double> dewTemperature(const Mixture& mixture, double pressure, std::span<const double> moleFractions);

// The unchecked searches behind these, for the flash solvers, which need to
// know on which side of the range a missing point lies.
struct SaturationSearch {
    enum class Outcome { found, belowRange, aboveRange } outcome = Outcome::found;
    double temperature = 0.0;  // K, when found
};

SaturationSearch findSaturationTemperature(const PropertyModel& model, SaturationKind kind, double pressure,
                                           std::span<const double> z);

// ln of the bubble or dew pressure in Pa; finite for any temperature under
// the ideal model. Fails when a model's iteration does not converge.
Result<double> lnSaturationPressure(const PropertyModel& model, SaturationKind kind, double temperature,
                                    std::span<const double> z);

// "the bubble temperature at 101325 Pa is above 1500 K, ..." for a search that
// found nothing.
Failure outsideSearchRange(SaturationKind kind, double pressure, const SaturationSearch& search);

}  // namespace vantorel::model
