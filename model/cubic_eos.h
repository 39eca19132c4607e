// Cubic equations of state, Peng-Robinson and Soave-Redlich-Kwong, with van
// der Waals one-fluid mixing: both phases are roots of one equation,
//
//   P = R T / (v - b) - a(T) / ((v + d1 b)(v + d2 b)),
//   a = sum_i sum_j x_i x_j sqrt(a_i a_j) (1 - k_ij),  b = sum_i x_i b_i,
//   a_i = Omega_a (R Tc_i)^2 / Pc_i alpha_i(T),  b_i = Omega_b R Tc_i / Pc_i,
//   alpha_i = (1 + m_i (1 - sqrt(T / Tc_i)))^2.
//
// Peng-Robinson (D.-Y. Peng, D. B. Robinson, Ind. Eng. Chem. Fundam. 15 (1976)
// 59-64): d1 = 1 + sqrt 2, d2 = 1 - sqrt 2, Omega_a = 0.45724, Omega_b =
// 0.07780, m = 0.37464 + 1.54226 w - 0.26992 w^2, and for w > 0.49 the 1978
// form m = 0.379642 + 1.48503 w - 0.164423 w^2 + 0.016666 w^3 (D. B. Robinson,
// D.-Y. Peng, GPA Research Report RR-28, 1978).
// Soave-Redlich-Kwong (G. Soave, Chem. Eng. Sci. 27 (1972) 1197-1203): d1 = 1,
// d2 = 0, Omega_a = 0.42748, Omega_b = 0.08664, m = 0.480 + 1.574 w - 0.176 w^2.
//
// The liquid is the smallest root above b, the vapour the largest; where the
// equation has one real root both phases take it, and the phase is named by
// the phase identification parameter of G. Venkatarathnam and L. R. Oellrich
// (Fluid Phase Equilib. 301 (2011) 225-233): liquid where Pi > 1. Enthalpy and entropy are
// the ideal gas's plus the departure functions of the equation; the heat
// capacity is the ideal gas's plus the temperature derivative of the
// enthalpy departure (a central difference). No volume translation: cubic
// liquid volumes are those of the equation.
#pragma once

#include <vector>

#include "model/property_model.h"

namespace vantorel::model {

enum class CubicEquation { pengRobinson, soaveRedlichKwong };

class CubicModel final : public PropertyModel {
public:
    // kij: size() x size(), symmetric, zero on the diagonal.
    CubicModel(std::vector<Compound> compounds, CubicEquation equation, std::vector<double> kij);

    std::string_view name() const override;
    std::vector<double> lnFugacityCoefficients(Phase phase, double temperature, double pressure,
                                               std::span<const double> x) const override;
    double enthalpy(Phase phase, double temperature, double pressure, std::span<const double> x) const override;
    double entropy(Phase phase, double temperature, double pressure, std::span<const double> x) const override;
    double heatCapacity(Phase phase, double temperature, double pressure, std::span<const double> x) const override;
    double molarVolume(Phase phase, double temperature, double pressure, std::span<const double> x) const override;
    // Wilson's correlation: ln K_i = ln(Pc_i / P) + 5.373 (1 + w_i)(1 - Tc_i / T).
    std::vector<double> initialLnKValues(double temperature, double pressure) const override;
    bool dependsOnComposition() const override { return true; }
    bool phasesShareOneEquation() const override { return true; }
    std::optional<Phase> singlePhaseKind(double temperature, double pressure,
                                         std::span<const double> x) const override;

    std::optional<Phase> rootKind(Phase root, double temperature, double pressure,
                                  std::span<const double> x) const override;

    // Venkatarathnam and Oellrich's Pi at the phase's root: above one for a
    // liquid (or a dense fluid), below for a vapour; an ideal gas has 1.
    double phaseIdentificationParameter(Phase root, double temperature, double pressure,
                                        std::span<const double> x) const;

    // Compressibility factor Z = P v / (R T) of the phase's root.
    double compressibility(Phase phase, double temperature, double pressure, std::span<const double> x) const;

private:
    struct Mixing;  // a, b, da/dT and each compound's sum_j x_j a_ij at (T, x)
    Mixing mix(double temperature, std::span<const double> x, bool withSlope) const;
    double root(const Mixing& m, Phase phase, double temperature, double pressure) const;
    double departureEnthalpy(Phase phase, double temperature, double pressure, std::span<const double> x) const;

    CubicEquation equation_;
    std::vector<double> kij_;
    std::vector<double> aCritical_;  // Omega_a (R Tc)^2 / Pc
    std::vector<double> b_;          // Omega_b R Tc / Pc
    std::vector<double> m_;
};

}  // namespace vantorel::model
