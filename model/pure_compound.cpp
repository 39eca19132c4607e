#include "model/pure_compound.h"

#include <algorithm>
#include <cmath>

#include "model/constants.h"
#include "model/root_finding.h"
#include "model/text.h"

namespace vantorel::model {

namespace {

constexpr double kLowestBoilingTemperature = 1.0;  // K: the bracket's lower end
constexpr double kTemperatureTolerance = 1e-10;    // K

}  // namespace

double lnVapourPressure(const Compound& compound, double temperature) {
    const VapourPressureCorrelation& c = compound.vapourPressure;
    return c.c1 + c.c2 / temperature + c.c3 * std::log(temperature) +
           c.c4 * std::pow(temperature, c.c5);
}

double vapourPressure(const Compound& compound, double temperature) {
    return std::exp(lnVapourPressure(compound, temperature));
}

double idealGasHeatCapacity(const Compound& compound, double temperature) {
    const auto& a = compound.idealGasHeatCapacity.a;
    const double t = temperature;
    return kGasConstant * (a[0] + t * (a[1] + t * (a[2] + t * (a[3] + t * a[4]))));
}

double idealGasEnthalpy(const Compound& compound, double temperature) {
    const auto& a = compound.idealGasHeatCapacity.a;
    // Integral of the polynomial: sum of a[i] T^(i+1) / (i+1), from T0 to T.
    const auto integral = [&a](double t) {
        return t * (a[0] + t * (a[1] / 2.0 + t * (a[2] / 3.0 + t * (a[3] / 4.0 + t * a[4] / 5.0))));
    };
    return kGasConstant * (integral(temperature) - integral(kReferenceTemperature));
}

double idealGasEntropy(const Compound& compound, double temperature) {
    const auto& a = compound.idealGasHeatCapacity.a;
    // Integral of Cp/(R T): a[0] ln T plus the sum of a[i] T^i / i.
    const auto polynomialPart = [&a](double t) {
        return t * (a[1] + t * (a[2] / 2.0 + t * (a[3] / 3.0 + t * a[4] / 4.0)));
    };
    return kGasConstant * (a[0] * std::log(temperature / kReferenceTemperature) +
                           polynomialPart(temperature) - polynomialPart(kReferenceTemperature));
}

double heatOfVaporisation(const Compound& compound, double temperature) {
    const HeatOfVaporisationCorrelation& c = compound.heatOfVaporisation;
    const double tr = temperature / c.criticalTemperature;
    if (tr >= 1.0) return 0.0;
    return c.c1 * std::pow(1.0 - tr, c.c2 + tr * (c.c3 + tr * c.c4));
}

double heatOfVaporisationSlope(const Compound& compound, double temperature) {
    const HeatOfVaporisationCorrelation& c = compound.heatOfVaporisation;
    const double tr = temperature / c.criticalTemperature;
    if (tr >= 1.0) return 0.0;
    // d ln(dHv)/dTr = E'(Tr) ln(1 - Tr) - E(Tr) / (1 - Tr), E = C2 + C3 Tr + C4 Tr^2.
    const double tau = 1.0 - tr;
    const double exponent = c.c2 + tr * (c.c3 + tr * c.c4);
    const double exponentSlope = c.c3 + 2.0 * c.c4 * tr;
    const double value = c.c1 * std::pow(tau, exponent);
    return value * (exponentSlope * std::log(tau) - exponent / tau) / c.criticalTemperature;
}

double liquidMolarVolume(const Compound& compound, double temperature) {
    const LiquidDensityCorrelation& d = compound.liquidDensity;
    const auto& c = d.c;
    const double tau = std::max(0.0, 1.0 - temperature / d.criticalTemperature);
    double density = 0.0;
    switch (d.equation) {
    case LiquidDensityEquation::dippr105:
        density = c[0] / std::pow(c[1], 1.0 + std::pow(tau, c[3]));
        break;
    case LiquidDensityEquation::dippr116:
        density = c[0] + c[1] * std::pow(tau, 0.35) + c[2] * std::pow(tau, 2.0 / 3.0) + c[3] * tau +
                  c[4] * std::pow(tau, 4.0 / 3.0);
        break;
    }
    return 1.0 / density;
}

Result<double> boilingTemperature(const Compound& compound, double pressure) {
    if (!(pressure > 0.0) || !std::isfinite(pressure)) {
        return fail("boiling temperature of " + compound.name +
                    ": the pressure must be a positive number of pascals, not " +
                    formatNumber(pressure));
    }
    const double lnPressure = std::log(pressure);
    const double highest = compound.vapourPressure.range.max;
    if (lnPressure > lnVapourPressure(compound, highest)) {
        return fail("boiling temperature of " + compound.name + ": " + formatNumber(pressure) +
                    " Pa is above its vapour pressure at the critical point (" +
                    formatNumber(vapourPressure(compound, highest)) + " Pa at " +
                    formatNumber(highest) + " K); it does not boil there");
    }
    if (lnPressure < lnVapourPressure(compound, kLowestBoilingTemperature)) {
        return fail("boiling temperature of " + compound.name + ": " + formatNumber(pressure) +
                    " Pa is below its vapour pressure at " +
                    formatNumber(kLowestBoilingTemperature) + " K");
    }
    const auto root = findRoot([&](double t) { return lnVapourPressure(compound, t) - lnPressure; },
                               kLowestBoilingTemperature, highest, kTemperatureTolerance);
    if (!root) {
        return fail("boiling temperature of " + compound.name + " at " + formatNumber(pressure) +
                    " Pa: no solution found");
    }
    return *root;
}

}  // namespace vantorel::model
