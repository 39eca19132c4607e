// Bubble and dew points of a mixture under its property model: the bubble
// point of a liquid z is where sum z_i K_i = 1 with K_i between the liquid and
// its first bubble of vapour; the dew point of a vapour z is where
// sum z_i / K_i = 1 with K_i between the vapour and its first drop.
#pragma once

#include <span>
#include <string>

#include "model/compound.h"
#include "model/equal_fugacity.h"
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
// critical temperature), and, under an equation of state, where the
// temperature has no such point, with where the search went.
Result<double> bubblePressure(const Mixture& mixture, double temperature, std::span<const double> moleFractions);
Result<double> dewPressure(const Mixture& mixture, double temperature, std::span<const double> moleFractions);

// Bubble and dew temperatures [K] at pressure [Pa], within
// kTemperatureSearchRange. Under the ideal and activity models each condition
// is monotonic in temperature, so the root is unique and the bracketing root
// finder finds it; under an equation of state see saturationPoint.
Result<double> bubbleTemperature(const Mixture& mixture, double pressure, std::span<const double> moleFractions);
Result<double> dewTemperature(const Mixture& mixture, double pressure, std::span<const double> moleFractions);

// The bubble or dew point of the feed z at the held temperature (free =
// pressure) or pressure (free = temperature), with its K-values: the
// incipient phase is incipientComposition(kind, lnK, z). Under an equation
// of state a pure compound saturates where its liquid and vapour roots have
// equal fugacities; a mixture's points are the ends of its two-phase region
// along the free variable, found from the model's own estimate and from a
// scan of the tangent-plane test, each converged by solveAtVapourFraction and
// kept only if the TP flash there agrees. A bubble point's incipient phase is
// lighter than the feed, a dew point's denser; where several are found, the
// bubble point is the highest pressure (lowest temperature) and the dew point
// the lowest pressure (highest temperature), the ends of the usual region.
Result<SplitPoint> saturationPoint(const PropertyModel& model, SaturationKind kind, FreeVariable free, double held,
                                   std::span<const double> z);

// Under an equation of state, the dew point at the other end of a region
// that has no bubble point (past the mixture's critical point): the highest
// dew pressure (free = pressure) or the lowest dew temperature. It is the
// usual dew point itself where the region has only one.
Result<SplitPoint> retrogradeDewPoint(const PropertyModel& model, FreeVariable free, double held,
                                      std::span<const double> z);

// The unchecked searches behind these, for the flash solvers, which need to
// know on which side of the range a missing point lies.
struct SaturationSearch {
    // none: no point at all at this pressure (above a critical region);
    // unsolved: the model's iteration failed where the point lies
    enum class Outcome { found, belowRange, aboveRange, none, unsolved } outcome = Outcome::found;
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
