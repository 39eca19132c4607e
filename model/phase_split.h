// How a feed of composition z splits into liquid and vapour for given
// K-values (K_i = y_i / x_i), by the Rachford-Rice equation. K-values are
// passed as their logarithms, which stay finite for any temperature.
#pragma once

#include <span>
#include <vector>

namespace vantorel::model {

struct PhaseSplit {
    double vapourFraction = 0.0;  // moles of vapour per mole of feed
    std::vector<double> liquid;   // x, sums to 1
    std::vector<double> vapour;   // y, sums to 1
};

// The Rachford-Rice residual sum z_i (K_i - 1) / (1 + V (K_i - 1)); it falls
// as V rises, and is zero at the equilibrium vapour fraction.
double rachfordRiceResidual(std::span<const double> lnK, std::span<const double> z,
                            double vapourFraction);

// The equilibrium vapour fraction: 0 when the feed is at or below its bubble
// point (sum z_i K_i <= 1), 1 when at or above its dew point
// (sum z_i / K_i <= 1), else the root of rachfordRiceResidual in (0, 1).
double equilibriumVapourFraction(std::span<const double> lnK, std::span<const double> z);

// x_i = z_i / (1 + V (K_i - 1)) and y_i = K_i x_i, each rescaled to sum to 1
// (they do already at an equilibrium vapour fraction). So V y + (1 - V) x = z.
PhaseSplit splitAt(std::span<const double> lnK, std::span<const double> z, double vapourFraction);

// ln(sum z_i exp(a_i)) without overflow; terms with z_i = 0 are left out.
double lnWeightedSum(std::span<const double> z, std::span<const double> lnTerms);

}  // namespace vantorel::model
