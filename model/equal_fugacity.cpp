#include "model/equal_fugacity.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "model/text.h"

namespace vantorel::model {

namespace {

constexpr int kMaxNewtonSteps = 60;
constexpr int kMaxHalvings = 12;
constexpr double kResidualTolerance = 1e-11;
constexpr double kDifferenceStep = 1e-7;
constexpr double kMaxLnKStep = 2.0;        // per step, so that a bad Jacobian cannot throw K far off
constexpr double kMaxLnFreeStep = 0.25;    // ln T or ln P per step
constexpr double kLnKLimit = 300.0;        // as the Rachford-Rice split caps them
constexpr double kTrivialLnK = 1e-4;
constexpr double kSameVolume = 1e-3;  // relative: one root, not a liquid and a vapour (an azeotrope)

using Vector = Eigen::VectorXd;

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
            const double k = std::exp(std::clamp(u[static_cast<Eigen::Index>(i)], -kLnKLimit, kLnKLimit));
            x[i] = z[i] / (1.0 + vapourFraction * (k - 1.0));
            y[i] = k * x[i];
            sumX += x[i];
            sumY += y[i];
        }
        Vector f(static_cast<Eigen::Index>(n + 1));
        if (!(sumX > 0.0) || !(sumY > 0.0) || !std::isfinite(sumX + sumY)) {
            f.setConstant(std::nan(""));
            return f;
        }
        f[static_cast<Eigen::Index>(n)] = sumY - sumX;
        for (double& v : x) v /= sumX;
        for (double& v : y) v /= sumY;
        const double t = temperature(u), p = pressure(u);
        if (!(t > 0.0) || !(p > 0.0) || !std::isfinite(t) || !std::isfinite(p)) {
            f.setConstant(std::nan(""));
            return f;
        }
        const std::vector<double> lnK = lnKValues(model, t, p, x, y);
        for (std::size_t i = 0; i < n; ++i) f[static_cast<Eigen::Index>(i)] = u[static_cast<Eigen::Index>(i)] - lnK[i];
        return f;
    }
};

double largest(const Vector& f) { return f.cwiseAbs().maxCoeff(); }

bool finite(const Vector& f) { return f.allFinite(); }

}  // namespace

Result<SplitPoint> solveAtVapourFraction(const PropertyModel& model, std::span<const double> z,
                                         double vapourFraction, FreeVariable free, SplitPoint start) {
    const std::size_t n = z.size();
    const Problem problem{model, z, vapourFraction, free,
                          free == FreeVariable::temperature ? start.pressure : start.temperature};
    Vector u(static_cast<Eigen::Index>(n + 1));
    for (std::size_t i = 0; i < n; ++i) u[static_cast<Eigen::Index>(i)] = start.lnK[i];
    u[static_cast<Eigen::Index>(n)] = std::log(free == FreeVariable::temperature ? start.temperature : start.pressure);
    Vector f = problem.residual(u);
    const std::string where = "at vapour fraction " + formatNumber(vapourFraction) + " from " +
                              formatNumber(problem.temperature(u)) + " K and " + formatNumber(problem.pressure(u)) +
                              " Pa";
    if (!finite(f)) return fail("the equal-fugacity equations have no value " + where);
    const Eigen::Index size = u.size();
    for (int step = 0; step < kMaxNewtonSteps; ++step) {
        if (largest(f) < kResidualTolerance) break;
        Eigen::MatrixXd jacobian(size, size);
        for (Eigen::Index j = 0; j < size; ++j) {
            Vector shifted = u;
            const double h = kDifferenceStep * std::max(1.0, std::fabs(u[j]));
            shifted[j] += h;
            const Vector fShifted = problem.residual(shifted);
            if (!finite(fShifted)) return fail("the equal-fugacity equations leave the range of numbers " + where);
            jacobian.col(j) = (fShifted - f) / h;
        }
        const Eigen::FullPivLU<Eigen::MatrixXd> lu(jacobian);
        if (!lu.isInvertible()) return fail("the equal-fugacity equations are singular " + where);
        Vector delta = lu.solve(-f);
        // Limit the step: ln K by kMaxLnKStep, the free variable by kMaxLnFreeStep.
        double scale = 1.0;
        for (Eigen::Index i = 0; i < size - 1; ++i) scale = std::min(scale, kMaxLnKStep / std::max(std::fabs(delta[i]), 1e-300));
        scale = std::min(scale, kMaxLnFreeStep / std::max(std::fabs(delta[size - 1]), 1e-300));
        delta *= scale;
        // Halve the step until the residual falls (or take the last try).
        double lambda = 1.0;
        Vector next = u + delta, fNext = problem.residual(next);
        for (int h = 0; h < kMaxHalvings && (!finite(fNext) || largest(fNext) >= largest(f)); ++h) {
            lambda *= 0.5;
            next = u + lambda * delta;
            fNext = problem.residual(next);
        }
        if (!finite(fNext)) return fail("the equal-fugacity equations leave the range of numbers " + where);
        u = std::move(next);
        f = std::move(fNext);
    }
    if (!(largest(f) < kResidualTolerance)) {
        return fail("the equal-fugacity equations did not converge " + where + " (ended at " +
                    formatNumber(problem.temperature(u)) + " K and " + formatNumber(problem.pressure(u)) + " Pa)");
    }
    SplitPoint point{problem.temperature(u), problem.pressure(u), std::vector<double>(n)};
    double largestLnK = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        point.lnK[i] = u[static_cast<Eigen::Index>(i)];
        if (z[i] > 0.0) largestLnK = std::max(largestLnK, std::fabs(point.lnK[i]));
    }
    if (model.phasesShareOneEquation() && largestLnK < kTrivialLnK &&
        std::fabs(model.molarVolume(Phase::liquid, point.temperature, point.pressure, z) -
                  model.molarVolume(Phase::vapour, point.temperature, point.pressure, z)) <=
            kSameVolume * model.molarVolume(Phase::vapour, point.temperature, point.pressure, z)) {
        return fail("the equal-fugacity equations found only the trivial solution (one phase twice) near " +
                    formatNumber(point.temperature) + " K and " + formatNumber(point.pressure) +
                    " Pa (the mixture's critical region)");
    }
    return point;
}

double equalFugacityResidual(const PropertyModel& model, std::span<const double> z, double vapourFraction,
                             const SplitPoint& point) {
    const std::size_t n = z.size();
    const Problem problem{model, z, vapourFraction, FreeVariable::pressure, point.temperature};
    Vector u(static_cast<Eigen::Index>(n + 1));
    for (std::size_t i = 0; i < n; ++i) u[static_cast<Eigen::Index>(i)] = point.lnK[i];
    u[static_cast<Eigen::Index>(n)] = std::log(point.pressure);
    const Vector f = problem.residual(u);
    return finite(f) ? largest(f) : std::nan("");
}

}  // namespace vantorel::model
