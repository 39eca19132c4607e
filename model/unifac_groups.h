// The group parameters of the original UNIFAC (A. Fredenslund, R. L. Jones,
// J. M. Prausnitz, AIChE J. 21 (1975) 1086-1099), in the revision of
// H. K. Hansen, P. Rasmussen, Aa. Fredenslund, M. Schiller, J. Gmehling,
// Ind. Eng. Chem. Res. 30 (1991) 2352-2355: each subgroup's volume R and
// area Q, and the interaction parameters a_mn [K] between main groups, as
// the UNIFAC Consortium publishes them (DDBST, "Published parameters
// UNIFAC"). The table holds the main groups of hydrocarbons, alcohols,
// water, ketones, esters, ethers, acids and chlorinated compounds: 1 CH2,
// 2 C=C, 3 ACH, 4 ACCH2, 5 OH, 6 CH3OH, 7 H2O, 9 CH2CO, 11 CCOO, 13 CH2O,
// 20 COOH, 21 CCl, 22 CCl2, 23 CCl3, 24 CCl4, 25 ACCl.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace vantorel::model {

struct UnifacSubgroup {
    std::string_view name;  // as the data files spell it: "CH3", "ACH", "CH3COO"
    int mainGroup = 0;      // the published main-group number
    double r = 0.0;         // volume R_k
    double q = 0.0;         // area Q_k
};

std::span<const UnifacSubgroup> unifacSubgroups();

// The subgroup of that name, exactly as spelt.
std::optional<UnifacSubgroup> findUnifacSubgroup(std::string_view name);

// a_mn [K] between main groups m and n (0 for m == n); nothing when the
// table has no value for the pair.
std::optional<double> unifacInteraction(int m, int n);

}  // namespace vantorel::model
