// Properties of the unit's compounds and of mixtures in one or two phases,
// units of measure, and the failure texts of names a request does not take.
// Values are checked against published data or against each other across
// requests (an ideal gas's volume is RT/P, a liquid's fugacity x Psat, ...).
#include <gtest/gtest.h>

#include <cmath>

#include "model/constants.h"
#include "served_unit.h"

namespace vantorel::emulator {
namespace {

using testing::Answer;
using testing::kAtmosphere;
using testing::ServedUnit;
using testing::TableWriter;

constexpr std::size_t kCompounds = 2;

std::vector<double> compoundValues(ServedUnit& served, RequestCode code, double at, const char* property) {
    Answer answer = served.expectOk(code, [&](TableWriter& w) { w.float64(at).text(property); });
    return answer.doubles(kCompounds);
}

std::vector<double> constants(ServedUnit& served, const char* name) {
    Answer answer = served.expectOk(RequestCode::GetCompoundConstant, testing::textField(name));
    EXPECT_EQ(answer.reply.int32(), 0) << "textFlag of " << name;
    return answer.doubles(kCompounds);
}

// valueShape and values of getSinglePhaseProperty.
struct Shaped {
    std::int32_t valueShape;
    std::vector<double> values;
};

Shaped phaseProperty(ServedUnit& served, const char* property, const char* label, double t, double p,
                     const std::vector<double>& x) {
    Answer answer = served.expectOk(RequestCode::GetSinglePhaseProperty, [&](TableWriter& w) {
        w.float64(t).float64(p).float64s(x.data(), x.size()).text(property).text(label);
    });
    Shaped shaped{answer.reply.int32(), {}};
    shaped.values = answer.doubles(shaped.valueShape == 0 ? 1 : kCompounds);
    return shaped;
}

Answer askTwoPhase(ServedUnit& served, const char* property, const char* label1, const char* label2, double t,
                   double p, const std::vector<double>& x1, const std::vector<double>& x2) {
    return served.ask(RequestCode::GetTwoPhaseProperty, [&](TableWriter& w) {
        w.float64(t).float64(p).float64s(x1.data(), x1.size()).float64s(x2.data(), x2.size());
        w.text(property).text(label1).text(label2);
    });
}

// --- pure compounds ---

struct Published {
    const char* constant;
    double benzene, toluene, tolerance;
};

TEST(GetCompoundConstant, AnswersTheNumbersOfEachCompoundInTheUnitsOrder) {
    // Poling, Prausnitz, O'Connell, The Properties of Gases and Liquids, 5th ed., Appendix A.
    const Published cases[] = {
        // The relative molar mass, as simulators answer it (not kg/mol).
        {"molecularWeight", 78.114, 92.141, 1e-3},
        {"criticalTemperature", 562.05, 591.75, 0.01},
        {"criticalPressure", 48.95e5, 41.08e5, 1e3},
        {"acentricFactor", 0.210, 0.264, 1e-3},
        {"normalBoilingPoint", 353.24, 383.79, 0.01},
        // J/mol, the ideal gas at 298.15 K: Smith, Van Ness, Abbott, Introduction
        // to Chemical Engineering Thermodynamics, 7th ed., Table C.4 (82930,
        // 129665; 50170, 122050). Ours (model/data/compounds.json) lie within
        // 0.03 kJ/mol (enthalpies) and 0.25 kJ/mol (Gibbs energies) of these.
        {"idealGasEnthalpyOfFormationAt25C", 82930, 50170, 200},
        {"idealGasGibbsFreeEnergyOfFormationAt25C", 129665, 122050, 300},
    };
    ServedUnit served;
    for (const Published& c : cases) {
        SCOPED_TRACE(c.constant);
        const std::vector<double> values = constants(served, c.constant);
        EXPECT_NEAR(values[0], c.benzene, c.tolerance);
        EXPECT_NEAR(values[1], c.toluene, c.tolerance);
    }
}

TEST(GetCompoundConstant, AnswersTextsBehindTextFlagOne) {
    ServedUnit served;
    Answer cas = served.expectOk(RequestCode::GetCompoundConstant, testing::textField("casRegistryNumber"));
    EXPECT_EQ(cas.reply.int32(), 1);
    EXPECT_EQ(cas.texts(kCompounds), (std::vector<std::string>{"71-43-2", "108-88-3"}));
    Answer formula = served.expectOk(RequestCode::GetCompoundConstant, testing::textField("chemicalFormula"));
    EXPECT_EQ(formula.reply.int32(), 1);
    EXPECT_EQ(formula.texts(kCompounds), (std::vector<std::string>{"C6H6", "C7H8"}));
}

TEST(GetCompoundConstant, GivesNanForTheBoilingPointOfACompoundThatSublimes) {
    Unit unit = testing::smallUnit();
    unit.compounds = {"benzene", "carbon dioxide"};
    ServedUnit served(unit);
    const std::vector<double> values = constants(served, "normalBoilingPoint");
    EXPECT_NEAR(values[0], 353.24, 0.01);
    EXPECT_TRUE(std::isnan(values[1]));
}

TEST(TemperatureAndPressureDependent, BoilingTemperatureAndVapourPressureAreInverses) {
    ServedUnit served;
    for (double pressure : {2e4, kAtmosphere, 5e5}) {
        SCOPED_TRACE(pressure);
        const std::vector<double> boiling =
            compoundValues(served, RequestCode::GetPDependentProperty, pressure, "boilingPointTemperature");
        for (std::size_t i = 0; i < kCompounds; ++i) {
            const std::vector<double> psat =
                compoundValues(served, RequestCode::GetTDependentProperty, boiling[i], "vaporPressure");
            EXPECT_NEAR(psat[i] / pressure, 1.0, 1e-9) << "compound " << i + 1;
        }
    }
    const std::vector<double> atOneAtmosphere =
        compoundValues(served, RequestCode::GetPDependentProperty, kAtmosphere, "boilingPointTemperature");
    EXPECT_NEAR(atOneAtmosphere[0], 353.24, 0.2);
    EXPECT_NEAR(atOneAtmosphere[1], 383.79, 0.2);
}

TEST(GetTDependentProperty, AnswersIdealGasAndVaporisationProperties) {
    ServedUnit served;
    const double reference = model::kReferenceTemperature;
    const std::vector<double> enthalpy =
        compoundValues(served, RequestCode::GetTDependentProperty, reference, "idealGasEnthalpy");
    EXPECT_NEAR(enthalpy[0], 0.0, 1e-9);
    EXPECT_NEAR(enthalpy[1], 0.0, 1e-9);
    // Poling et al., Appendix A: Cp of the ideal gas at 298.15 K.
    const std::vector<double> cp =
        compoundValues(served, RequestCode::GetTDependentProperty, reference, "idealGasHeatCapacity");
    EXPECT_NEAR(cp[0], 82.4, 1.0);
    EXPECT_NEAR(cp[1], 104.0, 1.5);
    // Heats of vaporisation at the normal boiling points: 30.7 and 33.2 kJ/mol.
    const auto heatOfVaporization = [&](double t) {
        return compoundValues(served, RequestCode::GetTDependentProperty, t, "heatOfVaporization");
    };
    EXPECT_NEAR(heatOfVaporization(353.24)[0], 30.7e3, 0.5e3);
    EXPECT_NEAR(heatOfVaporization(383.79)[1], 33.2e3, 0.5e3);
}

TEST(TemperatureAndPressureDependent, RefuseAStateTheModelCannotTake) {
    ServedUnit served;
    const auto ask = [&served](RequestCode code, double at, const char* property) {
        return served.ask(code, [&](TableWriter& w) { w.float64(at).text(property); });
    };
    Answer cold = ask(RequestCode::GetTDependentProperty, -1, "vaporPressure");
    EXPECT_EQ(cold.failure, "the temperature must be a positive number of kelvin, not -1");
    Answer vacuum = ask(RequestCode::GetPDependentProperty, 0, "boilingPointTemperature");
    EXPECT_EQ(vacuum.failure, "the pressure must be a positive number of pascals, not 0");
    // Above benzene's critical pressure no liquid boils.
    Answer supercritical = ask(RequestCode::GetPDependentProperty, 1e8, "boilingPointTemperature");
    EXPECT_EQ(supercritical.status, 1);
    EXPECT_EQ(supercritical.failure.rfind("the boilingPointTemperature of benzene: ", 0), 0u) << supercritical.failure;
}

// --- one phase ---

TEST(GetSinglePhaseProperty, TheVapourIsAnIdealGasOfTheCompounds) {
    ServedUnit served;
    const double t = 400.0, p = 2e5;
    const std::vector<double> y{0.3, 0.7};
    const auto mix = [&y](const std::vector<double>& each) { return y[0] * each[0] + y[1] * each[1]; };

    const Shaped volume = phaseProperty(served, "volume", "Vapor", t, p, y);
    EXPECT_EQ(volume.valueShape, 0);
    EXPECT_NEAR(volume.values[0], model::kGasConstant * t / p, 1e-12);
    EXPECT_NEAR(phaseProperty(served, "density", "Vapor", t, p, y).values[0] * volume.values[0], 1.0, 1e-12);
    EXPECT_NEAR(phaseProperty(served, "molecularWeight", "Vapor", t, p, y).values[0],
                mix(constants(served, "molecularWeight")), 1e-9);
    // The relative molar mass, as for the constant: 78.114 for benzene alone, in either phase.
    for (const char* phase : {"Vapor", "Liquid"})
        EXPECT_NEAR(phaseProperty(served, "molecularWeight", phase, t, p, {1.0, 0.0}).values[0], 78.114, 1e-9);
    EXPECT_NEAR(phaseProperty(served, "enthalpy", "Vapor", t, p, y).values[0],
                mix(compoundValues(served, RequestCode::GetTDependentProperty, t, "idealGasEnthalpy")), 1e-6);
    EXPECT_NEAR(phaseProperty(served, "heatCapacityCp", "Vapor", t, p, y).values[0],
                mix(compoundValues(served, RequestCode::GetTDependentProperty, t, "idealGasHeatCapacity")), 1e-9);

    const Shaped phi = phaseProperty(served, "fugacityCoefficient", "Vapor", t, p, y);
    EXPECT_EQ(phi.valueShape, 1);
    EXPECT_EQ(phi.values, (std::vector<double>{1.0, 1.0}));
    const Shaped fugacity = phaseProperty(served, "fugacity", "Vapor", t, p, y);
    EXPECT_EQ(fugacity.valueShape, 1);
    EXPECT_NEAR(fugacity.values[0], y[0] * p, 1e-6);
    EXPECT_NEAR(fugacity.values[1], y[1] * p, 1e-6);
}

TEST(GetSinglePhaseProperty, TheLiquidFollowsRaoultsLaw) {
    ServedUnit served;
    const double t = 350.0, p = kAtmosphere;
    const std::vector<double> x{0.4, 0.6};
    const std::vector<double> psat = compoundValues(served, RequestCode::GetTDependentProperty, t, "vaporPressure");
    const Shaped fugacity = phaseProperty(served, "fugacity", "Liquid", t, p, x);
    const Shaped phi = phaseProperty(served, "fugacityCoefficient", "Liquid", t, p, x);
    for (std::size_t i = 0; i < kCompounds; ++i) {
        EXPECT_NEAR(fugacity.values[i], x[i] * psat[i], 1e-6 * psat[i]);
        EXPECT_NEAR(phi.values[i], psat[i] / p, 1e-9);
    }
    // The liquid lies below the vapour by the heats of vaporisation.
    const std::vector<double> heat =
        compoundValues(served, RequestCode::GetTDependentProperty, t, "heatOfVaporization");
    const double vapour = phaseProperty(served, "enthalpy", "Vapor", t, p, x).values[0];
    const double liquid = phaseProperty(served, "enthalpy", "Liquid", t, p, x).values[0];
    EXPECT_NEAR(vapour - liquid, x[0] * heat[0] + x[1] * heat[1], 1e-6);
    // A liquid of about 10 mol/L, far denser than its vapour.
    EXPECT_NEAR(phaseProperty(served, "density", "Liquid", t, p, x).values[0], 9.5e3, 1.5e3);
}

struct PhaseRefusal {
    const char* what;
    std::vector<std::string> declared;
    const char* label;
    std::string text;
};

TEST(GetSinglePhaseProperty, RefusesAPhaseTheModelDoesNotAnswerFor) {
    const PhaseRefusal cases[] = {
        {"unknown label", {"Vapor", "Liquid"}, "Solid",
         "unknown phase \"Solid\" for getSinglePhaseProperty; known: Vapor, Liquid"},
        {"label of a case the script did not use", {"Vapor", "Liquid"}, "vapor",
         "unknown phase \"vapor\" for getSinglePhaseProperty; known: Vapor, Liquid"},
        {"declared, but no phase of the model", {"Vapor", "Liquid", "Aqueous"}, "Aqueous",
         "unknown phase \"Aqueous\" for getSinglePhaseProperty; known: Vapor, Liquid"},
        {"the model's, but not declared", {"Vapor"}, "Liquid",
         "unknown phase \"Liquid\" for getSinglePhaseProperty; known: Vapor"},
    };
    for (const PhaseRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        Unit unit = testing::smallUnit();
        unit.phases = c.declared;
        ServedUnit served(unit);
        const std::vector<double> x{0.5, 0.5};
        Answer answer = served.ask(RequestCode::GetSinglePhaseProperty, [&](TableWriter& w) {
            w.float64(350).float64(kAtmosphere).float64s(x.data(), x.size()).text("enthalpy").text(c.label);
        });
        EXPECT_EQ(answer.status, 1);
        EXPECT_EQ(answer.failure, c.text);
    }
}

TEST(GetSinglePhaseProperty, PassesOnTheModelsRefusalOfAComposition) {
    ServedUnit served;
    const std::vector<double> x{0.5, -0.5};
    Answer answer = served.ask(RequestCode::GetSinglePhaseProperty, [&](TableWriter& w) {
        w.float64(350).float64(kAtmosphere).float64s(x.data(), x.size()).text("enthalpy").text("Liquid");
    });
    EXPECT_EQ(answer.failure, "mole fraction 2 must be a number from 0 to 1, not -0.5");
}

// --- two phases ---

struct PhasePair {
    const char* first;
    const char* second;
    int exponent;  // of Psat / P
};

TEST(GetTwoPhaseProperty, KValuesAreThoseOfTheFirstPhaseOverTheSecond) {
    const PhasePair pairs[] = {
        {"Vapor", "Liquid", 1}, {"Liquid", "Vapor", -1}, {"Vapor", "Vapor", 0}, {"Liquid", "Liquid", 0}};
    ServedUnit served;
    const double t = 370.0, p = 1.5e5;
    const std::vector<double> y{0.6, 0.4}, x{0.4, 0.6};
    const std::vector<double> psat = compoundValues(served, RequestCode::GetTDependentProperty, t, "vaporPressure");
    for (const PhasePair& pair : pairs) {
        SCOPED_TRACE(std::string(pair.first) + " over " + pair.second);
        Answer k = askTwoPhase(served, "kvalue", pair.first, pair.second, t, p, y, x);
        ASSERT_EQ(k.status, 0) << k.failure;
        EXPECT_EQ(k.reply.int32(), 1);
        const std::vector<double> kvalues = k.doubles(kCompounds);
        Answer lnK = askTwoPhase(served, "logKvalue", pair.first, pair.second, t, p, y, x);
        EXPECT_EQ(lnK.reply.int32(), 1);
        const std::vector<double> logs = lnK.doubles(kCompounds);
        for (std::size_t i = 0; i < kCompounds; ++i) {
            EXPECT_NEAR(kvalues[i], std::pow(psat[i] / p, pair.exponent), 1e-9);
            EXPECT_NEAR(logs[i], std::log(kvalues[i]), 1e-12);
        }
    }
}

TEST(GetTwoPhaseProperty, RefusesABadCompositionOfEitherPhaseAndAnUnknownPhase) {
    ServedUnit served;
    const std::vector<double> good{0.5, 0.5}, bad{0.5, 0.6};
    EXPECT_EQ(askTwoPhase(served, "kvalue", "Vapor", "Liquid", 370, kAtmosphere, bad, good).failure,
              "the first phase's composition: the mole fractions sum to 1.1, not 1");
    EXPECT_EQ(askTwoPhase(served, "kvalue", "Vapor", "Liquid", 370, kAtmosphere, good, bad).failure,
              "the second phase's composition: the mole fractions sum to 1.1, not 1");
    EXPECT_EQ(askTwoPhase(served, "kvalue", "Vapor", "Gas", 370, kAtmosphere, good, good).failure,
              "unknown phase \"Gas\" for getTwoPhaseProperty; known: Vapor, Liquid");
    EXPECT_EQ(askTwoPhase(served, "kvalue", "Vapor", "Liquid", 0, kAtmosphere, good, good).failure,
              "the temperature must be a positive number of kelvin, not 0");
}

// --- units and names ---

struct UnitOf {
    const char* name;
    const char* unit;
};

TEST(GetPropertyUnitOfMeasure, AnswersTheSIUnitOfEveryKindOfName) {
    const UnitOf cases[] = {
        {"temperature", "K"},         {"pressure", "Pa"},           {"totalFlow", "mol/s"},
        {"flow", "mol/s"},            {"fraction", "-"},            {"enthalpy", "J/mol"},
        {"entropy", "J/(mol K)"},     {"vaporFraction", "-"},       {"heatCapacityCp", "J/(mol K)"},
        {"density", "mol/m3"},        {"volume", "m3/mol"},         {"molecularWeight", "-"},
        {"fugacityCoefficient", "-"}, {"fugacity", "Pa"},           {"kvalue", "-"},
        {"logKvalue", "-"},           {"criticalPressure", "Pa"},   {"acentricFactor", "-"},
        {"normalBoilingPoint", "K"},  {"casRegistryNumber", ""},    {"chemicalFormula", ""},
        {"vaporPressure", "Pa"},      {"idealGasHeatCapacity", "J/(mol K)"},
        {"heatOfVaporization", "J/mol"}, {"boilingPointTemperature", "K"},
        {"idealGasEnthalpyOfFormationAt25C", "J/mol"}, {"idealGasGibbsFreeEnergyOfFormationAt25C", "J/mol"},
    };
    ServedUnit served;
    for (const UnitOf& c : cases) {
        Answer answer = served.expectOk(RequestCode::GetPropertyUnitOfMeasure, testing::textField(c.name));
        EXPECT_EQ(answer.text(), std::string(c.unit)) << c.name;
    }
}

TEST(GetPropertyUnitOfMeasure, RefusesAnUnknownNameListingEveryName) {
    ServedUnit served;
    Answer answer = served.ask(RequestCode::GetPropertyUnitOfMeasure, testing::textField("heatDuty"));
    EXPECT_EQ(answer.failure,
              "unknown name \"heatDuty\" for getPropertyUnitOfMeasure; known: temperature, pressure, totalFlow, flow, "
              "fraction, enthalpy, entropy, vaporFraction, heatCapacityCp, density, volume, molecularWeight, "
              "fugacityCoefficient, fugacity, kvalue, logKvalue, criticalTemperature, criticalPressure, "
              "acentricFactor, normalBoilingPoint, casRegistryNumber, chemicalFormula, vaporPressure, "
              "idealGasHeatCapacity, idealGasEnthalpy, heatOfVaporization, boilingPointTemperature, "
              "idealGasEnthalpyOfFormationAt25C, idealGasGibbsFreeEnergyOfFormationAt25C");
}

struct NameRefusal {
    RequestCode code;
    testing::Fields fields;
    std::string text;
};

TEST(PropertyRequests, RefuseANameOfAnotherRequestListingTheirOwn) {
    const std::vector<double> x{0.5, 0.5};
    const NameRefusal cases[] = {
        {RequestCode::GetCompoundConstant, testing::textField("vaporPressure"),
         "unknown constant \"vaporPressure\" for getCompoundConstant; known: molecularWeight, criticalTemperature, "
         "criticalPressure, acentricFactor, normalBoilingPoint, casRegistryNumber, chemicalFormula, "
         "idealGasEnthalpyOfFormationAt25C, idealGasGibbsFreeEnergyOfFormationAt25C"},
        {RequestCode::GetTDependentProperty, [](TableWriter& w) { w.float64(300).text("criticalTemperature"); },
         "unknown property \"criticalTemperature\" for getTDependentProperty; known: vaporPressure, "
         "idealGasHeatCapacity, idealGasEnthalpy, heatOfVaporization"},
        {RequestCode::GetPDependentProperty, [](TableWriter& w) { w.float64(1e5).text("vaporPressure"); },
         "unknown property \"vaporPressure\" for getPDependentProperty; known: boilingPointTemperature"},
        {RequestCode::GetSinglePhaseProperty,
         [&x](TableWriter& w) { w.float64(350).float64(1e5).float64s(x.data(), 2).text("kvalue").text("Vapor"); },
         "unknown property \"kvalue\" for getSinglePhaseProperty; known: enthalpy, entropy, heatCapacityCp, density, "
         "volume, molecularWeight, fugacityCoefficient, fugacity"},
        {RequestCode::GetTwoPhaseProperty,
         [&x](TableWriter& w) {
             w.float64(350).float64(1e5).float64s(x.data(), 2).float64s(x.data(), 2);
             w.text("fugacity").text("Vapor").text("Liquid");
         },
         "unknown property \"fugacity\" for getTwoPhaseProperty; known: kvalue, logKvalue"},
    };
    ServedUnit served;
    for (const NameRefusal& c : cases) {
        Answer answer = served.ask(c.code, c.fields);
        EXPECT_EQ(answer.status, 1);
        EXPECT_EQ(answer.failure, c.text);
    }
}

}  // namespace
}  // namespace vantorel::emulator
