/*
 * Fits the two parameters of a binary activity equation to UNIFAC's ln gamma at two temperatures
 * and turns the two fits into a + b / T. estimateFromUnifac tabulates the targets and calls fit
 * once for each temperature; fit lowers squaredResidual, and both evaluate lnGammaOfEquation.
 * Targets carry no composition of their own, only the index k, so x1 = (k + 0.5) / kPoints must
 * stay the same wherever it is written.
 */
#include "model/activity_estimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "model/unifac.h"

namespace vantorel::model {

namespace {

constexpr double kNrtlAlpha = 0.3;
constexpr int kPoints = 10;  // x_i = 0.05 ... 0.95
// Bounds the accepted steps, since each iteration takes at most one; reaching the bound still
// returns the parameters found so far.
constexpr int kIterations = 200;
constexpr double kReferenceTemperature = 298.15;  // K, for a compound without a boiling point

using Pair = std::array<double, 2>;

// ln gamma of the binary at x1 under the two-parameter equation, with
// p = (tau_12, tau_21) or (ln Lambda_12, ln Lambda_21).
Pair lnGammaOfEquation(ActivityEquation equation, const Pair& p, double x1) {
    const double x2 = 1.0 - x1;
    // With both parameters zero, g12, g21, d1 and d2 are all 1 and both logarithms come out 0, the
    // ideal mixture.
    if (equation == ActivityEquation::nrtl) {
        const double t12 = p[0], t21 = p[1];
        const double g12 = std::exp(-kNrtlAlpha * t12), g21 = std::exp(-kNrtlAlpha * t21);
        const double d1 = x1 + x2 * g21, d2 = x2 + x1 * g12;
        return {x2 * x2 * (t21 * (g21 / d1) * (g21 / d1) + t12 * g12 / (d2 * d2)),
                x1 * x1 * (t12 * (g12 / d2) * (g12 / d2) + t21 * g21 / (d1 * d1))};
    }
    // Fitting the logarithms keeps both Lambdas positive without bounds on p, so d1 and d2 stay in
    // the domain of the logarithm below.
    const double l12 = std::exp(p[0]), l21 = std::exp(p[1]);
    const double d1 = x1 + x2 * l12, d2 = x2 + x1 * l21;
    const double c = l12 / d1 - l21 / d2;
    return {-std::log(d1) + x2 * c, -std::log(d2) - x1 * c};
}

double squaredResidual(ActivityEquation equation, const Pair& p, const std::vector<Pair>& targets) {
    double sum = 0.0;
    for (int k = 0; k < kPoints; ++k) {
        const Pair model = lnGammaOfEquation(equation, p, (k + 0.5) / kPoints);
        sum += std::pow(model[0] - targets[k][0], 2) + std::pow(model[1] - targets[k][1], 2);
    }
    // An overflow or NaN becomes the worst possible cost, which can never compare below the
    // current one, so fit rejects such a trial.
    return std::isfinite(sum) ? sum : HUGE_VAL;
}

// Levenberg-Marquardt on the two parameters, with a forward-difference
// Jacobian and the 2 x 2 normal equations solved directly.
std::optional<Pair> fit(ActivityEquation equation, const std::vector<Pair>& targets) {
    Pair p{0.0, 0.0};
    double cost = squaredResidual(equation, p, targets);
    double damping = 1e-3;
    constexpr double step = 1e-7;
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        // derivative[m][r] is the slope of ln gamma r against parameter m; the ten points give 20
        // residuals, summed into J^T J and J^T r.
        double jtj[2][2] = {{0, 0}, {0, 0}}, jtr[2] = {0, 0};
        for (int k = 0; k < kPoints; ++k) {
            const double x1 = (k + 0.5) / kPoints;
            const Pair base = lnGammaOfEquation(equation, p, x1);
            Pair derivative[2];
            for (int m = 0; m < 2; ++m) {
                Pair moved = p;
                moved[m] += step;
                const Pair shifted = lnGammaOfEquation(equation, moved, x1);
                derivative[m] = {(shifted[0] - base[0]) / step, (shifted[1] - base[1]) / step};
            }
            for (int r = 0; r < 2; ++r) {
                const double residual = base[r] - targets[k][r];
                for (int m = 0; m < 2; ++m) {
                    jtr[m] += derivative[m][r] * residual;
                    for (int l = 0; l < 2; ++l) jtj[m][l] += derivative[m][r] * derivative[l][r];
                }
            }
        }
        bool improved = false;
        // Raises the damping tenfold until a trial lowers the cost. p has not moved meanwhile, so
        // the sums above stay valid for each retry.
        while (damping < 1e12) {
            // Damping scales the diagonal, and Cramer's rule solves for the step. If a parameter
            // has no effect, its diagonal is zero and the determinant stays zero at any damping;
            // the loop then ends at 1e12.
            const double a = jtj[0][0] * (1 + damping), d = jtj[1][1] * (1 + damping);
            const double b = jtj[0][1], determinant = a * d - b * b;
            if (determinant == 0.0 || !std::isfinite(determinant)) {
                damping *= 10;
                continue;
            }
            const Pair trial{p[0] - (d * jtr[0] - b * jtr[1]) / determinant,
                             p[1] - (a * jtr[1] - b * jtr[0]) / determinant};
            const double trialCost = squaredResidual(equation, trial, targets);
            if (trialCost < cost) {
                // Must be judged before cost is overwritten. A tiny gain is still taken, but
                // improved stays false and the outer loop ends.
                const bool converged = cost - trialCost < 1e-14 * (1.0 + cost);
                p = trial;
                cost = trialCost;
                damping = std::max(damping / 10, 1e-12);
                improved = !converged;
                break;
            }
            damping *= 10;
        }
        if (!improved) break;
    }
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return std::nullopt;
    return p;
}

}  // namespace

