#include "model/ideal_phase.h"

#include <cmath>

#include "model/constants.h"
#include "model/pure_compound.h"

namespace vantorel::model {

namespace {

// x ln x, taken as 0 at x = 0 (its limit).
double xLnX(double x) { return x > 0.0 ? x * std::log(x) : 0.0; }

}  // namespace

std::string_view phaseName(Phase phase) { return phase == Phase::vapour ? "vapour" : "liquid"; }

double phaseEnthalpy(std::span<const Compound> compounds, Phase phase, double temperature,
                     std::span<const double> moleFractions) {
    double enthalpy = 0.0;
    for (std::size_t i = 0; i < compounds.size(); ++i) {
        double h = idealGasEnthalpy(compounds[i], temperature);
        if (phase == Phase::liquid) h -= heatOfVaporisation(compounds[i], temperature);
        enthalpy += moleFractions[i] * h;
    }
    return enthalpy;
}

double phaseEntropy(std::span<const Compound> compounds, Phase phase, double temperature,
                    double pressure, std::span<const double> moleFractions) {
    const double lnReference = std::log(kReferencePressure);
    double entropy = 0.0;
    for (std::size_t i = 0; i < compounds.size(); ++i) {
        const double x = moleFractions[i];
        if (x <= 0.0) continue;
        const Compound& compound = compounds[i];
        // The pure compound in the phase at (T, P), then the ideal mixing term.
        double s = idealGasEntropy(compound, temperature);
        if (phase == Phase::vapour) {
            s -= kGasConstant * (std::log(pressure) - lnReference);
        } else {
            s -= kGasConstant * (lnVapourPressure(compound, temperature) - lnReference) +
                 heatOfVaporisation(compound, temperature) / temperature;
        }
        entropy += x * s - kGasConstant * xLnX(x);
    }
    return entropy;
}

double phaseHeatCapacity(std::span<const Compound> compounds, Phase phase, double temperature,
                         std::span<const double> moleFractions) {
    double heatCapacity = 0.0;
    for (std::size_t i = 0; i < compounds.size(); ++i) {
        double cp = idealGasHeatCapacity(compounds[i], temperature);
        if (phase == Phase::liquid) cp -= heatOfVaporisationSlope(compounds[i], temperature);
        heatCapacity += moleFractions[i] * cp;
    }
    return heatCapacity;
}

double phaseMolarVolume(std::span<const Compound> compounds, Phase phase, double temperature,
                        double pressure, std::span<const double> moleFractions) {
    if (phase == Phase::vapour) return kGasConstant * temperature / pressure;
    double volume = 0.0;
    for (std::size_t i = 0; i < compounds.size(); ++i) {
        volume += moleFractions[i] * liquidMolarVolume(compounds[i], temperature);
    }
    return volume;
}

double meanMolecularWeight(std::span<const Compound> compounds,
                           std::span<const double> moleFractions) {
    double weight = 0.0;
    for (std::size_t i = 0; i < compounds.size(); ++i) {
        weight += moleFractions[i] * compounds[i].molecularWeight;
    }
    return weight;
}

double lnFugacityCoefficient(const Compound& compound, Phase phase, double temperature,
                             double pressure) {
    if (phase == Phase::vapour) return 0.0;
    return lnVapourPressure(compound, temperature) - std::log(pressure);
}

double lnKValue(const Compound& compound, double temperature, double pressure) {
    return lnFugacityCoefficient(compound, Phase::liquid, temperature, pressure) -
           lnFugacityCoefficient(compound, Phase::vapour, temperature, pressure);
}

}  // namespace vantorel::model
