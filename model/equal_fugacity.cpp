/*
 * Finds two-phase states by driving a vector of equal-fugacity residuals to zero with one shared
 * Newton solver. One entry point solves for ln K and a free temperature or pressure at a given
 * vapour fraction; the other solves for ln K alone and lets the Rachford-Rice split set the vapour
 * fraction. Both hand the solver a residual function and a starting vector, then reject an answer
 * that describes one phase twice. Trouble in the residual travels as NaN entries, which the solver
 * turns into a shorter step or a failure message.
 */
#include "model/equal_fugacity.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "model/phase_split.h"
#include "model/text.h"

namespace vantorel::model {

namespace {

constexpr int kMaxNewtonSteps = 100;
constexpr int kMaxHalvings = 12;
constexpr double kResidualTolerance = 1e-11;
// Scaled by the size of the unknown once that exceeds 1: for u = 12 the shift is 1.2e-6.
constexpr double kDifferenceStep = 1e-7;
constexpr double kMaxLnKStep = 10.0;       // per step, so that a bad Jacobian cannot throw K far off
constexpr double kMaxLnFreeStep = 0.25;    // ln T or ln P per step
constexpr double kLnKLimit = 300.0;        // as the Rachford-Rice split caps them
constexpr double kTrivialLnK = 1e-4;
constexpr double kSameVolume = 1e-3;  // relative: one root, not a liquid and a vapour (an azeotrope)

using Vector = Eigen::VectorXd;

// The equations for a fixed vapour fraction. It holds a reference to the model and a view of z, so
// both must outlive it. The vector u has n + 1 entries: ln K in the order of z, then the logarithm
// of whichever variable is free.
struct Problem {
    const PropertyModel& model;
    std::span<const double> z;
    double vapourFraction;
    FreeVariable free;
    double held;  // the other variable, T or P

    double temperature(const Vector& u) const {
        return free == FreeVariable::temperature ? std::exp(u[u.size() - 1]) : held;
    }
    double pressure(const Vector& u) const { return free == FreeVariable::pressure ? std::exp(u[u.size() - 1]) : held; }

    // The residuals at u = (ln K, ln free); not finite where the model is not.
    Vector residual(const Vector& u) const {
        const std::size_t n = z.size();
        std::vector<double> x(n), y(n);
        double sumX = 0.0, sumY = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            // The cap keeps exp finite; the residual further down still uses the uncapped u.
            const double k = std::exp(std::clamp(u[static_cast<Eigen::Index>(i)], -kLnKLimit, kLnKLimit));
            // With z = 0.5, K = 2 and V = 0.5, x is 0.5 / 1.5 = 0.333 and y is 0.667.
            x[i] = z[i] / (1.0 + vapourFraction * (k - 1.0));
            y[i] = k * x[i];
            sumX += x[i];
            sumY += y[i];
        }
        Vector f(static_cast<Eigen::Index>(n + 1));
        // Written as negated comparisons so that NaN sums are caught as well as zero or negative
        // ones.
        if (!(sumX > 0.0) || !(sumY > 0.0) || !std::isfinite(sumX + sumY)) {
            f.setConstant(std::nan(""));
            return f;
        }
        // The balance must be taken before the sums are divided out, since afterwards both
        // compositions add up to 1 and the difference would say nothing.
        f[static_cast<Eigen::Index>(n)] = sumY - sumX;
        for (double& v : x) v /= sumX;
        for (double& v : y) v /= sumY;
        const double t = temperature(u), p = pressure(u);
        if (!(t > 0.0) || !(p > 0.0) || !std::isfinite(t) || !std::isfinite(p)) {
            f.setConstant(std::nan(""));
            return f;
        }
        const std::vector<double> lnK = lnKValues(model, t, p, x, y);
        // Zero when the K-values assumed for the split are those the model returns for the
        // resulting phases.
        for (std::size_t i = 0; i < n; ++i) f[static_cast<Eigen::Index>(i)] = u[static_cast<Eigen::Index>(i)] - lnK[i];
        return f;
    }
};

double largest(const Vector& f) { return f.cwiseAbs().maxCoeff(); }

bool finite(const Vector& f) { return f.allFinite(); }

}  // namespace

