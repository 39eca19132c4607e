// The real roots of a monic cubic, the kernel of the cubic equations of
// state (cubic_eos.h). Boost.Math 1.74 (Debian 12) has no cubic-root solver
// (cubic_roots came with 1.78), so this one is written out.
#pragma once

#include <vector>

namespace vantorel::model {

// The real roots of Z^3 + c2 Z^2 + c1 Z + c0, ascending. The largest comes
// from the closed form, polished by Newton steps; the other two from the
// quadratic left when it is divided out, in the form that keeps a root near
// zero accurate (a liquid at a very low pressure has Z close to B, itself
// tiny).
std::vector<double> realCubicRoots(double c2, double c1, double c0);

}  // namespace vantorel::model
