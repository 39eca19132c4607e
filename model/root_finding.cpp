#include "model/root_finding.h"

#include <boost/math/tools/toms748_solve.hpp>
#include <cmath>
#include <cstdint>

namespace vantorel::model {

namespace {

constexpr std::uintmax_t kMaxIterations = 300;

bool sameSign(double a, double b) { return (a > 0.0) == (b > 0.0); }

// Thrown by the wrapped function at a value that is not finite, and caught
// below: it ends the search, never leaves findRoot.
struct NotFinite {};

// Boost's errors become exceptions of its own; they, too, stay in here.
using Policy = boost::math::policies::policy<boost::math::policies::evaluation_error<boost::math::policies::throw_on_error>>;

}  // namespace

std::optional<double> findRoot(const std::function<double(double)>& f, double lo, double hi,
                               double tolerance) {
    const double flo = f(lo);
    const double fhi = f(hi);
    if (!std::isfinite(flo) || !std::isfinite(fhi)) return std::nullopt;
    if (flo == 0.0) return lo;
    if (fhi == 0.0) return hi;
    if (sameSign(flo, fhi)) return std::nullopt;

    const auto checked = [&](double x) {
        const double value = f(x);
        if (!std::isfinite(value)) throw NotFinite{};
        return value;
    };
    const auto narrowEnough = [tolerance](double a, double b) { return std::fabs(b - a) <= tolerance; };
    std::uintmax_t iterations = kMaxIterations;
    try {
        const auto [a, b] = boost::math::tools::toms748_solve(checked, lo, hi, flo, fhi, narrowEnough,
                                                               iterations, Policy());
        return a == b ? a : 0.5 * (a + b);
    } catch (const NotFinite&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace vantorel::model
