// The property model: one interface through which every solver and every
// answer asks for the thermodynamic properties of a phase, by state
// (temperature [K], pressure [Pa], mole fractions in the compounds' order,
// phase). Each model (ideal; cubic equations of state; activity-coefficient
// liquids) is one implementation; the flash solvers know only this face.
//
// The functions take the state as valid (T and P positive and finite, mole
// fractions non-negative, summing to 1, one per compound); the checked face
// that callers outside the model use is Mixture (mixture.h).
//
// References of every model: ideal gas at 298.15 K for enthalpy; ideal gas at
// 298.15 K and 101325 Pa for entropy.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/compound.h"

namespace vantorel::model {

enum class Phase { vapour, liquid };

std::string_view phaseName(Phase phase);  // "vapour", "liquid"

class PropertyModel {
public:
    explicit PropertyModel(std::vector<Compound> compounds) : compounds_(std::move(compounds)) {}
    virtual ~PropertyModel() = default;
    PropertyModel(const PropertyModel&) = delete;
    PropertyModel& operator=(const PropertyModel&) = delete;

    const std::vector<Compound>& compounds() const { return compounds_; }
    std::size_t size() const { return compounds_.size(); }

    // The model's name as a unit file gives it: "ideal", ...
    virtual std::string_view name() const = 0;

    // ln phi_i of each compound in the phase: f_i = x_i phi_i P. Finite for
    // any valid state, where phi_i itself may not be.
    virtual std::vector<double> lnFugacityCoefficients(Phase phase, double temperature, double pressure,
                                                       std::span<const double> x) const = 0;
    // Molar enthalpy [J/mol], entropy [J/(mol K)], heat capacity at constant
    // pressure [J/(mol K)] (dH/dT along the isobar at fixed composition) and
    // volume [m3/mol].
    virtual double enthalpy(Phase phase, double temperature, double pressure, std::span<const double> x) const = 0;
    virtual double entropy(Phase phase, double temperature, double pressure, std::span<const double> x) const = 0;
    virtual double heatCapacity(Phase phase, double temperature, double pressure,
                                std::span<const double> x) const = 0;
    virtual double molarVolume(Phase phase, double temperature, double pressure,
                               std::span<const double> x) const = 0;

    // The model's own first estimate of ln K_i = ln(y_i / x_i) at (T, P),
    // from which the solvers start: Raoult's law, or Wilson's correlation.
    virtual std::vector<double> initialLnKValues(double temperature, double pressure) const = 0;

    // False when the fugacity coefficients depend on temperature and pressure
    // only; the solvers then take the K-values without iterating on the
    // phases' compositions.
    virtual bool dependsOnComposition() const = 0;

    // True when vapour and liquid are roots of one equation (a cubic), so
    // that the two may coincide: a TP flash then tests the feed's stability
    // before it splits, rather than trust the Rachford-Rice equation alone.
    virtual bool phasesShareOneEquation() const { return false; }

    // Whether the model's liquid can split into two liquids (liquid_liquid.h):
    // any model whose fugacities depend on composition, unless its equation
    // cannot describe two liquids (Wilson's).
    virtual bool liquidMaySplit() const { return dependsOnComposition(); }

    // Which phase a feed that does not split is, where the model knows it
    // better than the Rachford-Rice equation (a cubic: the root of lower
    // Gibbs energy). Nothing: the solvers decide.
    virtual std::optional<Phase> singlePhaseKind(double /*temperature*/, double /*pressure*/,
                                                 std::span<const double> /*x*/) const {
        return std::nullopt;
    }

    // Whether the given root of the phase's equation is liquid-like or
    // vapour-like, where the model can tell (a cubic, by its phase
    // identification parameter); nothing where the phase is as named.
    virtual std::optional<Phase> rootKind(Phase /*root*/, double /*temperature*/, double /*pressure*/,
                                          std::span<const double> /*x*/) const {
        return std::nullopt;
    }

private:
    std::vector<Compound> compounds_;
};

// ln K_i = ln phi_i(liquid, x) - ln phi_i(vapour, y): K = y / x when the two
// phases' fugacities are equal.
std::vector<double> lnKValues(const PropertyModel& model, double temperature, double pressure,
                              std::span<const double> liquid, std::span<const double> vapour);

}  // namespace vantorel::model
