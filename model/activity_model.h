// Activity-coefficient liquids over an ideal-gas vapour: the liquid is the
// ideal solution of the ideal model (ideal_model.h) times each compound's
// activity coefficient, f_i = x_i gamma_i Psat_i, so
//
//   ln phi_i(liquid) = ln gamma_i + ln(Psat_i / P),   ln phi_i(vapour) = 0,
//   H_L = H_ideal + H^E,  H^E = -R T^2 sum x_i d(ln gamma_i)/dT,
//   S_L = S_ideal + (H^E - G^E) / T,  G^E = R T sum x_i ln gamma_i,
//   Cp_L = Cp_ideal + dH^E/dT,  V_L = V_ideal (no volume of mixing).
//
// The temperature derivatives are central differences of ln gamma.
//
// NRTL (H. Renon, J. M. Prausnitz, AIChE J. 14 (1968) 135-144):
//   tau_ij = a_ij + b_ij / T (b in K), G_ij = exp(-alpha_ij tau_ij), alpha
//   symmetric; ln gamma_i = sum_j x_j tau_ji G_ji / sum_k x_k G_ki
//     + sum_j x_j G_ij / sum_k x_k G_kj (tau_ij - sum_m x_m tau_mj G_mj / sum_k x_k G_kj).
// Wilson (G. M. Wilson, J. Am. Chem. Soc. 86 (1964) 127-130):
//   ln Lambda_ij = a_ij + b_ij / T, Lambda_ii = 1;
//   ln gamma_i = 1 - ln sum_j x_j Lambda_ij - sum_k x_k Lambda_ki / sum_j x_j Lambda_kj.
// UNIFAC: the group contributions of unifac.h, which need no pair parameters.
// Liquid-liquid splits are not sought: the liquid is one phase.
#pragma once

#include <optional>
#include <vector>

#include "model/ideal_model.h"
#include "model/property_model.h"
#include "model/unifac.h"

namespace vantorel::model {

enum class ActivityEquation { nrtl, wilson, unifac };

// One compound pair's parameters, i before j; for Wilson alpha is unused.
struct ActivityParameters {
    double aij = 0.0, aji = 0.0;
    double bij = 0.0, bji = 0.0;  // K
    double alpha = 0.3;
};

class ActivityModel final : public PropertyModel {
public:
    // pairs: size() x size(), entry (i, j) for i < j read as i before j;
    // the others are ignored.
    ActivityModel(std::vector<Compound> compounds, ActivityEquation equation,
                  const std::vector<ActivityParameters>& pairs);
    // UNIFAC, of the compounds unifac was made of.
    ActivityModel(std::vector<Compound> compounds, Unifac unifac);

    std::string_view name() const override;
    std::vector<double> lnFugacityCoefficients(Phase phase, double temperature, double pressure,
                                               std::span<const double> x) const override;
    double enthalpy(Phase phase, double temperature, double pressure, std::span<const double> x) const override;
    double entropy(Phase phase, double temperature, double pressure, std::span<const double> x) const override;
    double heatCapacity(Phase phase, double temperature, double pressure, std::span<const double> x) const override;
    double molarVolume(Phase phase, double temperature, double pressure, std::span<const double> x) const override;
    std::vector<double> initialLnKValues(double temperature, double pressure) const override;
    bool dependsOnComposition() const override { return true; }
    // Wilson's equation gives one liquid at any composition.
    bool liquidMaySplit() const override { return equation_ != ActivityEquation::wilson; }

    std::vector<double> lnActivityCoefficients(double temperature, std::span<const double> x) const;

private:
    double excessEnthalpy(double temperature, std::span<const double> x) const;
    double excessGibbs(double temperature, std::span<const double> x) const;

    ActivityEquation equation_;
    IdealModel ideal_;
    std::vector<double> a_, b_, alpha_;  // size() x size(), row i column j
    std::optional<Unifac> unifac_;
};

}  // namespace vantorel::model