std::optional<ActivityParameters> estimateFromUnifac(ActivityEquation equation, const Compound& i,
                                                     const Compound& j) {
    if (equation == ActivityEquation::unifac) return std::nullopt;
    // The order fixes the meaning of the results: x1 is the fraction of i, and p[0] belongs to ij.
    const Compound pair[] = {i, j};
    const Result<Unifac> unifac = Unifac::of(pair);
    if (!unifac || !unifac->describes(0) || !unifac->describes(1)) return std::nullopt;

    const double ti = i.normalBoilingPoint.value_or(kReferenceTemperature);
    const double tj = j.normalBoilingPoint.value_or(kReferenceTemperature);
    // Boiling points of 350 and 360 K have mean 355 and half 15, giving 340 and 370 K; 300 and 380
    // K are used as they are. The minimum span also keeps the divisor below from being zero when
    // both boil at the same temperature.
    const double mean = (ti + tj) / 2.0, half = std::max(std::fabs(ti - tj), kEstimateSpan) / 2.0;
    const double temperatures[2] = {mean - half, mean + half};
    Pair fitted[2];
    for (int t = 0; t < 2; ++t) {
        std::vector<Pair> targets;
        for (int k = 0; k < kPoints; ++k) {
            const double x1 = (k + 0.5) / kPoints;
            const double x[] = {x1, 1.0 - x1};
            const std::vector<double> lnGamma = unifac->lnActivityCoefficients(temperatures[t], x);
            targets.push_back({lnGamma[0], lnGamma[1]});
        }
        const std::optional<Pair> p = fit(equation, targets);
        if (!p) return std::nullopt;
        fitted[t] = *p;
    }
    // p = a + b / T through the two temperatures.
    const double inverse = 1.0 / temperatures[0] - 1.0 / temperatures[1];
    ActivityParameters result;
    // If p is 1.0 at 300 K and 0.75 at 400 K, inverse is 1/1200, so b = 300 and a = 0.
    result.bij = (fitted[0][0] - fitted[1][0]) / inverse;
    result.bji = (fitted[0][1] - fitted[1][1]) / inverse;
    result.aij = fitted[0][0] - result.bij / temperatures[0];
    result.aji = fitted[0][1] - result.bji / temperatures[0];
    // The tau values hold only with the alpha they were fitted with, so it goes along with them;
    // Wilson has none.
    result.alpha = equation == ActivityEquation::nrtl ? kNrtlAlpha : 0.0;
    return result;
}

}  // namespace vantorel::model
