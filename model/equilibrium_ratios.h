// K-values (K_i = y_i / x_i) of a property model that agree with the phases
// they describe, found by successive substitution: start from the model's
// own estimate, split, ask the model for ln K = ln phi_L(x) - ln phi_V(y) of
// the phases found, repeat until nothing changes. A model whose fugacity
// coefficients depend on temperature and pressure alone needs one round.
#pragma once

#include <optional>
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

// The incipient phase's composition for these K-values: z_i K_i (bubble) or
// z_i / K_i (dew), normalised.
std::vector<double> incipientComposition(SaturationKind kind, std::span<const double> lnK,
                                         std::span<const double> z);

// For a model whose fugacity coefficients depend on T and P alone: how far
// the feed z at (T, P) is from its bubble point, ln sum z_i K_i, or from its
// dew point, ln sum z_i / K_i; both zero at the point itself.
double lnSaturationDistance(const PropertyModel& model, SaturationKind kind, double temperature, double pressure,
                            std::span<const double> z);

// Sum over compounds of x_i ln phi_i in the phase: the Gibbs energy of the
// phase over R T, less the ideal-gas mixture's.
double residualGibbs(const PropertyModel& model, Phase phase, double temperature, double pressure,
                     std::span<const double> x);

// The phase a feed of composition z is on its own: the model's answer, or the
// phase of lower Gibbs energy.
Phase feedPhase(const PropertyModel& model, double temperature, double pressure, std::span<const double> z);

// A second phase that lowers the Gibbs energy of the feed z (the
// tangent-plane test): ln K between it and the feed (K = y / x, the feed
// being the liquid when the trial is vapour-like, the vapour when it is
// liquid-like), or nothing when the feed is stable as one phase.
struct Instability {
    std::vector<double> lnK;
    Phase trial;  // the root the trial phase took
};
std::optional<Instability> unstableLnK(const PropertyModel& model, double temperature, double pressure,
                                               std::span<const double> z);

// The equilibrium phases of the feed z at (T, P): the vapour fraction 0 or 1
// when the feed stays one phase. A model whose phases share one equation is
// tested for stability first.
Result<SplitAtFraction> equilibriumSplit(const PropertyModel& model, double temperature, double pressure,
                                         std::span<const double> z);

}  // namespace vantorel::model