namespace {

// Newton's method on residual(u) = 0 from u, the last unknown being the
// logarithm of a free variable when withFree (its step limited apart).
template <typename Residual>
Result<Vector> newton(const Residual& residual, Vector u, bool withFree, const std::string& where) {
    // A start without finite residuals is refused at once, because there is no earlier point to
    // step back towards.
    Vector f = residual(u);
    if (!finite(f)) return fail("the equal-fugacity equations have no value " + where);
    const Eigen::Index size = u.size();
    const Eigen::Index lnKCount = withFree ? size - 1 : size;
    for (int step = 0; step < kMaxNewtonSteps && !(largest(f) < kResidualTolerance); ++step) {
        Eigen::MatrixXd jacobian(size, size);
        for (Eigen::Index j = 0; j < size; ++j) {
            Vector shifted = u;
            const double h = kDifferenceStep * std::max(1.0, std::fabs(u[j]));
            shifted[j] += h;
            const Vector fShifted = residual(shifted);
            if (!finite(fShifted)) return fail("the equal-fugacity equations leave the range of numbers " + where);
            // Forward difference: column j costs one more residual call, so a step needs as many
            // calls as there are unknowns before any trial step is taken.
            jacobian.col(j) = (fShifted - f) / h;
        }
        const Eigen::FullPivLU<Eigen::MatrixXd> lu(jacobian);
        if (!lu.isInvertible()) return fail("the equal-fugacity equations are singular " + where);
        Vector delta = lu.solve(-f);
        // Limit the step: ln K by kMaxLnKStep, the free variable by kMaxLnFreeStep.
        double scale = 1.0;
        // One common factor shortens the whole step and so keeps its direction: a largest ln K
        // change of 20 gives scale 0.5. The 1e-300 floor avoids dividing by zero when an entry
        // does not move.
        for (Eigen::Index i = 0; i < lnKCount; ++i) {
            scale = std::min(scale, kMaxLnKStep / std::max(std::fabs(delta[i]), 1e-300));
        }
        // A change of 0.25 in the logarithm is a factor of about 1.28 in T or P, so the model is
        // not asked for a far-off state in one step.
        if (withFree) scale = std::min(scale, kMaxLnFreeStep / std::max(std::fabs(delta[size - 1]), 1e-300));
        delta *= scale;
        // Halve the step until the residual falls (or take the last try).
        double lambda = 1.0;
        Vector next = u + delta, fNext = residual(next);
        // Twelve halvings reach 1/4096 of the limited step. A finite last try is accepted even if
        // the residual has not fallen, which lets the iteration move on; the step count still
        // bounds it.
        for (int h = 0; h < kMaxHalvings && (!finite(fNext) || largest(fNext) >= largest(f)); ++h) {
            lambda *= 0.5;
            next = u + lambda * delta;
            fNext = residual(next);
        }
        if (!finite(fNext)) return fail("the equal-fugacity equations leave the range of numbers " + where);
        u = std::move(next);
        f = std::move(fNext);
    }
    // Leaving the loop does not prove convergence, as the steps may simply have run out.
    if (!(largest(f) < kResidualTolerance)) return fail("the equal-fugacity equations did not converge " + where);
    return u;
}

// Whether ln K describe one root of one equation twice (K = 1, one volume).
bool trivialSplit(const PropertyModel& model, double temperature, double pressure, std::span<const double> z,
                  std::span<const double> lnK) {
    // With separate equations for the two phases, K = 1 can be a true equilibrium, so the test
    // does not apply.
    if (!model.phasesShareOneEquation()) return false;
    double largestLnK = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) {
        // An absent compound does not affect the phases, so its K-value must not hide a trivial
        // answer.
        if (z[i] > 0.0) largestLnK = std::max(largestLnK, std::fabs(lnK[i]));
    }
    if (largestLnK >= kTrivialLnK) return false;
    // Near K = 1 both phases have the feed's composition, so z serves for both volumes. At an
    // azeotrope the volumes differ clearly and the answer stands; within 0.1 % of each other they
    // count as one root.
    const double vapour = model.molarVolume(Phase::vapour, temperature, pressure, z);
    return std::fabs(model.molarVolume(Phase::liquid, temperature, pressure, z) - vapour) <= kSameVolume * vapour;
}

}  // namespace

