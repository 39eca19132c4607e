// The ideal mixing rules: an ideal-gas vapour and an ideal-solution liquid
// (Raoult's law). These take the state as valid (T and P positive, mole
// fractions non-negative, summing to 1, one per compound); the checked,
// state-based face of the model is ideal_mixture.h.
//
// References: ideal gas at 298.15 K for enthalpy; ideal gas at 298.15 K and
// 101325 Pa for entropy. The liquid is the ideal gas condensed at its
// vapour pressure: H_L,i = H_ig,i(T) - dHv,i(T) and
// S_L,i = S_ig,i(T, Psat,i) - dHv,i(T)/T, the effect of pressure on the liquid
// neglected. With these, liquid and vapour of a pure compound have equal
// Gibbs energies at (T, Psat), and equal fugacities wherever Raoult's law
// holds.
#pragma once

#include <span>
#include <string_view>

#include "model/compound.h"

namespace vantorel::model {

enum class Phase { vapour, liquid };

std::string_view phaseName(Phase phase);  // "vapour", "liquid"

// Molar enthalpy [J/mol]: sum of x_i H_i, H_i the ideal-gas enthalpy, less the
// heat of vaporisation for the liquid.
double phaseEnthalpy(std::span<const Compound> compounds, Phase phase, double temperature,
                     std::span<const double> moleFractions);

// Molar entropy [J/(mol K)], with the ideal mixing term -R sum x_i ln x_i:
// vapour sum y_i (S_ig,i(T) - R ln(y_i P / 101325 Pa));
// liquid sum x_i (S_ig,i(T) - R ln(Psat,i / 101325 Pa) - dHv,i / T - R ln x_i).
double phaseEntropy(std::span<const Compound> compounds, Phase phase, double temperature,
                    double pressure, std::span<const double> moleFractions);

// Molar heat capacity at constant pressure [J/(mol K)], the temperature
// derivative of phaseEnthalpy: sum x_i Cp_ig,i, less sum x_i d(dHv,i)/dT for
// the liquid.
double phaseHeatCapacity(std::span<const Compound> compounds, Phase phase, double temperature,
                         std::span<const double> moleFractions);

// Molar volume [m3/mol]: R T / P for the vapour; for the liquid the
// mole-fraction average of the saturated-liquid molar volumes (no volume of
// mixing, no compression).
double phaseMolarVolume(std::span<const Compound> compounds, Phase phase, double temperature,
                        double pressure, std::span<const double> moleFractions);

// Mixture molecular weight [kg/mol]: sum x_i M_i.
double meanMolecularWeight(std::span<const Compound> compounds,
                           std::span<const double> moleFractions);

// ln of the fugacity coefficient of a compound in the phase: 0 in the ideal
// gas (f_i = y_i P); ln(Psat,i / P) in the ideal solution (f_i = x_i Psat,i).
double lnFugacityCoefficient(const Compound& compound, Phase phase, double temperature,
                             double pressure);

// ln K_i, K_i = y_i / x_i = phi_i(liquid) / phi_i(vapour) = Psat,i / P.
double lnKValue(const Compound& compound, double temperature, double pressure);

}  // namespace vantorel::model
