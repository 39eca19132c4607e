// The ideal model: an ideal-gas vapour and an ideal-solution liquid that
// obeys Raoult's law.
//
// The liquid is the ideal gas condensed at its vapour pressure:
// H_L,i = H_ig,i(T) - dHv,i(T) and S_L,i = S_ig,i(T, Psat,i) - dHv,i(T)/T,
// the effect of pressure on the liquid (Poynting) neglected. With these,
// liquid and vapour of a pure compound have equal Gibbs energies at
// (T, Psat), and equal fugacities wherever Raoult's law holds.
//
//   H  vapour sum y_i H_ig,i(T);  liquid sum x_i (H_ig,i(T) - dHv,i(T))
//   S  vapour sum y_i (S_ig,i(T) - R ln(y_i P / P0));
//      liquid sum x_i (S_ig,i(T) - R ln(Psat,i / P0) - dHv,i / T - R ln x_i)
//   Cp dH/dT: sum x_i Cp_ig,i, less sum x_i d(dHv,i)/dT for the liquid
//   V  vapour R T / P; liquid sum x_i V_L,i(T) (no volume of mixing)
//   ln phi_i  vapour 0; liquid ln(Psat,i / P)
#pragma once

#include "model/property_model.h"

namespace vantorel::model {

class IdealModel final : public PropertyModel {
public:
    using PropertyModel::PropertyModel;

    std::string_view name() const override { return "ideal"; }
    std::vector<double> lnFugacityCoefficients(Phase phase, double temperature, double pressure,
                                               std::span<const double> x) const override;
    double enthalpy(Phase phase, double temperature, double pressure, std::span<const double> x) const override;
    double entropy(Phase phase, double temperature, double pressure, std::span<const double> x) const override;
    double heatCapacity(Phase phase, double temperature, double pressure, std::span<const double> x) const override;
    double molarVolume(Phase phase, double temperature, double pressure, std::span<const double> x) const override;
    // Raoult's law, which is also the answer: ln(Psat,i / P).
    std::vector<double> initialLnKValues(double temperature, double pressure) const override;
    bool dependsOnComposition() const override { return false; }
};

}  // namespace vantorel::model
