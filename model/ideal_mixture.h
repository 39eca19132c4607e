// The property model: a fixed list of compounds, asked for the properties of
// a vapour (ideal gas) or liquid (ideal solution) phase at a state given by
// temperature [K], pressure [Pa] and mole fractions, in the compounds' order.
// Every answer is checked: a bad state comes back as a failure with a text.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "model/compound.h"
#include "model/ideal_phase.h"
#include "model/result.h"

namespace vantorel::model {

struct PhaseProperties {
    double molarEnthalpy = 0.0;      // J/mol, relative to the ideal gas at 298.15 K
    double molarEntropy = 0.0;       // J/(mol K), relative to the ideal gas at 298.15 K, 101325 Pa
    double molarHeatCapacity = 0.0;  // Cp, J/(mol K)
    double molarVolume = 0.0;        // m3/mol
    double molarDensity = 0.0;       // mol/m3
    double molecularWeight = 0.0;    // kg/mol
    std::vector<double> fugacityCoefficients;  // -, one per compound
    std::vector<double> fugacities;            // Pa, one per compound
};

class IdealMixture {
public:
    explicit IdealMixture(std::vector<Compound> compounds) : compounds_(std::move(compounds)) {}

    // The named compounds (names, aliases or CAS numbers) from the built-in
    // database, in the order given. Fails on an unknown or repeated compound.
    static Result<IdealMixture> fromBuiltIn(std::span<const std::string> namesOrCas);

    const std::vector<Compound>& compounds() const { return compounds_; }
    std::size_t size() const { return compounds_.size(); }

    Result<PhaseProperties> properties(Phase phase, double temperature, double pressure,
                                       std::span<const double> moleFractions) const;

    // K_i = y_i / x_i = Psat,i(T) / P, vapour over liquid.
    Result<std::vector<double>> kValues(double temperature, double pressure) const;

private:
    std::vector<Compound> compounds_;
};

}  // namespace vantorel::model
