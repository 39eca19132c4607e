// NRTL and Wilson parameters estimated from UNIFAC (unifac.h) for a pair
// that no unit file and no published table gives.
//
// Method: at each of two temperatures, the pair's two parameters (NRTL
// tau_ij and tau_ji with alpha = 0.3; Wilson ln Lambda_ij and ln Lambda_ji)
// are fitted by least squares (Levenberg-Marquardt) to UNIFAC's ln gamma_i
// and ln gamma_j at x_i = 0.05, 0.15, ..., 0.95; the two values of each then
// give a + b / T. The temperatures are the pair's normal boiling points,
// spread to at least kEstimateSpan apart about their mean, which is where
// such a pair is distilled at about one atmosphere.
#pragma once

#include <optional>

#include "model/activity_model.h"
#include "model/compound.h"

namespace vantorel::model {

inline constexpr double kEstimateSpan = 30.0;  // K

// Nothing when either compound has no UNIFAC groups, or the fit fails.
std::optional<ActivityParameters> estimateFromUnifac(ActivityEquation equation, const Compound& i,
                                                     const Compound& j);

}  // namespace vantorel::model
