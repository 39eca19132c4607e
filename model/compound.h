// One compound's constants and temperature-dependent correlations, in SI
// units: kg/mol, K, Pa, J/mol, mol/m3. The correlations' constants are those
// that give these units directly (the data file states where each comes from
// and how the published table's units were converted).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::model {

// Where a correlation was fitted, K. The functions in pure_compound.h still
// answer outside it (extrapolating), because flashes of mixtures need vapour
// pressures of compounds far from their own boiling range.
struct TemperatureRange {
    double min = 0.0;
    double max = 0.0;
};

// DIPPR equation 101: ln(P / Pa) = c1 + c2 / T + c3 ln T + c4 T^c5.
struct VapourPressureCorrelation {
    double c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0, c5 = 0.0;
    TemperatureRange range;
};

// Cp / R = a[0] + a[1] T + a[2] T^2 + a[3] T^3 + a[4] T^4 for the ideal gas.
struct HeatCapacityPolynomial {
    std::array<double, 5> a{};
    TemperatureRange range;
};

// DIPPR equation 106: dHv / (J/mol) = c1 (1 - Tr)^(c2 + c3 Tr + c4 Tr^2),
// Tr = T / criticalTemperature (the correlation's own, which may differ a
// little from the compound's tabulated critical temperature).
struct HeatOfVaporisationCorrelation {
    double criticalTemperature = 0.0;
    double c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0;
    TemperatureRange range;
};

// With tau = 1 - T / Tc:
enum class LiquidDensityEquation {
    dippr105,  // rho = c[0] / c[1]^(1 + tau^c[3]), Tc = c[2]
    dippr116,  // rho = c[0] + c[1] tau^0.35 + c[2] tau^(2/3) + c[3] tau + c[4] tau^(4/3)
};

// Saturated-liquid molar density, mol/m3.
struct LiquidDensityCorrelation {
    LiquidDensityEquation equation = LiquidDensityEquation::dippr105;
    std::array<double, 5> c{};
    double criticalTemperature = 0.0;  // Tc above: where rho reaches its critical value
    TemperatureRange range;
};

// A compound's share of one UNIFAC subgroup (unifac_groups.h): ethanol is
// CH3 1, CH2 1, OH 1.
struct UnifacGroupCount {
    std::string subgroup;
    int count = 0;
};

struct Compound {
    std::string name;                  // as the data file spells it, lower case
    std::vector<std::string> aliases;  // other names it is found by
    std::string cas;                   // CAS registry number, "71-43-2"
    std::string formula;               // Hill order, "C6H6"

    double molecularWeight = 0.0;              // kg/mol
    double criticalTemperature = 0.0;          // K
    double criticalPressure = 0.0;             // Pa
    double acentricFactor = 0.0;               // -
    std::optional<double> normalBoilingPoint;  // K at 101325 Pa; none for a compound that sublimes

    // Of the ideal gas at 298.15 K from the elements in their standard
    // states, J/mol; every built-in compound has both, a compound of the
    // user's own may lack them.
    std::optional<double> enthalpyOfFormation;
    std::optional<double> gibbsEnergyOfFormation;

    VapourPressureCorrelation vapourPressure;
    HeatCapacityPolynomial idealGasHeatCapacity;
    HeatOfVaporisationCorrelation heatOfVaporisation;
    LiquidDensityCorrelation liquidDensity;

    // Its split into UNIFAC subgroups; empty for a compound the method has
    // no groups for (the light gases), which UNIFAC then takes as ideal.
    std::vector<UnifacGroupCount> unifacGroups;
};

}  // namespace vantorel::model
