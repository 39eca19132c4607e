// The original UNIFAC activity coefficients (A. Fredenslund, R. L. Jones,
// J. M. Prausnitz, AIChE J. 21 (1975) 1086-1099) of a mixture whose
// compounds are split into subgroups (Compound::unifacGroups), with the
// parameters of unifac_groups.h:
//
//   ln gamma_i = ln gamma_i^C + ln gamma_i^R
//   combinatorial, z = 10, r_i = sum_k nu_ki R_k, q_i = sum_k nu_ki Q_k,
//     phi_i = r_i x_i / sum_j r_j x_j, theta_i = q_i x_i / sum_j q_j x_j,
//     l_i = z/2 (r_i - q_i) - (r_i - 1):
//     ln gamma_i^C = ln(phi_i / x_i) + z/2 q_i ln(theta_i / phi_i) + l_i
//                    - phi_i / x_i sum_j x_j l_j
//   residual, Psi_mn = exp(-a_mn / T) between the main groups of m and n,
//     Theta_m = Q_m X_m / sum_n Q_n X_n over the group fractions X:
//     ln Gamma_k = Q_k (1 - ln sum_m Theta_m Psi_mk
//                       - sum_m Theta_m Psi_km / sum_n Theta_n Psi_nm)
//     ln gamma_i^R = sum_k nu_ki (ln Gamma_k - ln Gamma_k^(i)), Gamma_k^(i)
//     in pure i.
//
// A compound without groups (the light gases) takes no part: its activity
// coefficient is 1 and the others' are those of the compounds with groups at
// their own mole fractions renormalised. That is the excess Gibbs energy
// n' g(x') of the compounds with groups alone, so Gibbs-Duhem still holds.
#pragma once

#include <span>
#include <vector>

#include "model/compound.h"
#include "model/result.h"

namespace vantorel::model {

class Unifac {
public:
    // Fails on a subgroup the table does not hold, naming the compound.
    static Result<Unifac> of(std::span<const Compound> compounds);

    std::size_t size() const { return described_.size(); }
    // Whether compound i has groups.
    bool describes(std::size_t i) const { return described_[i]; }

    std::vector<double> lnActivityCoefficients(double temperature, std::span<const double> x) const;

private:
    Unifac() = default;

    // ln Gamma_k of every group of the mixture at these group amounts.
    std::vector<double> lnGroupCoefficients(const std::vector<double>& psi, std::span<const double> amounts) const;

    std::vector<bool> described_;
    std::vector<double> r_, q_;          // per compound
    std::vector<double> groupQ_;         // per subgroup present in the mixture
    std::vector<int> groupMain_;         // its main group
    std::vector<double> nu_;             // compounds x subgroups, row per compound
};

}  // namespace vantorel::model
