// Properties of one pure compound as functions of temperature (and, for the
// boiling temperature, of pressure). Each is a pure function of the
// compound's correlations; the equations, units and ranges are given with
// each declaration. Outside a correlation's fitted range the functions
// extrapolate rather than refuse: mixtures routinely need, for example, the
// vapour pressure of nitrogen at 300 K (a supercritical "vapour pressure"
// that makes it behave as a non-condensable gas under Raoult's law).
#pragma once

#include "model/compound.h"
#include "model/result.h"

namespace vantorel::model {

// ln(Psat / Pa) = C1 + C2/T + C3 ln T + C4 T^C5 (DIPPR equation 101; Perry's
// Chemical Engineers' Handbook, 8th ed., Table 2-8). Valid from the triple
// point to the critical point (compound.vapourPressure.range). The logarithm
// is what the solvers use: it stays finite where Psat itself under- or
// overflows (heavy compounds at 10 K, hydrogen at 1500 K).
double lnVapourPressure(const Compound& compound, double temperature);

// Psat [Pa] = exp(lnVapourPressure).
double vapourPressure(const Compound& compound, double temperature);

// Ideal-gas heat capacity [J/(mol K)]: Cp = R (a0 + a1 T + a2 T^2 + a3 T^3 +
// a4 T^4) (Poling, Prausnitz, O'Connell, The Properties of Gases and Liquids,
// 5th ed., Appendix A, Section C). Fitted from 50 K (200 K for the heavier
// alkanes) to 1000 K.
double idealGasHeatCapacity(const Compound& compound, double temperature);

// Ideal-gas enthalpy relative to the ideal gas at 298.15 K [J/mol]: the
// integral of idealGasHeatCapacity from 298.15 K to T, in closed form. Same
// range as the heat capacity.
double idealGasEnthalpy(const Compound& compound, double temperature);

// Ideal-gas entropy at 101325 Pa relative to the ideal gas at 298.15 K and
// 101325 Pa [J/(mol K)]: the integral of Cp/T from 298.15 K to T, in closed
// form. Same range as the heat capacity.
double idealGasEntropy(const Compound& compound, double temperature);

// Heat of vaporisation [J/mol]: C1 (1 - Tr)^(C2 + C3 Tr + C4 Tr^2), Tr = T/Tc
// (DIPPR equation 106; Perry's 8th ed., Table 2-150). Fitted from the triple
// point to Tc; zero at and above Tc, where liquid and vapour no longer differ.
double heatOfVaporisation(const Compound& compound, double temperature);

// d(heatOfVaporisation)/dT [J/(mol K)], from the same equation; zero at and
// above Tc. The liquid's heat capacity needs it.
double heatOfVaporisationSlope(const Compound& compound, double temperature);

// Saturated-liquid molar volume [m3/mol] = 1 / rho, with rho [mol/m3] from
// DIPPR equation 105, C1 / C2^(1 + (1 - T/C3)^C4), or for water DIPPR equation
// 116 (Perry's 8th ed., Table 2-32). Fitted from the triple point to Tc; at and
// above Tc the critical volume is returned (the liquid of an ideal solution
// still needs a volume for its supercritical members).
double liquidMolarVolume(const Compound& compound, double temperature);

// The temperature [K] at which Psat equals the pressure [Pa]: the inverse of
// vapourPressure, solved on ln Psat by the bracketing root finder
// (root_finding.h), which converges on any bracket because ln Psat rises
// with temperature. Fails for a pressure above the
// vapour pressure at the correlation's upper limit (the critical point): no
// liquid boils there. Below the triple point it extrapolates (the subcooled
// liquid's vapour pressure), down to 1 K.
Result<double> boilingTemperature(const Compound& compound, double pressure);

}  // namespace vantorel::model
