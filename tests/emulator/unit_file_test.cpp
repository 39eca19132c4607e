// The unit file: what a good one gives, and every refusal naming the file,
// the key path and what is wrong.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "emulator/key_path.h"
#include "emulator/unit_file.h"
#include "model/embedded_data.h"

namespace vantorel::emulator {
namespace {

using Json = nlohmann::json;

Json goodUnit() {
    return Json::parse(R"({
      "name": "Flash drum",
      "compounds": ["Benzene", "108-88-3"],
      "phases": ["Vapor", "Liquid"],
      "feeds": [{"name": "Feed", "temperature": 368.15, "pressure": 101325, "flow": 1.0,
                 "composition": [0.5, 0.5]}],
      "products": ["Vapour", "Liquid"],
      "parameters": [
        {"name": "Duty", "kind": "real", "value": 0, "unit": "W", "mode": "output"},
        {"name": "Stages", "kind": "integer", "value": 3, "lower": 1, "upper": 10},
        {"name": "Adiabatic", "kind": "boolean", "value": true},
        {"name": "Mode", "kind": "text", "value": "flash"}
      ]
    })");
}

std::optional<LoadedUnit> parse(const Json& unit, std::string& error, const std::vector<Override>& overrides = {}) {
    model::Result<LoadedUnit> loaded = parseUnit(unit.dump(), "unit.json", overrides);
    if (!loaded) {
        error = loaded.error();
        return std::nullopt;
    }
    return std::move(loaded).value();
}

TEST(UnitFile, AGoodFileGivesTheUnitAndItsMixture) {
    std::string error;
    const std::optional<LoadedUnit> loaded = parse(goodUnit(), error);
    ASSERT_TRUE(loaded) << error;
    const Unit& u = loaded->unit;
    EXPECT_EQ(u.name, "Flash drum");
    EXPECT_EQ(u.compounds, (std::vector<std::string>{"Benzene", "108-88-3"}));
    ASSERT_EQ(loaded->mixture.size(), 2u);
    EXPECT_EQ(loaded->mixture.compounds()[1].name, "toluene");
    EXPECT_EQ(u.vaporPhase, "Vapor");
    EXPECT_EQ(u.liquidPhase, "Liquid");
    ASSERT_EQ(u.feeds.size(), 1u);
    EXPECT_EQ(u.feeds[0].composition, (std::vector<double>{0.5, 0.5}));
    ASSERT_EQ(u.parameters.size(), 4u);
    EXPECT_EQ(u.parameters[0].mode, ParameterMode::output);
    EXPECT_EQ(u.parameters[1].value.kind, ParameterKind::integer);
    EXPECT_EQ(u.parameters[1].value.integer, 3);
    EXPECT_EQ(u.parameters[1].mode, ParameterMode::input);
    EXPECT_TRUE(u.parameters[2].value.boolean);
    EXPECT_EQ(u.parameters[3].value.text, "flash");
}

TEST(UnitFile, TheThermoKeyChoosesTheModelAndSaysWhichPairsAreIdeal) {
    Json unit = goodUnit();
    std::string error;
    std::optional<LoadedUnit> loaded = parse(unit, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->mixture.model().name(), "ideal");
    unit["thermo"] = Json::parse(R"({"model": "peng-robinson", "kij": [{"i": "toluene", "j": "benzene", "value": 0.01}]})");
    loaded = parse(unit, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->mixture.model().name(), "peng-robinson");
    EXPECT_EQ(loaded->unit.thermoModel, "peng-robinson");
    EXPECT_TRUE(loaded->unit.thermoNotes.empty());

    // Benzene - toluene is built in (DECHEMA); benzene - n-hexane is not,
    // and is estimated from UNIFAC.
    unit["thermo"] = {{"model", "nrtl"}};
    loaded = parse(unit, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->mixture.model().name(), "nrtl");
    EXPECT_TRUE(loaded->unit.thermoNotes.empty());
    unit["compounds"][1] = "n-hexane";
    loaded = parse(unit, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->unit.thermoNotes,
              (std::vector<std::string>{"binary parameters estimated from UNIFAC for benzene - n-hexane"}));

    // Nitrogen has no UNIFAC groups: its pair stays ideal, and UNIFAC says so.
    unit["compounds"][1] = "nitrogen";
    loaded = parse(unit, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->unit.thermoNotes,
              (std::vector<std::string>{"no binary parameters for benzene - nitrogen: taken as ideal (zero)"}));
    unit["thermo"] = {{"model", "unifac"}};
    loaded = parse(unit, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->mixture.model().name(), "unifac");
    EXPECT_EQ(loaded->unit.thermoNotes,
              (std::vector<std::string>{"no UNIFAC groups for nitrogen: taken as ideal with every other compound"}));
}

TEST(UnitFile, EnthalpiesReferredToTheElementsIncludeTheEnthalpiesOfFormation) {
    // Benzene 82.9 and toluene 50.2 kJ/mol (model/data/compounds.json): the
    // ideal gas at 298.15 K, zero under the default reference, is their mean.
    Json unit = goodUnit();
    unit["thermo"] = Json::parse(R"({"model": "nrtl", "enthalpyReference": "elements"})");
    std::string error;
    const std::optional<LoadedUnit> loaded = parse(unit, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_TRUE(loaded->unit.enthalpiesFromElements);
    EXPECT_EQ(loaded->mixture.model().name(), "nrtl");
    const std::vector<double> x{0.5, 0.5};
    const auto gas = loaded->mixture.properties(model::Phase::vapour, 298.15, 101325, x);
    ASSERT_TRUE(gas) << gas.error();
    EXPECT_NEAR(gas->molarEnthalpy, 0.5 * 82900 + 0.5 * 50200, 1e-6);
    // The liquid moves by the same amount: the reference is per compound.
    unit["thermo"].erase("enthalpyReference");
    const std::optional<LoadedUnit> plain = parse(unit, error);
    ASSERT_TRUE(plain) << error;
    const auto shifted = loaded->mixture.properties(model::Phase::liquid, 350, 101325, x);
    const auto unshifted = plain->mixture.properties(model::Phase::liquid, 350, 101325, x);
    ASSERT_TRUE(shifted && unshifted);
    EXPECT_NEAR(shifted->molarEnthalpy - unshifted->molarEnthalpy, 0.5 * 82900 + 0.5 * 50200, 1e-6);
    EXPECT_DOUBLE_EQ(shifted->molarEntropy, unshifted->molarEntropy);
}

// The built-in data file's entry of a compound, as a unit file may give it,
// with its sources' keys turned into their citation texts.
Json builtInEntry(const std::string& name) {
    const Json data = Json::parse(model::embeddedCompoundData());
    for (Json entry : data["compounds"]) {
        if (entry["name"] != name) continue;
        for (auto& [key, group] : entry.items())
            if (group.is_object() && group.contains("source")) group["source"] = data["sources"][group["source"].get<std::string>()];
        return entry;
    }
    ADD_FAILURE() << name;
    return Json::object();
}

TEST(UnitFile, CompoundsOfTheUsersOwnAreUsedAndMayReplaceBuiltInOnes) {
    Json unit = goodUnit();
    Json benzene = builtInEntry("benzene");
    benzene["vapourPressure"]["C1"] = 83.0;
    // A compound outside the built-in data (benzene's numbers under another name).
    Json other = builtInEntry("benzene");
    other["name"] = "test oil";
    other["cas"] = "111-84-2";
    unit["compoundData"] = {benzene, other};
    unit["compounds"] = {"benzene", "Test Oil"};
    unit["thermo"] = Json::parse(R"({"model": "nrtl", "nrtl": [{"i": "benzene", "j": "test oil", "alpha": 0.3}]})");
    std::string error;
    const std::optional<LoadedUnit> loaded = parse(unit, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->mixture.compounds()[0].vapourPressure.c1, 83.0);
    EXPECT_EQ(loaded->mixture.compounds()[1].name, "test oil");
    EXPECT_EQ(loaded->unit.thermoNotes,
              (std::vector<std::string>{"compound 'benzene' of compoundData[0] replaces the built-in 'benzene'"}));
}

TEST(UnitFile, CompoundFilesAreReadBesideTheUnitFileAndNeverOutsideIt) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "compound-files";
    std::filesystem::create_directories(folder / "data");
    Json oil = builtInEntry("benzene");
    oil["name"] = "test oil";
    oil["cas"] = "111-84-2";
    std::ofstream(folder / "data" / "oil.json") << Json{{"compounds", {oil}}}.dump();
    Json broken = oil;
    broken.erase("vapourPressure");
    std::ofstream(folder / "data" / "broken.json") << Json{{"compounds", {broken}}}.dump();
    const std::string unitName = (folder / "unit.json").string();
    const auto load = [&](const Json& files) {
        Json unit = goodUnit();
        unit["compoundFiles"] = files;
        unit["compounds"] = {"benzene", "test oil"};
        return parseUnit(unit.dump(), unitName, {});
    };
    const auto good = load({"data/oil.json"});
    ASSERT_TRUE(good) << good.error();
    EXPECT_EQ(good->mixture.compounds()[1].cas, "111-84-2");

    const std::string prefix = unitName + ": compoundFiles[0]: ";
    const struct {
        std::string file, error;
    } refusals[] = {
        {"../oil.json", "\"../oil.json\" leads outside the unit file's folder"},
        {"data/../../oil.json", "\"data/../../oil.json\" leads outside the unit file's folder"},
        {"/etc/passwd", "\"/etc/passwd\" is not a path relative to the unit file's folder"},
        {"data/none.json", (folder / "data/none.json").string() + ": cannot be read"},
        {"data/broken.json", (folder / "data/broken.json").string() + ": compounds[0].vapourPressure: missing"},
    };
    for (const auto& r : refusals) {
        const auto refused = load({r.file});
        ASSERT_FALSE(refused) << r.file;
        EXPECT_EQ(refused.error().substr(0, refused.error().find('\n')), prefix + r.error);
    }
}

struct BadCase {
    const char* name;
    void (*change)(Json&);
    std::string error;  // the whole message, or its start when it ends in "..."
};

class BadUnitFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadUnitFile, IsRefusedNamingTheKeyPath) {
    Json unit = goodUnit();
    GetParam().change(unit);
    std::string error;
    EXPECT_FALSE(parse(unit, error));
    const std::string& expected = GetParam().error;
    if (expected.size() > 3 && expected.compare(expected.size() - 3, 3, "...") == 0)
        EXPECT_EQ(error.substr(0, expected.size() - 3), expected.substr(0, expected.size() - 3)) << error;
    else
        EXPECT_EQ(error, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadUnitFile,
    ::testing::Values(
        BadCase{"MissingName", [](Json& u) { u.erase("name"); }, "unit.json: name: missing"},
        BadCase{"NameNotText", [](Json& u) { u["name"] = 3; }, "unit.json: name: expected a text, found a number"},
        BadCase{"UnknownCompound", [](Json& u) { u["compounds"][1] = "unobtainium"; },
                "unit.json: compounds[1]: unknown compound..."},
        BadCase{"SameCompoundTwice", [](Json& u) { u["compounds"][1] = "71-43-2"; },
                "unit.json: compounds[1]: names a compound listed before"},
        BadCase{"NoCompounds", [](Json& u) { u["compounds"] = Json::array(); }, "unit.json: compounds: must not be empty..."},
        BadCase{"CompositionTooShort", [](Json& u) { u["feeds"][0]["composition"] = {1.0}; },
                "unit.json: feeds[0].composition: expected 2 mole fractions, one per compound, found 1"},
        BadCase{"CompositionSum", [](Json& u) { u["feeds"][0]["composition"] = {0.5, 0.6}; },
                "unit.json: feeds[0].composition: the mole fractions sum to 1.100000, not 1"},
        BadCase{"NegativeFraction", [](Json& u) { u["feeds"][0]["composition"] = {1.5, -0.5}; },
                "unit.json: feeds[0].composition[1]: must not be negative"},
        BadCase{"FractionNotNumber", [](Json& u) { u["feeds"][0]["composition"][0] = "half"; },
                "unit.json: feeds[0].composition[0]: expected a number, found a text"},
        BadCase{"ZeroPressure", [](Json& u) { u["feeds"][0]["pressure"] = 0; },
                "unit.json: feeds[0].pressure: must be positive"},
        BadCase{"FeedMissingFlow", [](Json& u) { u["feeds"][0].erase("flow"); }, "unit.json: feeds[0].flow: missing"},
        BadCase{"MisspeltOptionalKey", [](Json& u) { u["vapourPhase"] = "V"; }, "unit.json: vapourPhase: unknown key"},
        BadCase{"UnknownFeedKey", [](Json& u) { u["feeds"][0]["temp"] = 300; }, "unit.json: feeds[0].temp: unknown key"},
        BadCase{"UnknownKind", [](Json& u) { u["parameters"][0]["kind"] = "complex"; },
                "unit.json: parameters[0].kind: \"complex\" is no kind; known: real, integer, boolean, text"},
        BadCase{"ValueOfWrongKind", [](Json& u) { u["parameters"][2]["value"] = 1; },
                "unit.json: parameters[2].value: expected true or false, found a number"},
        BadCase{"IntegerNotWhole", [](Json& u) { u["parameters"][1]["value"] = 2.5; },
                "unit.json: parameters[1].value: expected a whole number in the int32 range, found 2.5"},
        BadCase{"ValueAboveUpper", [](Json& u) { u["parameters"][1]["value"] = 11; },
                "unit.json: parameters[1].value: lies above upper (10.0)"},
        BadCase{"BadMode", [](Json& u) { u["parameters"][0]["mode"] = "inout"; },
                "unit.json: parameters[0].mode: \"inout\" is no mode; known: input, output"},
        BadCase{"ParameterNameTwice", [](Json& u) { u["parameters"][1]["name"] = "Duty"; },
                "unit.json: parameters[1].name: \"Duty\" is used twice"},
        BadCase{"BoundsOnText", [](Json& u) { u["parameters"][3]["lower"] = 0; },
                "unit.json: parameters[3].lower: unknown key"},
        BadCase{"FeedNameTwice",
                [](Json& u) {
                    u["feeds"].push_back(u["feeds"][0]);
                },
                "unit.json: feeds[1].name: \"Feed\" is used twice"},
        BadCase{"VaporPhaseNotDeclared", [](Json& u) { u["vaporPhase"] = "Gas"; },
                "unit.json: vaporPhase: \"Gas\" is not among the phases (Vapor, Liquid); name the label of the "
                "model's vapour phase, or add it to phases"},
        BadCase{"LiquidPhaseNotDeclared", [](Json& u) { u["phases"] = {"Vapor", "Aqueous"}; },
                "unit.json: liquidPhase: \"Liquid\" is not among the phases (Vapor, Aqueous)..."},
        BadCase{"OneLabelForBothPhases", [](Json& u) { u["vaporPhase"] = "Liquid"; },
                "unit.json: liquidPhase: \"Liquid\" is the vaporPhase's label too; the two phases need two labels"},
        BadCase{"FeedTooCold", [](Json& u) { u["feeds"][0]["temperature"] = 5; },
                "unit.json: feeds[0].temperature: 5 K lies outside the physical range 10 to 2000 K"},
        BadCase{"FeedTooHot", [](Json& u) { u["feeds"][0]["temperature"] = 1e6; },
                "unit.json: feeds[0].temperature: 1e+06 K lies outside the physical range 10 to 2000 K"},
        BadCase{"FeedPressureTooHigh", [](Json& u) { u["feeds"][0]["pressure"] = 2e9; },
                "unit.json: feeds[0].pressure: 2e+09 Pa lies outside the physical range 1 to 1e+09 Pa"},
        BadCase{"FeedPressureTooLow", [](Json& u) { u["feeds"][0]["pressure"] = 0.5; },
                "unit.json: feeds[0].pressure: 0.5 Pa lies outside the physical range 1 to 1e+09 Pa"},
        BadCase{"FeedFlowTooHigh", [](Json& u) { u["feeds"][0]["flow"] = 1e7; },
                "unit.json: feeds[0].flow: 1e+07 mol/s lies outside the physical range 0 to 1e+06 mol/s"},
        BadCase{"NotAnObject", [](Json& u) { u = Json::array(); },
                "unit.json: expected an object with the unit's keys, found a list"},
        BadCase{"UnknownModel", [](Json& u) { u["thermo"] = {{"model", "van-der-waals"}}; },
                "unit.json: thermo: unknown model \"van-der-waals\"; the models are ideal, peng-robinson, srk, nrtl, "
                "wilson, unifac"},
        BadCase{"ThermoWithoutModel", [](Json& u) { u["thermo"] = Json::object(); }, "unit.json: thermo.model: missing"},
        BadCase{"KijOnActivityModel",
                [](Json& u) { u["thermo"] = Json::parse(R"({"model": "nrtl", "kij": [{"i": "benzene", "j": "toluene", "value": 0.01}]})"); },
                "unit.json: thermo.kij[0].i: kij parameters do not apply to the model \"nrtl\""},
        BadCase{"NrtlPairsOnWilson",
                [](Json& u) {
                    u["thermo"] = Json::parse(R"({"model": "wilson", "nrtl": [{"i": "benzene", "j": "toluene", "alpha": 0.3}]})");
                },
                "unit.json: thermo.nrtl[0].i: nrtl parameters do not apply to the model \"wilson\""},
        BadCase{"PairCompoundNotInUnit",
                [](Json& u) { u["thermo"] = Json::parse(R"({"model": "srk", "kij": [{"i": "benzene", "j": "water", "value": 0.1}]})"); },
                "unit.json: thermo: kij[0]: \"water\" is not one of the unit's compounds"},
        BadCase{"PairMissingValue",
                [](Json& u) { u["thermo"] = Json::parse(R"({"model": "srk", "kij": [{"i": "benzene", "j": "toluene"}]})"); },
                "unit.json: thermo.kij[0].value: missing"},
        BadCase{"AlphaOnWilson",
                [](Json& u) {
                    u["thermo"] = Json::parse(R"({"model": "wilson", "wilson": [{"i": "benzene", "j": "toluene", "alpha": 0.3}]})");
                },
                "unit.json: thermo.wilson[0].alpha: unknown key"},
        BadCase{"PairGivenTwice",
                [](Json& u) {
                    u["thermo"] = Json::parse(R"({"model": "nrtl", "nrtl": [{"i": "benzene", "j": "toluene", "alpha": 0.3},
                                                                            {"i": "toluene", "j": "benzene", "alpha": 0.3}]})");
                },
                "unit.json: thermo: nrtl[1]: the pair benzene - toluene is given twice"},
        BadCase{"KijGivenTwice",
                [](Json& u) {
                    u["thermo"] = Json::parse(R"({"model": "srk", "kij": [{"i": "benzene", "j": "toluene", "value": 0.01},
                                                                          {"i": "benzene", "j": "toluene", "value": 0.02}]})");
                },
                "unit.json: thermo: kij[1]: the pair benzene - toluene is given twice"},
        BadCase{"ParametersForUnifac",
                [](Json& u) { u["thermo"] = Json::parse(R"({"model": "unifac", "kij": [{"i": "benzene", "j": "toluene", "value": 0.01}]})"); },
                "unit.json: thermo.kij[0].i: kij parameters do not apply to the model \"unifac\""},
        BadCase{"UnknownEnthalpyReference",
                [](Json& u) { u["thermo"] = Json::parse(R"({"model": "ideal", "enthalpyReference": "absolute"})"); },
                "unit.json: thermo.enthalpyReference: \"absolute\" is no reference; known: idealGas, elements"},
        BadCase{"OwnCompoundWithoutVapourPressure",
                [](Json& u) {
                    Json benzene = builtInEntry("benzene");
                    benzene.erase("vapourPressure");
                    u["compoundData"] = {benzene};
                },
                "unit.json: compoundData[0].vapourPressure: missing"},
        BadCase{"OwnCompoundWithABadCasNumber",
                [](Json& u) {
                    Json benzene = builtInEntry("benzene");
                    benzene["cas"] = "71-43-3";
                    u["compoundData"] = {benzene};
                },
                "unit.json: compoundData[0].cas: '71-43-3' is not a valid CAS registry number"},
        BadCase{"SecondLiquidNotAmongThePhases", [](Json& u) { u["liquid2Phase"] = "Aqueous"; },
                "unit.json: liquid2Phase: \"Aqueous\" is not among the phases (Vapor, Liquid); add it to phases"},
        BadCase{"SecondLiquidOfAnotherPhasesLabel", [](Json& u) { u["liquid2Phase"] = "Liquid"; },
                "unit.json: liquid2Phase: \"Liquid\" is the label of another phase; the second liquid needs its own"},
        BadCase{"UnknownThermoKey", [](Json& u) { u["thermo"] = {{"model", "srk"}, {"kji", Json::array()}}; },
                "unit.json: thermo.kji: unknown key"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnitFile, EveryProblemIsReportedOnALineOfItsOwn) {
    Json unit = goodUnit();
    unit.erase("name");
    unit["feeds"][0]["flow"] = -1;
    std::string error;
    EXPECT_FALSE(parse(unit, error));
    EXPECT_EQ(error, "unit.json: name: missing\nunit.json: feeds[0].flow: must not be negative");
}

