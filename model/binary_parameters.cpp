#include "model/binary_parameters.h"

#include <cmath>
#include <span>

#include "model/constants.h"

namespace vantorel::model {

namespace {

// The gas constant in cal/(mol K), for parameters published in cal/mol.
constexpr double kGasConstantCalories = kGasConstant / 4.184;

struct KijEntry {
    std::string_view casI, casJ;
    double kij;
};

// Peng-Robinson k_ij: H. Knapp, R. Doering, L. Oellrich, U. Ploecker,
// J. M. Prausnitz, Vapor-Liquid Equilibria for Mixtures of Low Boiling
// Substances, DECHEMA Chemistry Data Series Vol. VI, Frankfurt, 1982.
constexpr KijEntry kPengRobinsonKij[] = {
    {"74-82-8", "124-38-9", 0.0919},    // methane - carbon dioxide
    {"74-82-8", "7727-37-9", 0.0311},   // methane - nitrogen
    {"7727-37-9", "124-38-9", -0.0170},  // nitrogen - carbon dioxide
    {"74-84-0", "124-38-9", 0.1322},    // ethane - carbon dioxide
    {"74-98-6", "124-38-9", 0.1241},    // propane - carbon dioxide
    {"74-82-8", "74-84-0", -0.0026},    // methane - ethane
    {"74-82-8", "74-98-6", 0.0140},     // methane - propane
    {"7727-37-9", "74-84-0", 0.0515},   // nitrogen - ethane
};

// Soave-Redlich-Kwong k_ij, from the same collection (Knapp et al., above).
// The carbon dioxide and hydrocarbon pairs also stand, with the same values,
// in SimSci's PRO/II SRK databank. The nitrogen pairs have no second copy
// here; each gives SRK bubble pressures within 0.3 % of Peng-Robinson's with
// its own Knapp k_ij (tests/model/thermo_models_test.cpp), as the
// others do within 0.5 %.
constexpr KijEntry kSoaveRedlichKwongKij[] = {
    {"74-82-8", "124-38-9", 0.0933},     // methane - carbon dioxide
    {"74-82-8", "7727-37-9", 0.0278},    // methane - nitrogen
    {"7727-37-9", "124-38-9", -0.0315},  // nitrogen - carbon dioxide
    {"74-84-0", "124-38-9", 0.1363},     // ethane - carbon dioxide
    {"74-98-6", "124-38-9", 0.1289},     // propane - carbon dioxide
    {"74-82-8", "74-84-0", -0.0078},     // methane - ethane
    {"74-82-8", "74-98-6", 0.0090},      // methane - propane
    {"7727-37-9", "74-84-0", 0.0407},    // nitrogen - ethane
};

struct ActivityEntry {
    std::string_view casI, casJ;
    ActivityParameters parameters;
};

// NRTL in cal/mol published as tau_ij = b_ij / (R T): b in K is b / R.
constexpr ActivityParameters nrtlFromCalories(double bij, double bji, double alpha) {
    return {0.0, 0.0, bij / kGasConstantCalories, bji / kGasConstantCalories, alpha};
}

const ActivityEntry kNrtl[] = {
    // ethanol - water: Aspen Plus APV VLE-IG binary databank (NRTL, as
    // reproduced throughout the distillation literature); the model puts
    // the azeotrope at x = 0.895 and 351.30 K at 101.325 kPa (measured:
    // 0.894, 351.3 K).
    {"64-17-5", "7732-18-5", {-0.8009, 3.4578, 246.18, -586.0809, 0.3}},
    // methanol - water: J. Gmehling, U. Onken, Vapor-Liquid Equilibrium Data
    // Collection, DECHEMA Chemistry Data Series Vol. I/1, 1977, at
    // 760 mmHg: A12 = -253.88, A21 = 845.21 cal/mol, alpha = 0.2994.
    {"67-56-1", "7732-18-5", nrtlFromCalories(-253.88, 845.21, 0.2994)},
    // 1-propanol - water: J. M. Smith, H. C. Van Ness, M. M. Abbott,
    // Introduction to Chemical Engineering Thermodynamics, 7th ed., 2005,
    // Chapter 12: b12 = 500.40, b21 = 1636.57 cal/mol, alpha = 0.5081.
    {"71-23-8", "7732-18-5", nrtlFromCalories(500.40, 1636.57, 0.5081)},
};

// Wilson published as Lambda_ij = (V_j / V_i) exp(-a_ij / (R T)), a in
// cal/mol, V in cm3/mol: ln Lambda_ij = ln(V_j / V_i) - (a_ij / R) / T.
ActivityParameters wilsonFromCalories(double aij, double aji, double vi, double vj) {
    return {std::log(vj / vi), std::log(vi / vj), -aij / kGasConstantCalories, -aji / kGasConstantCalories, 0.0};
}

const ActivityEntry kWilson[] = {
    // 1-propanol - water: Smith, Van Ness, Abbott (above), Chapter 12:
    // a12 = 775.48, a21 = 1351.90 cal/mol, V1 = 75.14, V2 = 18.07 cm3/mol.
    {"71-23-8", "7732-18-5", wilsonFromCalories(775.48, 1351.90, 75.14, 18.07)},
};

}  // namespace

std::optional<double> builtInKij(CubicEquation equation, std::string_view casI, std::string_view casJ) {
    const std::span<const KijEntry> table =
        equation == CubicEquation::pengRobinson ? std::span<const KijEntry>(kPengRobinsonKij) : kSoaveRedlichKwongKij;
    for (const KijEntry& e : table) {
        if ((e.casI == casI && e.casJ == casJ) || (e.casI == casJ && e.casJ == casI)) return e.kij;
    }
    return std::nullopt;
}

std::optional<ActivityParameters> builtInActivityParameters(ActivityEquation equation, std::string_view casI,
                                                            std::string_view casJ) {
    const auto find = [&](const auto& table) -> std::optional<ActivityParameters> {
        for (const ActivityEntry& e : table) {
            if (e.casI == casI && e.casJ == casJ) return e.parameters;
            if (e.casI == casJ && e.casJ == casI) {
                const ActivityParameters& p = e.parameters;
                return ActivityParameters{p.aji, p.aij, p.bji, p.bij, p.alpha};
            }
        }
        return std::nullopt;
    };
    return equation == ActivityEquation::nrtl ? find(kNrtl) : find(kWilson);
}

}  // namespace vantorel::model
