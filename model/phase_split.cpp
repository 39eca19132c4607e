#include "model/phase_split.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/root_finding.h"

namespace vantorel::model {

namespace {

// Beyond e^300 a K-value only says "all in one phase"; capping it keeps every
// sum below here finite.
constexpr double kLnKLimit = 300.0;
constexpr double kVapourFractionTolerance = 1e-15;

double kValue(double lnK) { return std::exp(std::clamp(lnK, -kLnKLimit, kLnKLimit)); }

// 1 + V (K - 1), written so that it does not round to zero at V = 1 for a
// K below the rounding of 1 (a heavy compound in a cold vapour).
double denominator(double k, double vapourFraction) { return (1.0 - vapourFraction) + vapourFraction * k; }

void rescale(std::vector<double>& fractions) {
    double sum = 0.0;
    for (double f : fractions) sum += f;
    if (sum > 0.0) {
        for (double& f : fractions) f /= sum;
    }
}

}  // namespace

double rachfordRiceResidual(std::span<const double> lnK, std::span<const double> z,
                            double vapourFraction) {
    double residual = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (z[i] <= 0.0) continue;
        const double k = kValue(lnK[i]);
        residual += z[i] * (k - 1.0) / denominator(k, vapourFraction);
    }
    return residual;
}

double equilibriumVapourFraction(std::span<const double> lnK, std::span<const double> z) {
    std::vector<double> lnInverseK(lnK.size());
    std::transform(lnK.begin(), lnK.end(), lnInverseK.begin(), [](double v) { return -v; });
    if (lnWeightedSum(z, lnK) <= 0.0) return 0.0;         // sum z K <= 1: no vapour
    if (lnWeightedSum(z, lnInverseK) <= 0.0) return 1.0;  // sum z / K <= 1: no liquid
    const auto root = findRoot([&](double v) { return rachfordRiceResidual(lnK, z, v); }, 0.0, 1.0,
                               kVapourFractionTolerance);
    if (root) return *root;
    // The residual is positive at 0 and negative at 1 here, so a root exists;
    // only rounding could hide one lying at an end.
    return std::fabs(rachfordRiceResidual(lnK, z, 0.0)) <=
                   std::fabs(rachfordRiceResidual(lnK, z, 1.0))
               ? 0.0
               : 1.0;
}

PhaseSplit splitAt(std::span<const double> lnK, std::span<const double> z, double vapourFraction) {
    PhaseSplit split;
    split.vapourFraction = vapourFraction;
    split.liquid.resize(z.size());
    split.vapour.resize(z.size());
    for (std::size_t i = 0; i < z.size(); ++i) {
        const double k = kValue(lnK[i]);
        split.liquid[i] = z[i] / denominator(k, vapourFraction);
        split.vapour[i] = k * split.liquid[i];
    }
    rescale(split.liquid);
    rescale(split.vapour);
    return split;
}

double lnWeightedSum(std::span<const double> z, std::span<const double> lnTerms) {
    double largest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (z[i] > 0.0) largest = std::max(largest, lnTerms[i]);
    }
    if (!std::isfinite(largest)) return largest;
    double sum = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (z[i] > 0.0) sum += z[i] * std::exp(lnTerms[i] - largest);
    }
    return largest + std::log(sum);
}

}  // namespace vantorel::model
