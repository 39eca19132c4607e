#include "model/liquid_liquid.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <array>
#include <limits>
#include <utility>

#include "model/equilibrium_ratios.h"
#include "model/root_finding.h"
#include "model/state_checks.h"
#include "model/saturation.h"
#include "model/text.h"

namespace vantorel::model {

namespace {

constexpr int kMaxRounds = 2000;
constexpr int kMaxTrialRounds = 300;
constexpr double kLnTolerance = 1e-10;
constexpr double kBalanceTolerance = 1e-9;  // mole fraction
constexpr double kNearlyPure = 0.999;
// A stationary point lowers the Gibbs energy when sum W_i exceeds 1 by more
// than this, and is a second liquid when it differs from x by more than this
// in some ln w_i.
constexpr double kInstability = 1e-8;
constexpr double kDistinct = 1e-4;
// A trial within this of x in every ln w_i is on its way to x itself.
constexpr double kTrivial = 1e-3;

std::vector<double> lnFugacities(const PropertyModel& model, double temperature, double pressure,
                                 std::span<const double> x) {
    std::vector<double> lnF = model.lnFugacityCoefficients(Phase::liquid, temperature, pressure, x);
    for (std::size_t i = 0; i < x.size(); ++i)
        lnF[i] = x[i] > 0.0 ? lnF[i] + std::log(x[i]) : -std::numeric_limits<double>::infinity();
    return lnF;
}

}  // namespace

bool liquidsMaySplit(const PropertyModel& model) { return model.liquidMaySplit(); }

namespace {

// The tangent-plane test of a phase x (of the kind given) against trials,
// each compound in turn nearly pure, on the root given (a liquid unless
// said); see secondLiquid.
std::optional<std::vector<double>> liquidTrial(const PropertyModel& model, Phase phase, double temperature,
                                               double pressure, std::span<const double> x,
                                               Phase trial = Phase::liquid) {
    const std::size_t n = x.size();
    std::size_t present = 0;
    for (double v : x) present += v > 0.0 ? 1 : 0;
    if (present < 2 && phase == Phase::liquid) return std::nullopt;
    std::vector<double> d = model.lnFugacityCoefficients(phase, temperature, pressure, x);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = x[i] > 0.0 ? d[i] + std::log(x[i]) : -std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < n; ++k) {
        if (x[k] <= 0.0) continue;
        // The trial: compound k nearly pure, the others of x in proportion.
        std::vector<double> w(n, 0.0);
        for (std::size_t i = 0; i < n; ++i)
            w[i] = i == k ? kNearlyPure : x[i] > 0.0 ? (1.0 - kNearlyPure) * x[i] / (1.0 - x[k]) : 0.0;
        // Successive substitution ln W_i = d_i - ln phi_i(w); any w met on the
        // way whose tangent-plane distance sum w_i (ln w_i + ln phi_i(w) - d_i)
        // is negative proves x unstable.
        for (int round = 0; round < kMaxTrialRounds; ++round) {
            const std::vector<double> lnPhi = model.lnFugacityCoefficients(trial, temperature, pressure, w);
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
            // A trial that has come back to x finds nothing.
            if (spread < kTrivial) break;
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

}  // namespace

std::optional<std::vector<double>> secondLiquid(const PropertyModel& model, double temperature, double pressure,
                                                std::span<const double> x) {
    return liquidTrial(model, Phase::liquid, temperature, pressure, x);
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

namespace {

constexpr std::size_t kPhases = 3;  // vapour, first liquid, second liquid

// Michelsen's multiphase Rachford-Rice: the amounts beta_j >= 0 minimising
// Q = sum_j beta_j - sum_i z_i ln E_i, E_i = sum_j beta_j / phi_ij, a convex
// function; at its minimum a phase present has sum_i x_ij = 1 with x_ij =
// z_i / (phi_ij E_i), and a phase absent would lower nothing. Newton's
// method with the phases of positive gradient set aside.
std::array<double, kPhases> phaseAmounts(std::span<const double> z, const std::array<std::vector<double>, kPhases>& phi,
                                         std::array<double, kPhases> beta) {
    const std::size_t n = z.size();
    const auto objective = [&](const std::array<double, kPhases>& b) {
        double q = b[0] + b[1] + b[2];
        for (std::size_t i = 0; i < n; ++i) {
            if (z[i] <= 0.0) continue;
            double e = 0.0;
            for (std::size_t j = 0; j < kPhases; ++j) e += b[j] / phi[j][i];
            q -= z[i] * std::log(e);
        }
        return std::isfinite(q) ? q : HUGE_VAL;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<double> e(n, 0.0);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < kPhases; ++j) e[i] += beta[j] / phi[j][i];
        std::array<double, kPhases> g{};
        std::array<std::array<double, kPhases>, kPhases> h{};
        for (std::size_t j = 0; j < kPhases; ++j) {
            g[j] = 1.0;
            for (std::size_t i = 0; i < n; ++i) {
                if (z[i] <= 0.0) continue;
                g[j] -= z[i] / (phi[j][i] * e[i]);
                for (std::size_t m = 0; m < kPhases; ++m) h[j][m] += z[i] / (phi[j][i] * phi[m][i] * e[i] * e[i]);
            }
        }
        // Free phases: present, or absent with a negative gradient.
        std::array<bool, kPhases> free{};
        for (std::size_t j = 0; j < kPhases; ++j) free[j] = beta[j] > 0.0 || g[j] < 0.0;
        // Solve h d = -g on the free phases. For fewer compounds than
        // phases h is singular (a binary's three phases coexist at one
        // temperature only, and off it their amounts are not all fixed by
        // the balance): the least-norm step then.
        std::array<std::size_t, kPhases> index{};
        Eigen::Index m = 0;
        for (std::size_t j = 0; j < kPhases; ++j)
            if (free[j]) index[static_cast<std::size_t>(m++)] = j;
        Eigen::MatrixXd hessian(m, m);
        Eigen::VectorXd gradient(m);
        for (Eigen::Index r = 0; r < m; ++r) {
            for (Eigen::Index q = 0; q < m; ++q)
                hessian(r, q) = h[index[static_cast<std::size_t>(r)]][index[static_cast<std::size_t>(q)]];
            gradient(r) = -g[index[static_cast<std::size_t>(r)]];
        }
        Eigen::VectorXd solved = hessian.completeOrthogonalDecomposition().solve(gradient);
        // Along h's null space the amounts change no E_i, and Q falls
        // linearly down the part of -g there: go along it to the first
        // amount that reaches zero (the step below stops there).
        const Eigen::VectorXd across = gradient - hessian * solved;
        if (across.norm() > 1e-12 * std::max(1.0, gradient.norm()))
            solved += across * (10.0 * (1.0 + *std::max_element(beta.begin(), beta.end())) / across.cwiseAbs().maxCoeff());
        if (!solved.allFinite()) break;
        std::array<double, kPhases> d{};
        for (Eigen::Index r = 0; r < m; ++r) d[index[static_cast<std::size_t>(r)]] = solved(r);
        // Step, shortened so that no amount goes below zero (the one that
        // would is set to zero), and halved until Q falls.
        double step = 1.0;
        for (std::size_t j = 0; j < kPhases; ++j)
            if (d[j] < 0.0 && beta[j] > 0.0) step = std::min(step, beta[j] / -d[j]);
        const double before = objective(beta);
        std::array<double, kPhases> next = beta;
        for (int halving = 0; halving < 60; ++halving, step /= 2.0) {
            for (std::size_t j = 0; j < kPhases; ++j) next[j] = std::max(0.0, beta[j] + step * d[j]);
            if (objective(next) <= before) break;
        }
        double largest = 0.0;
        for (std::size_t j = 0; j < kPhases; ++j) largest = std::max(largest, std::fabs(next[j] - beta[j]));
        if (!(objective(next) <= before)) break;
        beta = next;
        if (largest < 1e-14) break;
    }
    return beta;
}

}  // namespace

Result<ThreePhaseResult> flashThreePhases(const Mixture& mixture, double temperature, double pressure,
                                          std::span<const double> z) {
    const PropertyModel& model = mixture.model();
    const std::size_t n = z.size();
    auto vle = equilibriumSplit(model, temperature, pressure, z);
    if (!vle) return vle.failure();
    ThreePhaseResult result{temperature, pressure, vle->split.vapourFraction, 0.0, {}, {}, {}};
    // The starting phases: vapour, first and second liquid.
    std::array<std::vector<double>, kPhases> x;
    std::array<double, kPhases> beta{};
    if (result.vapourFraction < 1.0) {
        const auto second = secondLiquid(model, temperature, pressure, vle->split.liquid);
        if (!second) {
            if (result.vapourFraction > 0.0) result.vapour = vle->split.vapour;
            result.liquid = vle->split.liquid;
            return result;
        }
        x = {vle->split.vapour, vle->split.liquid, vle->split.liquid};
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) sum += x[2][i] *= std::exp((*second)[i]);
        for (double& v : x[2]) v /= sum;
        beta = {result.vapourFraction, 0.5 * (1.0 - result.vapourFraction), 0.5 * (1.0 - result.vapourFraction)};
    } else {
        if (!liquidTrial(model, Phase::vapour, temperature, pressure, z)) {
            result.vapour = {z.begin(), z.end()};
            return result;
        }
        const auto liquids = splitIntoTwoLiquids(model, temperature, pressure, z);
        if (!liquids) return liquids.failure();
        if (!*liquids)
            return fail("the vapour at " + formatNumber(temperature) + " K and " + formatNumber(pressure) +
                        " Pa condenses, but into what is not found");
        x = {std::vector<double>(z.begin(), z.end()), (*liquids)->liquid, (*liquids)->vapour};
        beta = {0.5, 0.25, 0.25};
    }
    const Phase kinds[kPhases] = {Phase::vapour, Phase::liquid, Phase::liquid};
    std::array<std::vector<double>, kPhases> lnPhi;
    for (int round = 0; round < kMaxRounds; ++round) {
        std::array<std::vector<double>, kPhases> phi;
        double change = 0.0;
        for (std::size_t j = 0; j < kPhases; ++j) {
            const auto next = model.lnFugacityCoefficients(kinds[j], temperature, pressure, x[j]);
            if (!lnPhi[j].empty())
                for (std::size_t i = 0; i < n; ++i)
                    if (z[i] > 0.0) change = std::max(change, std::fabs(next[i] - lnPhi[j][i]));
            lnPhi[j] = next;
            phi[j].resize(n);
            for (std::size_t i = 0; i < n; ++i) phi[j][i] = std::exp(next[i]);
        }
        if (!std::isfinite(change)) break;
        beta = phaseAmounts(z, phi, beta);
        std::vector<double> e(n, 0.0);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < kPhases; ++j) e[i] += beta[j] / phi[j][i];
        for (std::size_t j = 0; j < kPhases; ++j) {
            double sum = 0.0;
            for (std::size_t i = 0; i < n; ++i) sum += x[j][i] = z[i] > 0.0 ? z[i] / (phi[j][i] * e[i]) : 0.0;
            for (double& v : x[j]) v /= sum;
        }
        if (round > 0 && change < kLnTolerance) {
            const double total = beta[0] + beta[1] + beta[2];
            // Settled phases make up the feed; amounts that do not (the
            // Rachford-Rice step stopped short) are no answer.
            double imbalance = 0.0;
            for (std::size_t i = 0; i < n; ++i) {
                double made = 0.0;
                for (std::size_t j = 0; j < kPhases; ++j) made += beta[j] * x[j][i] / total;
                imbalance = std::max(imbalance, std::fabs(made - z[i]));
            }
            if (!(imbalance <= kBalanceTolerance)) break;
            // Near a critical point a liquid of the vapour's own composition
            // on the same equation is the vapour itself: one phase, named by
            // its root.
            for (std::size_t j = 1; j < kPhases && model.phasesShareOneEquation(); ++j) {
                if (!(beta[0] > 0.0 && beta[j] > 0.0)) continue;
                double spread = 0.0;
                for (std::size_t i = 0; i < n; ++i)
                    if (z[i] > 0.0) spread = std::max(spread, std::fabs(std::log(x[0][i] / x[j][i])));
                if (spread >= kDistinct) continue;
                const bool vapour = model.rootKind(Phase::vapour, temperature, pressure, x[0]) == Phase::vapour;
                (vapour ? beta[0] : beta[j]) += vapour ? beta[j] : beta[0];
                (vapour ? beta[j] : beta[0]) = 0.0;
            }
            if (beta[1] == 0.0 && beta[2] > 0.0) {
                std::swap(beta[1], beta[2]);
                std::swap(x[1], x[2]);
            }
            result.vapourFraction = beta[0] / total;
            result.secondLiquidFraction = beta[2] / total;
            if (beta[0] > 0.0) result.vapour = x[0];
            if (beta[1] > 0.0) result.liquid = x[1];
            if (beta[2] > 0.0) result.secondLiquid = x[2];
            // The phases found are the stable state only if no trial, liquid
            // or vapour, lowers the Gibbs energy below their common tangent
            // plane (all share their fugacities, so one phase's test serves);
            // else a phase is missing, and this is no answer.
            {
                const std::size_t reference = beta[1] > 0.0 ? 1 : beta[2] > 0.0 ? 2 : 0;
                for (const Phase trial : {Phase::liquid, Phase::vapour})
                    if (liquidTrial(model, kinds[reference], temperature, pressure, x[reference], trial))
                        return fail("the phases found at " + formatNumber(temperature) + " K and " +
                                    formatNumber(pressure) + " Pa are not the stable state: another phase lowers "
                                    "their Gibbs energy");
            }
            // The two liquids the same: one liquid.
            if (beta[1] > 0.0 && beta[2] > 0.0) {
                double spread = 0.0;
                for (std::size_t i = 0; i < n; ++i)
                    if (z[i] > 0.0) spread = std::max(spread, std::fabs(std::log(x[1][i] / x[2][i])));
                if (spread < kDistinct) {
                    result.liquid = x[1];
                    result.secondLiquid.clear();
                    result.secondLiquidFraction = 0.0;
                }
            }
            return result;
        }
    }
    return fail("the three-phase split at " + formatNumber(temperature) + " K and " + formatNumber(pressure) +
                " Pa does not settle");
}

Result<FlashResult> flashTPWithTwoLiquids(const Mixture& mixture, double temperature, double pressure,
                                          std::span<const double> z) {
    if (auto problem = checkTemperature(temperature)) return *problem;
    if (auto problem = checkPressure(pressure)) return *problem;
    const auto feed = checkComposition(z, mixture.size());
    if (!feed) return feed.failure();
    const auto three = flashThreePhases(mixture, temperature, pressure, *feed);
    if (!three) return fail("TP flash: " + three.error());
    const PropertyModel& model = mixture.model();
    FlashResult result;
    result.temperature = temperature;
    result.pressure = pressure;
    result.vapourFraction = three->vapourFraction;
    result.secondLiquidFraction = three->secondLiquidFraction;
    const auto phaseOf = [&](Phase kind, const std::vector<double>& x) {
        return FlashPhase{x, temperature, pressure, model.enthalpy(kind, temperature, pressure, x)};
    };
    const double firstAmount = 1.0 - three->vapourFraction - three->secondLiquidFraction;
    if (!three->vapour.empty()) result.vapour = phaseOf(Phase::vapour, three->vapour);
    if (!three->liquid.empty()) result.liquid = phaseOf(Phase::liquid, three->liquid);
    if (!three->secondLiquid.empty()) result.secondLiquid = phaseOf(Phase::liquid, three->secondLiquid);
    result.molarEnthalpy = (result.vapour ? result.vapourFraction * result.vapour->molarEnthalpy : 0.0) +
                           (result.liquid ? firstAmount * result.liquid->molarEnthalpy : 0.0) +
                           (result.secondLiquid ? result.secondLiquidFraction * result.secondLiquid->molarEnthalpy : 0.0);
    return result;
}

}  // namespace vantorel::model
