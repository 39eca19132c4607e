#include "model/equilibrium_ratios.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "model/equal_fugacity.h"
#include "model/text.h"

namespace vantorel::model {

namespace {

constexpr int kMaxSubstitutions = 500;
constexpr double kLnKTolerance = 1e-10;

double largestChange(std::span<const double> a, std::span<const double> b) {
    double change = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) change = std::max(change, std::fabs(a[i] - b[i]));
    return change;
}

Failure notConverged(const char* what, double temperature, double pressure) {
    return fail(std::string(what) + " did not converge at " + formatNumber(temperature) + " K and " +
                formatNumber(pressure) + " Pa");
}

// Repeats step (new ln K from the old) until ln K stops changing.
// last, when given, keeps the last finite estimate.
template <typename Step>
Result<std::vector<double>> substitute(std::vector<double> lnK, Step step, const char* what, double temperature,
                                       double pressure, std::vector<double>* last = nullptr) {
    for (int round = 0; round < kMaxSubstitutions; ++round) {
        std::vector<double> next = step(lnK);
        const double change = largestChange(next, lnK);
        if (!std::isfinite(change)) break;
        lnK = std::move(next);
        if (last != nullptr) *last = lnK;
        if (change < kLnKTolerance) return lnK;
    }
    return notConverged(what, temperature, pressure);
}

}  // namespace

std::vector<double> incipientComposition(SaturationKind kind, std::span<const double> lnK,
                                         std::span<const double> z) {
    // z_i K_i (or z_i / K_i) scaled by the largest term first, so that no
    // K-value far from one overflows.
    const double sign = kind == SaturationKind::bubble ? 1.0 : -1.0;
    double largest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (z[i] > 0.0) largest = std::max(largest, sign * lnK[i]);
    }
    std::vector<double> w(z.size(), 0.0);
    if (!std::isfinite(largest)) return w;
    double sum = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (z[i] > 0.0) sum += w[i] = z[i] * std::exp(sign * lnK[i] - largest);
    }
    for (double& v : w) v /= sum;
    return w;
}

Result<SplitAtFraction> splitAtVapourFraction(const PropertyModel& model, double temperature, double pressure,
                                              std::span<const double> z, double vapourFraction) {
    if (!model.dependsOnComposition()) {
        std::vector<double> lnK = lnKValues(model, temperature, pressure, z, z);
        PhaseSplit split = splitAt(lnK, z, vapourFraction);
        return SplitAtFraction{std::move(lnK), std::move(split)};
    }
    const auto lnK = substitute(
        model.initialLnKValues(temperature, pressure),
        [&](const std::vector<double>& k) {
            const PhaseSplit split = splitAt(k, z, vapourFraction);
            return lnKValues(model, temperature, pressure, split.liquid, split.vapour);
        },
        "the phase split", temperature, pressure);
    if (!lnK) return lnK.failure();
    PhaseSplit split = splitAt(*lnK, z, vapourFraction);
    return SplitAtFraction{*lnK, std::move(split)};
}

double lnSaturationDistance(const PropertyModel& model, SaturationKind kind, double temperature, double pressure,
                            std::span<const double> z) {
    std::vector<double> lnK = lnKValues(model, temperature, pressure, z, z);
    if (kind == SaturationKind::dew) {
        for (double& v : lnK) v = -v;
    }
    return lnWeightedSum(z, lnK);
}

namespace {

constexpr int kMaxStabilityRounds = 300;
constexpr double kTrivialLnK = 1e-4;  // K-values this close to 1 describe one phase twice

bool trivial(std::span<const double> lnK) {
    for (double v : lnK) {
        if (std::fabs(v) > kTrivialLnK) return false;
    }
    return true;
}

}  // namespace

double residualGibbs(const PropertyModel& model, Phase phase, double temperature, double pressure,
                     std::span<const double> x) {
    const std::vector<double> lnPhi = model.lnFugacityCoefficients(phase, temperature, pressure, x);
    double g = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] > 0.0) g += x[i] * lnPhi[i];
    }
    return g;
}

Phase feedPhase(const PropertyModel& model, double temperature, double pressure, std::span<const double> z) {
    if (const auto kind = model.singlePhaseKind(temperature, pressure, z)) return *kind;
    return residualGibbs(model, Phase::liquid, temperature, pressure, z) <=
                   residualGibbs(model, Phase::vapour, temperature, pressure, z)
               ? Phase::liquid
               : Phase::vapour;
}

