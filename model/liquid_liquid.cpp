#include "model/liquid_liquid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/root_finding.h"
#include "model/saturation.h"
#include "model/text.h"

namespace vantorel::model {

namespace {

constexpr int kMaxRounds = 2000;
constexpr double kLnTolerance = 1e-10;
constexpr double kNearlyPure = 0.999;
// A stationary point lowers the Gibbs energy when sum W_i exceeds 1 by more
// than this, and is a second liquid when it differs from x by more than this
// in some ln w_i.
constexpr double kInstability = 1e-8;
constexpr double kDistinct = 1e-4;

std::vector<double> lnFugacities(const PropertyModel& model, double temperature, double pressure,
                                 std::span<const double> x) {
    std::vector<double> lnF = model.lnFugacityCoefficients(Phase::liquid, temperature, pressure, x);
    for (std::size_t i = 0; i < x.size(); ++i)
        lnF[i] = x[i] > 0.0 ? lnF[i] + std::log(x[i]) : -std::numeric_limits<double>::infinity();
    return lnF;
}

}  // namespace

bool liquidsMaySplit(const PropertyModel& model) { return model.liquidMaySplit(); }

std::optional<std::vector<double>> secondLiquid(const PropertyModel& model, double temperature, double pressure,
                                                std::span<const double> x) {
    const std::size_t n = x.size();
    std::size_t present = 0;
    for (double v : x) present += v > 0.0 ? 1 : 0;
    if (present < 2) return std::nullopt;
    const std::vector<double> d = lnFugacities(model, temperature, pressure, x);
    for (std::size_t k = 0; k < n; ++k) {
        if (x[k] <= 0.0) continue;
        // The trial: compound k nearly pure, the others of x in proportion.
        std::vector<double> w(n, 0.0);
        for (std::size_t i = 0; i < n; ++i)
            w[i] = i == k ? kNearlyPure : x[i] > 0.0 ? (1.0 - kNearlyPure) * x[i] / (1.0 - x[k]) : 0.0;
        // Successive substitution ln W_i = d_i - ln phi_i(w); any w met on the
        // way whose tangent-plane distance sum w_i (ln w_i + ln phi_i(w) - d_i)
        // is negative proves x unstable.
        for (int round = 0; round < kMaxRounds; ++round) {
            const std::vector<double> lnPhi = model.lnFugacityCoefficients(Phase::liquid, temperature, pressure, w);
            double distance = 0.0, sum = 0.0, spread = 0.0;
            std::vector<double> next(n, 0.0);
            for (std::size_t i = 0; i < n; ++i) {
                if (x[i] <= 0.0) continue;
                distance += w[i] * (std::log(w[i]) + lnPhi[i] - d[i]);
                spread = std::max(spread, std::fabs(std::log(w[i]) - std::log(x[i])));
                sum += next[i] = std::exp(d[i] - lnPhi[i]);
            }
            if (!std::isfinite(distance) || !(sum > 0.0) || !std::isfinite(sum)) break;
            // There sum W_i > 1 (Jensen), so ln(W_i / x_i) splits x.
            if (distance < -kInstability && spread > kDistinct) {
                std::vector<double> lnRatio(n, 0.0);
                for (std::size_t i = 0; i < n; ++i) lnRatio[i] = x[i] > 0.0 ? std::log(next[i]) - std::log(x[i]) : 0.0;
                return lnRatio;
            }
            double change = 0.0;
            for (std::size_t i = 0; i < n; ++i) {
                if (x[i] <= 0.0) continue;
                const double updated = next[i] / sum;
                change = std::max(change, std::fabs(std::log(updated) - std::log(w[i])));
                w[i] = updated;
            }
            if (change < kLnTolerance) break;
        }
    }
    return std::nullopt;
}

std::optional<Failure> liquidSplits(const PropertyModel& model, double temperature, double pressure,
                                    std::span<const double> x, const std::string& what) {
    if (!liquidsMaySplit(model) || !secondLiquid(model, temperature, pressure, x)) return std::nullopt;
    return fail(what + ": the liquid splits into two liquids at " + formatNumber(temperature) + " K and " +
                formatNumber(pressure) + " Pa, which a vapour-liquid answer does not describe");
}

Result<std::optional<PhaseSplit>> splitIntoTwoLiquids(const PropertyModel& model, double temperature,
                                                      double pressure, std::span<const double> z) {
    std::optional<std::vector<double>> lnK = secondLiquid(model, temperature, pressure, z);
    if (!lnK) return std::optional<PhaseSplit>{};
    for (int round = 0; round < kMaxRounds; ++round) {
        const double beta = equilibriumVapourFraction(*lnK, z);
        if (beta <= 0.0 || beta >= 1.0) return std::optional<PhaseSplit>{};
        PhaseSplit split = splitAt(*lnK, z, beta);
        const std::vector<double> lnPhiFirst =
            model.lnFugacityCoefficients(Phase::liquid, temperature, pressure, split.liquid);
        const std::vector<double> lnPhiSecond =
            model.lnFugacityCoefficients(Phase::liquid, temperature, pressure, split.vapour);
        double change = 0.0, spread = 0.0;
        for (std::size_t i = 0; i < z.size(); ++i) {
            if (z[i] <= 0.0) continue;
            const double next = lnPhiFirst[i] - lnPhiSecond[i];
            change = std::max(change, std::fabs(next - (*lnK)[i]));
            spread = std::max(spread, std::fabs(next));
            (*lnK)[i] = next;
        }
        if (!std::isfinite(change)) break;
        if (spread < kDistinct) return std::optional<PhaseSplit>{};  // the two liquids became one
        if (change < kLnTolerance) {
            split.vapourFraction = equilibriumVapourFraction(*lnK, z);
            if (split.vapourFraction <= 0.0 || split.vapourFraction >= 1.0) return std::optional<PhaseSplit>{};
            return std::optional<PhaseSplit>{splitAt(*lnK, z, split.vapourFraction)};
        }
    }
    return fail("the split into two liquids at " + formatNumber(temperature) + " K does not settle");
}

Result<HeterogeneousBubblePoint> heterogeneousBubblePoint(const Mixture& mixture, double pressure,
                                                          std::span<const double> z) {
    const PropertyModel& model = mixture.model();
    // ln(sum_i f_i / P) of the first liquid (x_i phi_i): zero where the
    // liquids boil.
    const auto excess = [&](double temperature) -> double {
        const auto liquids = splitIntoTwoLiquids(model, temperature, pressure, z);
        if (!liquids || !*liquids) return std::numeric_limits<double>::quiet_NaN();
        const std::vector<double> lnF = lnFugacities(model, temperature, pressure, (*liquids)->liquid);
        const std::vector<double> ones(z.size(), 1.0);
        return lnWeightedSum(ones, lnF);
    };
    // Start at the bubble temperature of the liquid taken as one phase: an
    // unstable liquid boils there more readily than its two liquids do, so
    // the heterogeneous bubble point lies above it; step up to bracket it.
    const SaturationSearch homogeneous = findSaturationTemperature(model, SaturationKind::bubble, pressure, z);
    if (homogeneous.outcome != SaturationSearch::Outcome::found)
        return outsideSearchRange(SaturationKind::bubble, pressure, homogeneous);
    double lo = homogeneous.temperature;
    const double excessLo = excess(lo);
    if (!std::isfinite(excessLo))
        return fail("the liquid forms one phase at its bubble point, " + formatNumber(lo) + " K");
    const double step = excessLo < 0.0 ? 1.0 : -1.0;
    double hi = lo;
    for (int k = 0; k < 200; ++k) {
        hi = lo + step;
        const double excessHi = excess(hi);
        if (!std::isfinite(excessHi))
            return fail("the two liquids become one near " + formatNumber(hi) + " K, before they boil");
        if ((excessHi > 0.0) == (step > 0.0)) break;
        lo = hi;
    }
    const std::optional<double> temperature = findRoot(excess, std::min(lo, hi), std::max(lo, hi), 1e-9);
    if (!temperature) return fail("no heterogeneous bubble point within 200 K of " + formatNumber(homogeneous.temperature) + " K");
    const auto liquids = splitIntoTwoLiquids(model, *temperature, pressure, z);
    if (!liquids || !*liquids) return fail("the two liquids merge at the bubble point");
    HeterogeneousBubblePoint point{*temperature, **liquids, {}};
    const std::vector<double> lnF = lnFugacities(model, *temperature, pressure, point.liquids.liquid);
    double sum = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) sum += std::isfinite(lnF[i]) ? std::exp(lnF[i]) : 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) point.vapour.push_back(std::isfinite(lnF[i]) ? std::exp(lnF[i]) / sum : 0.0);
    return point;
}

}  // namespace vantorel::model
