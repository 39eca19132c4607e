#include "model/root_finding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel::model {

namespace {

constexpr int kMaxIterations = 300;

bool sameSign(double a, double b) { return (a > 0.0) == (b > 0.0); }

}  // namespace

std::optional<double> findRoot(const std::function<double(double)>& f, double lo, double hi,
                               double tolerance) {
    double a = lo;
    double b = hi;
    double fa = f(a);
    double fb = f(b);
    if (!std::isfinite(fa) || !std::isfinite(fb)) return std::nullopt;
    if (fa == 0.0) return a;
    if (fb == 0.0) return b;
    if (sameSign(fa, fb)) return std::nullopt;

    // b is the best estimate, c the other end of the bracket, a the previous b.
    double c = a;
    double fc = fa;
    double step = b - a;
    double previousStep = step;
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        if (sameSign(fb, fc)) {
            c = a;
            fc = fa;
            step = previousStep = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double accuracy =
            2.0 * std::numeric_limits<double>::epsilon() * std::fabs(b) + 0.5 * tolerance;
        const double half = 0.5 * (c - b);
        if (std::fabs(half) <= accuracy || fb == 0.0) return b;

        if (std::fabs(previousStep) >= accuracy && std::fabs(fa) > std::fabs(fb)) {
            // Interpolate: secant through a and b, or inverse quadratic through a, b, c.
            const double s = fb / fa;
            double p;
            double q;
            if (a == c) {
                p = 2.0 * half * s;
                q = 1.0 - s;
            } else {
                const double qa = fa / fc;
                const double r = fb / fc;
                p = s * (2.0 * half * qa * (qa - r) - (b - a) * (r - 1.0));
                q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0) {
                q = -q;
            } else {
                p = -p;
            }
            // Accept the interpolation only if it falls well inside the
            // bracket and shrinks faster than the step before last.
            if (2.0 * p <
                std::min(3.0 * half * q - std::fabs(accuracy * q), std::fabs(previousStep * q))) {
                previousStep = step;
                step = p / q;
            } else {
                step = half;
                previousStep = step;
            }
        } else {
            step = half;
            previousStep = step;
        }
        a = b;
        fa = fb;
        b += std::fabs(step) > accuracy ? step : std::copysign(accuracy, half);
        fb = f(b);
        if (!std::isfinite(fb)) return std::nullopt;
    }
    return b;
}

}  // namespace vantorel::model
