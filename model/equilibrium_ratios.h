// K-values (K_i = y_i / x_i) of a property model that agree with the phases
// they describe, found by successive substitution: start from the model's
// own estimate, split, ask the model for ln K = ln phi_L(x) - ln phi_V(y) of
// the phases found, repeat until nothing changes. A model whose fugacity
// coefficients depend on temperature and pressure alone needs one round.
#pragma once

#include <span>
#include <vector>

#include "model/phase_split.h"
#include "model/property_model.h"
#include "model/result.h"

namespace vantorel::model {

// The two phases of the feed z at (T, P) when a fraction V of it is vapour.
struct SplitAtFraction {
    std::vector<double> lnK;
    PhaseSplit split;
};

Result<SplitAtFraction> splitAtVapourFraction(const PropertyModel& model, double temperature, double pressure,
                                              std::span<const double> z, double vapourFraction);

enum class SaturationKind { bubble, dew };

// The phase that appears first from the feed z at its bubble point (vapour)
// or dew point (liquid), at (T, P), and how far the feed is from that point:
// ln sum z_i K_i at the bubble point, ln sum z_i / K_i at the dew point, both
// zero at the point itself.
struct IncipientPhase {
    std::vector<double> lnK;
    std::vector<double> composition;
    double lnDistance = 0.0;
};

Result<IncipientPhase> incipientPhase(const PropertyModel& model, SaturationKind kind, double temperature,
                                      double pressure, std::span<const double> z);

// The equilibrium phases of the feed z at (T, P): the vapour fraction 0 or 1
// when the feed stays one phase.
Result<SplitAtFraction> equilibriumSplit(const PropertyModel& model, double temperature, double pressure,
                                         std::span<const double> z);

}  // namespace vantorel::model
