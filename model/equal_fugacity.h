// Two phases of a feed in equilibrium at a fixed vapour fraction, solved on
// the full equal-fugacity equations by Newton's method: given the vapour
// fraction V and one of temperature and pressure, find the other and the
// K-values (K_i = y_i / x_i) such that
//
//   ln K_i = ln phi_i(liquid, x) - ln phi_i(vapour, y)   for every compound,
//   sum_i (y_i - x_i) = 0,  x_i = z_i / (1 + V (K_i - 1)),  y_i = K_i x_i.
//
// V = 0 is the bubble point (x = z), V = 1 the dew point (y = z). The unknowns
// are ln K and the logarithm of the free variable; the Jacobian is taken by
// differences and solved by Eigen's LU decomposition, each step halved until
// it lowers the residual. Used for models whose fugacity coefficients depend
// on the phases' compositions.
#pragma once

#include <span>
#include <vector>

#include "model/property_model.h"
#include "model/result.h"

namespace vantorel::model {

enum class FreeVariable { temperature, pressure };

struct SplitPoint {
    double temperature = 0.0;  // K
    double pressure = 0.0;     // Pa
    std::vector<double> lnK;   // ln(y_i / x_i)
};

// Converges from start (its free variable and ln K are the first estimate,
// its other variable is held). Fails when the iteration does not converge,
// leaves the range of numbers, or ends where both phases are the same root
// of one equation (the trivial solution, K = 1).
Result<SplitPoint> solveAtVapourFraction(const PropertyModel& model, std::span<const double> z,
                                         double vapourFraction, FreeVariable free, SplitPoint start);

// The K-values of the TP flash of z at (T, P) from an estimate: Newton's
// method on ln K_i = ln phi_i(liquid, x) - ln phi_i(vapour, y), x and y the
// Rachford-Rice split of those K. Fails as solveAtVapourFraction does.
Result<std::vector<double>> solveTPSplit(const PropertyModel& model, double temperature, double pressure,
                                         std::span<const double> z, std::span<const double> lnK);

// The largest |equal-fugacity residual| of the point (the first n equations
// above, and the balance), for checks.
double equalFugacityResidual(const PropertyModel& model, std::span<const double> z, double vapourFraction,
                             const SplitPoint& point);

}  // namespace vantorel::model