Result<SplitPoint> solveAtVapourFraction(const PropertyModel& model, std::span<const double> z,
                                         double vapourFraction, FreeVariable free, SplitPoint start) {
    const std::size_t n = z.size();
    // The variable that is not free is taken from start and stays fixed throughout.
    const Problem problem{model, z, vapourFraction, free,
                          free == FreeVariable::temperature ? start.pressure : start.temperature};
    Vector u(static_cast<Eigen::Index>(n + 1));
    // start.lnK must hold at least as many entries as z, in the same order.
    for (std::size_t i = 0; i < n; ++i) u[static_cast<Eigen::Index>(i)] = start.lnK[i];
    // A start of zero or below has no finite logarithm; the residual then becomes NaN and newton
    // fails on its first check.
    u[static_cast<Eigen::Index>(n)] = std::log(free == FreeVariable::temperature ? start.temperature : start.pressure);
    // Built before u is moved into the solver, since it reads the starting state from u.
    const std::string where = "at vapour fraction " + formatNumber(vapourFraction) + " from " +
                              formatNumber(problem.temperature(u)) + " K and " + formatNumber(problem.pressure(u)) +
                              " Pa";
    const auto solved = newton([&](const Vector& v) { return problem.residual(v); }, std::move(u), true, where);
    if (!solved) return solved.failure();
    SplitPoint point{problem.temperature(*solved), problem.pressure(*solved), std::vector<double>(n)};
    for (std::size_t i = 0; i < n; ++i) point.lnK[i] = (*solved)[static_cast<Eigen::Index>(i)];
    // K = 1 with one shared root satisfies the equations exactly, so convergence alone cannot rule
    // it out.
    if (trivialSplit(model, point.temperature, point.pressure, z, point.lnK)) {
        return fail("the equal-fugacity equations found only the trivial solution (one phase twice) near " +
                    formatNumber(point.temperature) + " K and " + formatNumber(point.pressure) +
                    " Pa (the mixture's critical region)");
    }
    return point;
}

Result<std::vector<double>> solveTPSplit(const PropertyModel& model, double temperature, double pressure,
                                         std::span<const double> z, std::span<const double> lnK) {
    const std::size_t n = z.size();
    const auto residual = [&](const Vector& u) {
        const std::vector<double> k(u.data(), u.data() + u.size());
        // The vapour fraction is solved afresh for each trial K, so no balance equation is needed
        // and the system has n unknowns instead of n + 1.
        const PhaseSplit split = splitAt(k, z, equilibriumVapourFraction(k, z));
        const std::vector<double> next = lnKValues(model, temperature, pressure, split.liquid, split.vapour);
        Vector f(u.size());
        for (std::size_t i = 0; i < n; ++i) f[static_cast<Eigen::Index>(i)] = k[i] - next[i];
        return f;
    };
    Vector u(static_cast<Eigen::Index>(n));
    for (std::size_t i = 0; i < n; ++i) u[static_cast<Eigen::Index>(i)] = lnK[i];
    // No free variable here: the last entry is an ln K like the others and gets their step limit.
    const auto solved = newton(residual, std::move(u), false,
                               "of the TP flash at " + formatNumber(temperature) + " K and " +
                                   formatNumber(pressure) + " Pa");
    if (!solved) return solved.failure();
    std::vector<double> result(solved->data(), solved->data() + solved->size());
    if (trivialSplit(model, temperature, pressure, z, result)) {
        return fail("the TP flash's split is the trivial one at " + formatNumber(temperature) + " K and " +
                    formatNumber(pressure) + " Pa");
    }
    return result;
}

double equalFugacityResidual(const PropertyModel& model, std::span<const double> z, double vapourFraction,
                             const SplitPoint& point) {
    const std::size_t n = z.size();
    // Choosing pressure as the free variable is just a way to pass both values in: temperature
    // goes in as the held one, pressure as the last unknown.
    const Problem problem{model, z, vapourFraction, FreeVariable::pressure, point.temperature};
    Vector u(static_cast<Eigen::Index>(n + 1));
    for (std::size_t i = 0; i < n; ++i) u[static_cast<Eigen::Index>(i)] = point.lnK[i];
    u[static_cast<Eigen::Index>(n)] = std::log(point.pressure);
    const Vector f = problem.residual(u);
    // NaN means the equations could not be evaluated at the point, so callers must not read it as
    // a small residual.
    return finite(f) ? largest(f) : std::nan("");
}

}  // namespace vantorel::model
