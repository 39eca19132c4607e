/*
 * Turns three coefficients into one or three sorted roots, a repeated root being listed as often
 * as it occurs. The closed form supplies a first root, and the quadratic left over decides by its
 * discriminant whether two more follow.
 */
#include "model/cubic_roots.h"

#include <algorithm>
#include <cmath>

namespace vantorel::model {

namespace {

double cubicValue(double z, double c2, double c1, double c0) { return ((z + c2) * z + c1) * z + c0; }

double polished(double z, double c2, double c1, double c0) {
    for (int step = 0; step < 4; ++step) {
        const double slope = (3.0 * z + 2.0 * c2) * z + c1;
        if (slope == 0.0) break;
        const double next = z - cubicValue(z, c2, c1, c0) / slope;
        if (next == z) break;
        z = next;
    }
    return z;
}

}  // namespace

std::vector<double> realCubicRoots(double c2, double c1, double c0) {
    const double p = c1 - c2 * c2 / 3.0;
    const double q = 2.0 * c2 * c2 * c2 / 27.0 - c2 * c1 / 3.0 + c0;
    const double shift = -c2 / 3.0;
    double largest;
    const double discriminant = q * q / 4.0 + p * p * p / 27.0;
    if (discriminant > 0.0) {
        const double s = std::sqrt(discriminant);
        largest = std::cbrt(-q / 2.0 + s) + std::cbrt(-q / 2.0 - s) + shift;
    } else if (p == 0.0) {
        // Here q is zero too, so all three roots meet: c2 = -3, c1 = 3, c0 = -1 gives 1.
        largest = shift;
    } else {
        const double r = 2.0 * std::sqrt(-p / 3.0);
        // p is negative here; rounding could carry the ratio just past 1, where acos has no value.
        const double phi = std::acos(std::clamp(3.0 * q / (p * r), -1.0, 1.0));
        largest = r * std::cos(phi / 3.0) + shift;
    }
    largest = polished(largest, c2, c1, c0);
    std::vector<double> roots{largest};
    // Z^3 + c2 Z^2 + c1 Z + c0 = (Z - largest)(Z^2 + e1 Z + e0).
    const double e1 = c2 + largest;
    const double e0 = largest != 0.0 ? -c0 / largest : c1 + e1 * largest;
    const double d = e1 * e1 - 4.0 * e0;
    if (d >= 0.0) {
        // Adding terms of like sign avoids cancellation: e1 = -5, e0 = 6 gives h = 3, then e0 / h
        // = 2.
        const double h = -0.5 * (e1 + std::copysign(std::sqrt(d), e1));
        if (h != 0.0) {
            roots.push_back(polished(h, c2, c1, c0));
            roots.push_back(polished(e0 / h, c2, c1, c0));
        } else {
            roots.insert(roots.end(), {0.0, 0.0});  // e1 = e0 = 0: Z^2 is left
        }
    }
    std::sort(roots.begin(), roots.end());
    return roots;
}


}  // namespace vantorel::model