std::optional<Instability> unstableLnK(const PropertyModel& model, double temperature, double pressure,
                                               std::span<const double> z) {
    // Michelsen's test: a trial phase w lowers the Gibbs energy of the feed
    // when its tangent-plane distance is negative. With d_i = ln z_i + ln
    // phi_i(z), successive substitution ln W_i = d_i - ln phi_i(w) (w = W
    // normalised) ends at a stationary point, where the distance is negative
    // exactly when sum W_i > 1. One trial starts vapour-like (W = z K), one
    // liquid-like (W = z / K), K from the model's own estimate.
    const std::size_t n = z.size();
    const Phase feed = feedPhase(model, temperature, pressure, z);
    const std::vector<double> lnPhiFeed = model.lnFugacityCoefficients(feed, temperature, pressure, z);
    const std::vector<double> lnK0 = model.initialLnKValues(temperature, pressure);
    for (const Phase trial : {Phase::vapour, Phase::liquid}) {
        std::vector<double> lnW(n);
        for (std::size_t i = 0; i < n; ++i) {
            lnW[i] = z[i] > 0.0 ? std::log(z[i]) + (trial == Phase::vapour ? lnK0[i] : -lnK0[i])
                                : -std::numeric_limits<double>::infinity();
        }
        for (int round = 0; round < kMaxStabilityRounds; ++round) {
            std::vector<double> w(n);
            double sum = 0.0;
            for (std::size_t i = 0; i < n; ++i) sum += w[i] = std::exp(lnW[i]);
            if (!(sum > 0.0) || !std::isfinite(sum)) break;
            for (double& v : w) v /= sum;
            const std::vector<double> lnPhiTrial = model.lnFugacityCoefficients(trial, temperature, pressure, w);
            double change = 0.0;
            for (std::size_t i = 0; i < n; ++i) {
                if (z[i] <= 0.0) continue;
                const double next = std::log(z[i]) + lnPhiFeed[i] - lnPhiTrial[i];
                change = std::max(change, std::fabs(next - lnW[i]));
                lnW[i] = next;
            }
            if (!std::isfinite(change)) break;
            if (change < kLnKTolerance) break;
        }
        double sum = 0.0;
        std::vector<double> lnK(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            if (z[i] <= 0.0) continue;
            sum += std::exp(lnW[i]);
            const double lnRatio = lnW[i] - std::log(z[i]);
            lnK[i] = trial == Phase::vapour ? lnRatio : -lnRatio;
        }
        if (sum > 1.0 + 1e-8 && !trivial(lnK)) return Instability{std::move(lnK), trial};
    }
    return std::nullopt;
}

Result<SplitAtFraction> equilibriumSplit(const PropertyModel& model, double temperature, double pressure,
                                         std::span<const double> z) {
    const auto splitFor = [&](const std::vector<double>& lnK) {
        return splitAt(lnK, z, equilibriumVapourFraction(lnK, z));
    };
    if (!model.dependsOnComposition()) {
        std::vector<double> lnK = lnKValues(model, temperature, pressure, z, z);
        PhaseSplit split = splitFor(lnK);
        return SplitAtFraction{std::move(lnK), std::move(split)};
    }
    const auto onePhase = [&] {
        const Phase kind = feedPhase(model, temperature, pressure, z);
        PhaseSplit split{kind == Phase::vapour ? 1.0 : 0.0, {z.begin(), z.end()}, {z.begin(), z.end()}};
        return SplitAtFraction{std::vector<double>(z.size(), 0.0), std::move(split)};
    };
    const bool oneEquation = model.phasesShareOneEquation();
    std::vector<double> start = model.initialLnKValues(temperature, pressure);
    if (oneEquation) {
        // Both phases come from one equation: split only a feed that is not
        // stable, starting from the trial phase that showed it.
        auto unstable = unstableLnK(model, temperature, pressure, z);
        if (!unstable) return onePhase();
        start = std::move(unstable->lnK);
    }
    std::vector<double> last = start;
    auto lnK = substitute(
        std::move(start),
        [&](const std::vector<double>& k) {
            const PhaseSplit split = splitFor(k);
            return lnKValues(model, temperature, pressure, split.liquid, split.vapour);
        },
        oneEquation ? "the TP flash's phase split (near a critical point?)" : "the TP flash's phase split",
        temperature, pressure, &last);
    // Substitution converges slowly where K is close to 1 (near an
    // azeotrope or a critical point): Newton's method finishes it, from
    // where it stopped.
    if (auto polished = solveTPSplit(model, temperature, pressure, z, last)) {
        lnK = std::move(polished);
    } else if (oneEquation && lnK && trivial(*lnK)) {
        return onePhase();
    }
    if (!lnK) return lnK.failure();
    if (oneEquation && trivial(*lnK)) return onePhase();
    PhaseSplit split = splitFor(*lnK);
    if (oneEquation && (split.vapourFraction <= 0.0 || split.vapourFraction >= 1.0)) return onePhase();
    return SplitAtFraction{std::move(lnK).value(), std::move(split)};
}

}  // namespace vantorel::model
