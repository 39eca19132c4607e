#include "model/ideal_model.h"

#include <cmath>

#include "model/constants.h"
#include "model/pure_compound.h"

namespace vantorel::model {

namespace {

// x ln x, taken as 0 at x = 0 (its limit).
double xLnX(double x) { return x > 0.0 ? x * std::log(x) : 0.0; }

}  // namespace

std::vector<double> IdealModel::lnFugacityCoefficients(Phase phase, double temperature, double pressure,
                                                       std::span<const double>) const {
    std::vector<double> lnPhi(size(), 0.0);
    if (phase == Phase::vapour) return lnPhi;
    const double lnPressure = std::log(pressure);
    for (std::size_t i = 0; i < size(); ++i) lnPhi[i] = lnVapourPressure(compounds()[i], temperature) - lnPressure;
    return lnPhi;
}

double IdealModel::enthalpy(Phase phase, double temperature, double, std::span<const double> x) const {
    double enthalpy = 0.0;
    for (std::size_t i = 0; i < size(); ++i) {
        double h = idealGasEnthalpy(compounds()[i], temperature);
        if (phase == Phase::liquid) h -= heatOfVaporisation(compounds()[i], temperature);
        enthalpy += x[i] * h;
    }
    return enthalpy;
}

double IdealModel::entropy(Phase phase, double temperature, double pressure, std::span<const double> x) const {
    const double lnReference = std::log(kReferencePressure);
    double entropy = 0.0;
    for (std::size_t i = 0; i < size(); ++i) {
        if (x[i] <= 0.0) continue;
        const Compound& compound = compounds()[i];
        // The pure compound in the phase at (T, P), then the ideal mixing term.
        double s = idealGasEntropy(compound, temperature);
        if (phase == Phase::vapour) {
            s -= kGasConstant * (std::log(pressure) - lnReference);
        } else {
            s -= kGasConstant * (lnVapourPressure(compound, temperature) - lnReference) +
                 heatOfVaporisation(compound, temperature) / temperature;
        }
        entropy += x[i] * s - kGasConstant * xLnX(x[i]);
    }
    return entropy;
}

double IdealModel::heatCapacity(Phase phase, double temperature, double, std::span<const double> x) const {
    double heatCapacity = 0.0;
    for (std::size_t i = 0; i < size(); ++i) {
        double cp = idealGasHeatCapacity(compounds()[i], temperature);
        if (phase == Phase::liquid) cp -= heatOfVaporisationSlope(compounds()[i], temperature);
        heatCapacity += x[i] * cp;
    }
    return heatCapacity;
}

double IdealModel::molarVolume(Phase phase, double temperature, double pressure, std::span<const double> x) const {
    if (phase == Phase::vapour) return kGasConstant * temperature / pressure;
    double volume = 0.0;
    for (std::size_t i = 0; i < size(); ++i) volume += x[i] * liquidMolarVolume(compounds()[i], temperature);
    return volume;
}

std::vector<double> IdealModel::initialLnKValues(double temperature, double pressure) const {
    return lnFugacityCoefficients(Phase::liquid, temperature, pressure, {});
}

}  // namespace vantorel::model