TEST(UnitFile, NotJsonNamesTheFile) {
    const model::Result<LoadedUnit> broken = parseUnit("{\"name\": ", "broken.json", {});
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().rfind("broken.json: not JSON: ", 0), 0u) << broken.error();
    // A number beyond a double is refused as such, not thrown.
    const model::Result<LoadedUnit> huge = parseUnit("{\"name\": 1e400}", "huge.json", {});
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().rfind("huge.json: not JSON: ", 0), 0u) << huge.error();
    std::string error;
    EXPECT_FALSE(parse(goodUnit(), error, {{"feeds[0].flow", "1e400"}}));
    EXPECT_NE(error.find("feeds[0].flow"), std::string::npos) << error;
    const model::Result<LoadedUnit> absent = loadUnitFile("/nonexistent/unit.json", {});
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error(), "/nonexistent/unit.json: cannot be read");
}

TEST(UnitFile, OverridesChangeValuesBeforeTheyAreChecked) {
    std::string error;
    const auto loaded = parse(goodUnit(), error,
                              {{"feeds[0].temperature", "360"}, {"name", "Other drum"}, {"parameters[3].value", "tp"},
                               {"feeds[0].composition", "[0.2, 0.8]"}, {"liquidPhase", "L"},
                               {"phases", "[\"Vapor\", \"L\"]"}});
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->unit.feeds[0].temperature, 360);
    EXPECT_EQ(loaded->unit.name, "Other drum");
    EXPECT_EQ(loaded->unit.parameters[3].value.text, "tp");  // not JSON: taken as a text
    EXPECT_EQ(loaded->unit.feeds[0].composition, (std::vector<double>{0.2, 0.8}));
    EXPECT_EQ(loaded->unit.liquidPhase, "L");

    const struct {
        Override change;
        std::string error;
    } refused[] = {
        {{"feeds[1].temperature", "300"}, "unit.json: --set feeds[1].temperature: has no element 1"},
        {{"feed[0].temperature", "300"}, "unit.json: --set feed[0].temperature: has no key \"feed\""},
        {{"feeds[0].temperature", "\"hot\""}, "unit.json: feeds[0].temperature: expected a number, found a text"},
        {{"feeds[", "1"}, "unit.json: --set feeds[: is not a key path such as feeds[0].temperature or "
                          "parameters[NAME].value"},
        {{"feeds[x].flow", "1"}, "unit.json: --set feeds[x].flow: has no element named \"x\"; the names are Feed"},
        {{"name[0]", "1"}, "unit.json: --set name[0]: does not lead through a list"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(parse(goodUnit(), error, {r.change}));
        EXPECT_EQ(error, r.error);
    }
}

