/*
 * Computes activity coefficients in two stages. Unifac::of turns the compounds' subgroup lists
 * into flat arrays once, failing on an unknown subgroup, and lnActivityCoefficients then only
 * reads those arrays for each temperature and composition. Both use the same subgroup numbering,
 * the order in which names are first met, so groupQ_, groupMain_ and the columns of nu_ must stay
 * aligned. lnGroupCoefficients serves the mixture and each pure compound alike, which makes the
 * residual part vanish for a pure compound.
 */
#include "model/unifac.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/unifac_groups.h"

namespace vantorel::model {

namespace {

constexpr double kCoordinationNumber = 10.0;

}  // namespace

// Two passes are needed: the row length of nu_ is the number of distinct subgroups, known only
// after every compound has been seen.
Result<Unifac> Unifac::of(std::span<const Compound> compounds) {
    Unifac unifac;
    const std::size_t n = compounds.size();
    std::vector<std::string> names;  // the subgroups present, in order met
    for (const Compound& compound : compounds) {
        for (const UnifacGroupCount& group : compound.unifacGroups) {
            const auto subgroup = findUnifacSubgroup(group.subgroup);
            if (!subgroup) {
                return fail("compound '" + compound.name + "': UNIFAC has no subgroup \"" + group.subgroup + "\"");
            }
            if (std::find(names.begin(), names.end(), group.subgroup) == names.end()) {
                names.push_back(group.subgroup);
                unifac.groupQ_.push_back(subgroup->q);
                unifac.groupMain_.push_back(subgroup->mainGroup);
            }
        }
    }
    const std::size_t groups = names.size();
    unifac.nu_.assign(n * groups, 0.0);
    unifac.r_.assign(n, 0.0);
    unifac.q_.assign(n, 0.0);
    unifac.described_.assign(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        for (const UnifacGroupCount& group : compounds[i].unifacGroups) {
            const std::size_t k = static_cast<std::size_t>(
                std::find(names.begin(), names.end(), group.subgroup) - names.begin());
            // The lookup cannot come back empty here, since the first pass has already returned on
            // any unknown name. Counts are added, so a subgroup listed twice for one compound is
            // merged.
            const UnifacSubgroup subgroup = *findUnifacSubgroup(group.subgroup);
            unifac.nu_[i * groups + k] += group.count;
            unifac.r_[i] += group.count * subgroup.r;
            unifac.q_[i] += group.count * subgroup.q;
        }
        // A compound with an empty group list keeps r = 0 and so counts as not described.
        unifac.described_[i] = unifac.r_[i] > 0.0;
    }
    return unifac;
}

// Amounts may be on any scale, because dividing by the total cancels it: mole-weighted sums for
// the mixture and bare group counts for a pure compound both work. The total must not be zero.
std::vector<double> Unifac::lnGroupCoefficients(const std::vector<double>& psi,
                                                std::span<const double> amounts) const {
    const std::size_t groups = groupQ_.size();
    std::vector<double> theta(groups, 0.0);
    double total = 0.0;
    for (std::size_t m = 0; m < groups; ++m) {
        theta[m] = groupQ_[m] * amounts[m];
        total += theta[m];
    }
    for (double& t : theta) t /= total;
    // s[k] = sum_m Theta_m Psi_mk
    std::vector<double> s(groups, 0.0);
    // This sum runs down column k of psi, while the one below runs along row k. Psi is not
    // symmetric in general, so the two indices must not be swapped.
    for (std::size_t k = 0; k < groups; ++k)
        for (std::size_t m = 0; m < groups; ++m) s[k] += theta[m] * psi[m * groups + k];
    std::vector<double> lnGamma(groups, 0.0);
    for (std::size_t k = 0; k < groups; ++k) {
        double sum = 0.0;
        for (std::size_t m = 0; m < groups; ++m) sum += theta[m] * psi[k * groups + m] / s[m];
        lnGamma[k] = groupQ_[k] * (1.0 - std::log(s[k]) - sum);
    }
    return lnGamma;
}

std::vector<double> Unifac::lnActivityCoefficients(double temperature, std::span<const double> x) const {
    const std::size_t n = size();
    const std::size_t groups = groupQ_.size();
    std::vector<double> lnGamma(n, 0.0);
    double described = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        if (described_[i]) described += x[i];
    // With no described compound present every coefficient stays 1 (ln 0), and the divisions by
    // described below are never reached. The negated test also catches NaN.
    if (!(described > 0.0)) return lnGamma;

    std::vector<double> psi(groups * groups);
    for (std::size_t m = 0; m < groups; ++m)
        for (std::size_t k = 0; k < groups; ++k)
            psi[m * groups + k] = std::exp(-*unifacInteraction(groupMain_[m], groupMain_[k]) / temperature);

    // Combinatorial part, written so that x_i = 0 needs no division by it.
    double sumR = 0.0, sumQ = 0.0, sumL = 0.0;
    std::vector<double> l(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!described_[i]) continue;
        // Fractions are rescaled over the described compounds: with x = 0.2 for a gas without
        // groups, 0.3 and 0.5, described is 0.8 and the two others enter as 0.375 and 0.625.
        const double xi = x[i] / described;
        l[i] = kCoordinationNumber / 2.0 * (r_[i] - q_[i]) - (r_[i] - 1.0);
        sumR += r_[i] * xi;
        sumQ += q_[i] * xi;
        sumL += l[i] * xi;
    }
    // Residual part: the mixture's group amounts, then each pure compound's.
    std::vector<double> amounts(groups, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        if (described_[i])
            for (std::size_t k = 0; k < groups; ++k) amounts[k] += x[i] / described * nu_[i * groups + k];
    const std::vector<double> lnGammaMixture = lnGroupCoefficients(psi, amounts);

    for (std::size_t i = 0; i < n; ++i) {
        if (!described_[i]) continue;
        // phi_i / x_i reduces to r_i / sumR, as x_i cancels, so a compound at x_i = 0 still gets
        // its finite infinite-dilution value. For a pure compound both ratios are 1 and l_i - sumL
        // is 0, so the combinatorial part is 0.
        const double phiOverX = r_[i] / sumR;
        const double thetaOverPhi = (q_[i] / sumQ) / phiOverX;
        double value = std::log(phiOverX) + kCoordinationNumber / 2.0 * q_[i] * std::log(thetaOverPhi) + l[i] -
                       phiOverX * sumL;
        const std::span<const double> own(&nu_[i * groups], groups);
        const std::vector<double> lnGammaPure = lnGroupCoefficients(psi, own);
        for (std::size_t k = 0; k < groups; ++k)
            if (own[k] > 0.0) value += own[k] * (lnGammaMixture[k] - lnGammaPure[k]);
        lnGamma[i] = value;
    }
    return lnGamma;
}

}  // namespace vantorel::model
