// Each built-in compound's data against independent published values: the
// tabulated constants and the correlations come from different tables, so a
// mistyped or misplaced number shows up as a disagreement between them.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <string>

#include "model/constants.h"
#include "model_test_support.h"
#include "model/pure_compound.h"

namespace vantorel::model {
namespace {

using testing::allBuiltInCompounds;

// Ideal-gas heat capacity at 298.15 K, J/(mol K), as printed beside the
// coefficients: Poling, Prausnitz, O'Connell, The Properties of Gases and
// Liquids, 5th ed., Appendix A, Section C.
const std::map<std::string, double> kHeatCapacityAt298ByCas = {
    {"74-82-8", 35.69},   {"74-84-0", 52.47},   {"74-98-6", 73.6},    {"106-97-8", 98.49},
    {"75-28-5", 96.65},   {"109-66-0", 120.04}, {"110-54-3", 142.59}, {"142-82-5", 165.2},
    {"111-65-9", 187.78}, {"71-43-2", 82.43},   {"108-88-3", 103.75}, {"100-41-4", 127.4},
    {"95-47-6", 132.31},  {"106-42-3", 126.02}, {"67-56-1", 44.06},   {"64-17-5", 65.21},
    {"71-23-8", 85.56},   {"7732-18-5", 33.58}, {"7727-37-9", 29.12}, {"7782-44-7", 29.38},
    {"124-38-9", 37.13},  {"1333-74-0", 28.84}, {"630-08-0", 29.14},  {"67-64-1", 74.52},
    {"78-93-3", 103.26},  {"64-19-7", 63.44},   {"67-66-3", 65.4},    {"75-09-2", 50.88},
    {"56-23-5", 83.43},   {"110-82-7", 106.1},  {"108-87-2", 135.8},  {"7664-41-7", 35.65},
    {"7783-06-4", 34.12}, {"7440-37-1", 20.79}, {"67-63-0", 89.32},   {"71-36-3", 108.03},
    {"74-85-1", 42.9},    {"115-07-1", 64.32},  {"141-78-6", 113.64}, {"108-90-7", 97.99},
    {"124-18-5", 233.05},
};

// Standard atomic weights, g/mol (IUPAC 2013, conventional values).
const std::map<std::string, double> kAtomicWeights = {
    {"C", 12.011}, {"H", 1.008}, {"N", 14.007}, {"O", 15.999},
    {"S", 32.06},  {"Cl", 35.45}, {"Ar", 39.948}};

// The molecular weight a Hill formula such as "C2H6O" adds up to, g/mol;
// NaN for an element missing from kAtomicWeights.
double formulaWeight(const std::string& formula) {
    double weight = 0.0;
    std::size_t i = 0;
    while (i < formula.size()) {
        std::string element(1, formula[i++]);
        while (i < formula.size() && std::islower(static_cast<unsigned char>(formula[i]))) {
            element += formula[i++];
        }
        int count = 0;
        while (i < formula.size() && std::isdigit(static_cast<unsigned char>(formula[i]))) {
            count = 10 * count + (formula[i++] - '0');
        }
        const auto atom = kAtomicWeights.find(element);
        if (atom == kAtomicWeights.end()) return std::nan("");
        weight += atom->second * (count == 0 ? 1 : count);
    }
    return weight;
}

// Where the tables disagree by more than the tolerances below, the bound met
// instead, with the disagreement (the data file notes each one).
struct KnownDisagreement {
    double boilingPointPressure = 0.02;  // relative, Psat(Tb) against one atmosphere
    double criticalPressure = 0.02;      // relative, Psat at the correlation's end against Pc
    double criticalTemperature = 0.002;  // relative, the correlation's end against Tc
};
const std::map<std::string, KnownDisagreement> kKnownDisagreementsByCas = {
    // hydrogen sulfide: the correlation boils at 212.9 K, the CRC Handbook gives 213.6 K
    {"7783-06-4", {.boilingPointPressure = 0.04}},
    // 2-propanol: the correlation boils at 354.76 K, the CRC Handbook gives 355.45 K
    {"67-63-0", {.boilingPointPressure = 0.03}},
    // dichloromethane: the correlation ends at DIPPR's 60.9 bar, measured Pc is 63.55 bar
    {"75-09-2", {.criticalPressure = 0.045}},
    // acetic acid: the correlation ends at DIPPR's 591.95 K, PSRK's Tc is 594.4 K
    {"64-19-7", {.criticalTemperature = 0.005}},
};

KnownDisagreement tolerancesFor(const Compound& compound) {
    const auto known = kKnownDisagreementsByCas.find(compound.cas);
    return known == kKnownDisagreementsByCas.end() ? KnownDisagreement{} : known->second;
}

TEST(CompoundData, FormationValuesAgreeWithIndependentTables) {
    // The data's enthalpies of formation (Yaws) against the Active
    // Thermochemical Tables, version 1.112 (B. Ruscic, D. H. Bross, ATcT,
    // Argonne National Laboratory), and the Gibbs energies derived from
    // Yaws's entropies against the NIST-JANAF Thermochemical Tables (M. W.
    // Chase, J. Phys. Chem. Ref. Data Monograph 9, 1998), J/mol, ideal gas at
    // 298.15 K. The largest deviations found: carbon tetrachloride's
    // enthalpy, +1.79 kJ/mol, and methane's Gibbs energy, +0.27 kJ/mol.
    struct Reference {
        std::string cas;
        double value;
    };
    const Reference enthalpies[] = {
        {"56-23-5", -97590},  {"64-17-5", -234570},  {"67-56-1", -200700}, {"67-63-0", -272800},
        {"67-64-1", -216070}, {"67-66-3", -103510},  {"71-43-2", 83180},    {"74-82-8", -74534},
        {"74-84-0", -83780},  {"74-85-1", 52560},    {"74-98-6", -104390},  {"75-09-2", -94680},
        {"75-28-5", -135360}, {"106-97-8", -125850}, {"108-88-3", 50410},   {"108-90-7", 52220},
        {"110-54-3", -166940}, {"110-82-7", -122080}, {"111-65-9", -208220}, {"115-07-1", 20370},
        {"124-38-9", -393474}, {"142-82-5", -187340}, {"630-08-0", -110525}, {"7664-41-7", -45558},
        {"7732-18-5", -241822}};
    const Reference gibbsEnergies[] = {{"124-38-9", -394389}, {"7732-18-5", -228582}, {"630-08-0", -137163},
                                       {"74-82-8", -50768},   {"7664-41-7", -16367},  {"7783-06-4", -33329},
                                       {"74-85-1", 68421}};
    const auto compound = [](const std::string& cas) { return testing::builtIn(cas); };
    for (const Reference& r : enthalpies)
        EXPECT_NEAR(compound(r.cas).enthalpyOfFormation.value_or(NAN), r.value, 2000.0) << r.cas;
    for (const Reference& r : gibbsEnergies)
        EXPECT_NEAR(compound(r.cas).gibbsEnergyOfFormation.value_or(NAN), r.value, 500.0) << r.cas;
    // Every built-in compound has both, and an element in its standard state zero.
    for (const Compound& c : allBuiltInCompounds()) {
        EXPECT_TRUE(c.enthalpyOfFormation && c.gibbsEnergyOfFormation) << c.name;
        if (c.formula == "N2" || c.formula == "O2" || c.formula == "H2" || c.formula == "Ar") {
            EXPECT_EQ(c.enthalpyOfFormation.value_or(NAN), 0.0) << c.name;
            EXPECT_EQ(c.gibbsEnergyOfFormation.value_or(NAN), 0.0) << c.name;
        }
    }
}

class EachBuiltInCompound : public ::testing::TestWithParam<Compound> {};

TEST_P(EachBuiltInCompound, VapourPressureIsOneAtmosphereAtNormalBoilingPoint) {
    const Compound& compound = GetParam();
    if (!compound.normalBoilingPoint) {
        EXPECT_EQ(compound.cas, "124-38-9") << "only carbon dioxide, which sublimes at one "
                                               "atmosphere, lacks a normal boiling point";
        return;
    }
    EXPECT_NEAR(vapourPressure(compound, *compound.normalBoilingPoint) / kStandardAtmosphere, 1.0,
                tolerancesFor(compound).boilingPointPressure);
}

TEST_P(EachBuiltInCompound, VapourPressureCorrelationEndsAtCriticalPressure) {
    // The vapour-pressure table ends its range at the critical point.
    const Compound& compound = GetParam();
    const double atUpperEnd = vapourPressure(compound, compound.vapourPressure.range.max);
    const KnownDisagreement tolerances = tolerancesFor(compound);
    EXPECT_NEAR(atUpperEnd / compound.criticalPressure, 1.0, tolerances.criticalPressure);
    EXPECT_NEAR(compound.vapourPressure.range.max / compound.criticalTemperature, 1.0,
                tolerances.criticalTemperature);
}

TEST_P(EachBuiltInCompound, MolecularWeightMatchesFormula) {
    const Compound& compound = GetParam();
    EXPECT_NEAR(compound.molecularWeight * 1000.0, formulaWeight(compound.formula), 0.01)
        << compound.formula;
}

TEST_P(EachBuiltInCompound, HeatCapacityMatchesTabulatedValueAt298K) {
    const Compound& compound = GetParam();
    const auto tabulated = kHeatCapacityAt298ByCas.find(compound.cas);
    ASSERT_NE(tabulated, kHeatCapacityAt298ByCas.end()) << "add its tabulated Cp to this test";
    EXPECT_NEAR(idealGasHeatCapacity(compound, kReferenceTemperature) / tabulated->second, 1.0,
                0.01);
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, EachBuiltInCompound, ::testing::ValuesIn(allBuiltInCompounds()),
                         [](const ::testing::TestParamInfo<Compound>& info) {
                             return testing::testNameOf(info.param.name);
                         });

}  // namespace
}  // namespace vantorel::model
