#include "model/equilibrium_ratios.h"

#include <algorithm>
#include <cmath>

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
template <typename Step>
Result<std::vector<double>> substitute(std::vector<double> lnK, Step step, const char* what, double temperature,
                                       double pressure) {
    for (int round = 0; round < kMaxSubstitutions; ++round) {
        std::vector<double> next = step(lnK);
        const double change = largestChange(next, lnK);
        lnK = std::move(next);
        if (!std::isfinite(change)) break;
        if (change < kLnKTolerance) return lnK;
    }
    return notConverged(what, temperature, pressure);
}

std::vector<double> incipientComposition(SaturationKind kind, std::span<const double> lnK,
                                         std::span<const double> z) {
    std::vector<double> w(z.size());
    for (std::size_t i = 0; i < z.size(); ++i) w[i] = z[i] * std::exp(kind == SaturationKind::bubble ? lnK[i] : -lnK[i]);
    double sum = 0.0;
    for (double v : w) sum += v;
    if (sum > 0.0 && std::isfinite(sum)) {
        for (double& v : w) v /= sum;
    }
    return w;
}

}  // namespace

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

Result<IncipientPhase> incipientPhase(const PropertyModel& model, SaturationKind kind, double temperature,
                                      double pressure, std::span<const double> z) {
    const bool bubble = kind == SaturationKind::bubble;
    const auto ratiosFor = [&](std::span<const double> incipient) {
        return bubble ? lnKValues(model, temperature, pressure, z, incipient)
                      : lnKValues(model, temperature, pressure, incipient, z);
    };
    std::vector<double> lnK;
    if (!model.dependsOnComposition()) {
        lnK = ratiosFor(z);
    } else {
        auto found = substitute(
            model.initialLnKValues(temperature, pressure),
            [&](const std::vector<double>& k) { return ratiosFor(incipientComposition(kind, k, z)); },
            bubble ? "the bubble point's vapour" : "the dew point's liquid", temperature, pressure);
        if (!found) return found.failure();
        lnK = std::move(found).value();
    }
    IncipientPhase phase;
    phase.composition = incipientComposition(kind, lnK, z);
    if (bubble) {
        phase.lnDistance = lnWeightedSum(z, lnK);
    } else {
        std::vector<double> lnInverseK(lnK.size());
        std::transform(lnK.begin(), lnK.end(), lnInverseK.begin(), [](double v) { return -v; });
        phase.lnDistance = lnWeightedSum(z, lnInverseK);
    }
    phase.lnK = std::move(lnK);
    return phase;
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
    const auto lnK = substitute(
        model.initialLnKValues(temperature, pressure),
        [&](const std::vector<double>& k) {
            const PhaseSplit split = splitFor(k);
            return lnKValues(model, temperature, pressure, split.liquid, split.vapour);
        },
        "the TP flash's phase split", temperature, pressure);
    if (!lnK) return lnK.failure();
    PhaseSplit split = splitFor(*lnK);
    return SplitAtFraction{*lnK, std::move(split)};
}

}  // namespace vantorel::model