TEST(UnitFile, OverridesNameListElementsByTheirNames) {
    std::string error;
    const auto loaded = parse(goodUnit(), error,
                              {{"parameters[Stages].value", "7"}, {"feeds[Feed].temperature", "350"},
                               {"products[Liquid]", "\"Bottoms\""}});
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->unit.parameters[1].value.integer, 7);
    EXPECT_EQ(loaded->unit.feeds[0].temperature, 350);
    EXPECT_EQ(loaded->unit.products, (std::vector<std::string>{"Vapour", "Bottoms"}));
}

TEST(UnitFile, KeyPathsNameTheirUnitsParametersAndMoleFractions) {
    std::string error;
    const auto loaded = parse(goodUnit(), error);
    ASSERT_TRUE(loaded) << error;
    const Unit& u = loaded->unit;
    const struct {
        const char* path;
        const char* unit;
        const char* parameter;  // the parameter it names, if any
    } paths[] = {
        {"feeds[0].temperature", "K", nullptr},     {"feeds[Feed].pressure", "Pa", nullptr},
        {"feeds[Feed].flow", "mol/s", nullptr},     {"feeds[0].composition[1]", "-", nullptr},
        {"feeds[Other].temperature", "", nullptr},  {"parameters[Duty].value", "W", "Duty"},
        {"parameters[1].value", "", "Stages"},      {"parameters[Nothing].value", "", nullptr},
        {"parameters[Duty].unit", "", nullptr},     {"name", "", nullptr},
    };
    for (const auto& p : paths) {
        EXPECT_EQ(keyUnit(u, p.path), p.unit) << p.path;
        const Parameter* named = parameterAt(u, p.path);
        EXPECT_EQ(named ? named->name : "", p.parameter ? p.parameter : "") << p.path;
    }
    const struct {
        const char* path;
        std::optional<std::pair<std::size_t, std::size_t>> fraction;
        const char* refusal;
    } fractions[] = {
        {"feeds[0].composition[1]", std::pair<std::size_t, std::size_t>{0, 1}, ""},
        {"feeds[Feed].composition[108-88-3]", std::pair<std::size_t, std::size_t>{0, 1}, ""},
        {"feeds[2].composition[0]", std::nullopt, "the unit has no feed 2; its feeds: Feed"},
        {"feeds[0].composition[water]", std::nullopt,
         "the unit has no compound \"water\"; its compounds: Benzene, 108-88-3"},
    };
    for (const auto& f : fractions) {
        const auto at = moleFractionAt(u, f.path);
        ASSERT_TRUE(at) << f.path;
        if (f.fraction) {
            ASSERT_TRUE(*at) << at->error();
            EXPECT_EQ(**at, *f.fraction);
        } else {
            ASSERT_FALSE(*at);
            EXPECT_EQ(at->error(), f.refusal);
        }
    }
    EXPECT_FALSE(moleFractionAt(u, "feeds[0].composition"));
    EXPECT_FALSE(moleFractionAt(u, "feeds[0].temperature"));
}

TEST(UnitFile, OverrideTextsSplitAtTheFirstEquals) {
    const auto o = parseOverride("parameters[0].value=a=b");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->path, "parameters[0].value");
    EXPECT_EQ(o->value, "a=b");
    EXPECT_FALSE(parseOverride("novalue"));
    EXPECT_FALSE(parseOverride("=3"));
}

}  // namespace
}  // namespace vantorel::emulator
