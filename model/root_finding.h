// The one scalar root finder of the model, used by every solver in it.
#pragma once

#include <functional>
#include <optional>

namespace vantorel::model {

// A root of f between lo and hi by Brent's method: bisection, replaced by a
// secant or inverse quadratic step whenever that step stays inside the
// bracket and shrinks it fast enough. It converges for any continuous f whose
// values at lo and hi differ in sign, and ends when the bracket is narrower
// than tolerance (absolute, in the units of x) or f is exactly zero.
// Nothing is returned when the ends do not bracket a root or f is not finite
// somewhere it is evaluated.
std::optional<double> findRoot(const std::function<double(double)>& f, double lo, double hi,
                               double tolerance);

}  // namespace vantorel::model
