// The one scalar root finder of the model, used by every solver in it.
#pragma once

#include <functional>
#include <optional>

namespace vantorel::model {

// A root of f between lo and hi, by Alefeld, Potra and Shi's TOMS 748
// algorithm (Boost.Math's toms748_solve): bracketing steps by inverse cubic
// and quadratic interpolation, safeguarded by bisection, so that it converges
// for any continuous f whose values at lo and hi differ in sign. It ends when
// the bracket is narrower than tolerance (absolute, in the units of x) or f
// is exactly zero. Nothing is returned when the ends do not bracket a root or
// f is not finite somewhere it is evaluated.
std::optional<double> findRoot(const std::function<double(double)>& f, double lo, double hi,
                               double tolerance);

}  // namespace vantorel::model
