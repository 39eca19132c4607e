// A mixture of compounds under one property model, asked for the properties
// of a vapour or liquid phase at a state given by temperature [K], pressure
// [Pa] and mole fractions, in the compounds' order. The checked face of the
// model: a bad state comes back as a failure with a text.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/compound.h"
#include "model/property_model.h"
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

class Mixture {
public:
    explicit Mixture(std::shared_ptr<const PropertyModel> model) : model_(std::move(model)) {}

    // The ideal model of these compounds.
    static Mixture ideal(std::vector<Compound> compounds);
    // The named compounds (names, aliases or CAS numbers) from the built-in
    // database, in the order given, under the ideal model. Fails on an
    // unknown or repeated compound.
    static Result<Mixture> fromBuiltIn(std::span<const std::string> namesOrCas);

    const PropertyModel& model() const { return *model_; }
    const std::vector<Compound>& compounds() const { return model_->compounds(); }
    std::size_t size() const { return model_->size(); }

    Result<PhaseProperties> properties(Phase phase, double temperature, double pressure,
                                       std::span<const double> moleFractions) const;

    // ln(x_first,i / x_second,i) for phases of these compositions in
    // equilibrium: ln phi_i(second) - ln phi_i(first); 0 for a phase over
    // itself. Vapour over liquid is ln K.
    Result<std::vector<double>> lnPhaseRatios(Phase firstPhase, Phase secondPhase, double temperature,
                                              double pressure, std::span<const double> firstComposition,
                                              std::span<const double> secondComposition) const;

private:
    std::shared_ptr<const PropertyModel> model_;
};

// Mean molecular weight [kg/mol]: sum x_i M_i.
double meanMolecularWeight(std::span<const Compound> compounds, std::span<const double> moleFractions);

}  // namespace vantorel::model
