// Finding compounds, and reading the data file that holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/compound_database.h"
#include "model/mixture.h"

namespace vantorel::model {
namespace {

TEST(CompoundData, BuiltInDataLoads) {
    const auto& database = builtInCompounds();
    ASSERT_TRUE(database) << database.error();
    EXPECT_GE(database->compounds().size(), 20u);
}

TEST(CompoundLookup, FindsByNameInAnyCaseByAliasAndByCasNumber) {
    struct Case {
        std::string query;
        std::string cas;
    };
    const Case cases[] = {
        {"benzene", "71-43-2"},      {"BENZENE", "71-43-2"},         {"Benzene", "71-43-2"},
        {"  toluene\t", "108-88-3"}, {"Carbon Dioxide", "124-38-9"}, {"n-Butane", "106-97-8"},
        {"BUTANE", "106-97-8"},      {"7732-18-5", "7732-18-5"},     {" 630-08-0 ", "630-08-0"},
    };
    for (const Case& c : cases) {
        const Result<Compound> found = findCompound(c.query);
        ASSERT_TRUE(found) << "'" << c.query << "': " << found.error();
        EXPECT_EQ(found->cas, c.cas) << "'" << c.query << "'";
    }
}

TEST(CompoundLookup, UnknownCompoundFailsWithText) {
    for (const std::string query : {"unobtainium", "50-00-0", "benzene toluene"}) {
        const Result<Compound> found = findCompound(query);
        ASSERT_FALSE(found) << query;
        EXPECT_NE(found.error().find(query), std::string::npos) << found.error();
    }
    const Result<Compound> empty = findCompound("  ");
    ASSERT_FALSE(empty);
    EXPECT_FALSE(empty.error().empty());
}

TEST(CompoundLookup, MixtureRefusesUnknownAndRepeatedCompounds) {
    const std::vector<std::string> unknown{"benzene", "unobtainium"};
    const auto withUnknown = Mixture::fromBuiltIn(unknown);
    ASSERT_FALSE(withUnknown);
    EXPECT_NE(withUnknown.error().find("unobtainium"), std::string::npos) << withUnknown.error();

    const std::vector<std::string> repeated{"benzene", "toluene", "71-43-2"};
    const auto withRepeat = Mixture::fromBuiltIn(repeated);
    ASSERT_FALSE(withRepeat);
    EXPECT_NE(withRepeat.error().find("twice"), std::string::npos) << withRepeat.error();
}

// One complete compound in the data file's layout, to be spoiled one way at
// a time.
const std::string kBenzene = R"({
    "name": "benzene", "aliases": ["benzol"], "cas": "71-43-2", "formula": "C6H6",
    "constants": {"molecularWeight": 0.078114, "criticalTemperature": 562.05,
                  "criticalPressure": 4895000, "acentricFactor": 0.21,
                  "normalBoilingPoint": 353.24, "source": "book"},
    "vapourPressure": {"C1": 83.107, "C2": -6486.2, "C3": -9.2194, "C4": 6.9844e-06, "C5": 2,
                       "Tmin": 278.68, "Tmax": 562.05, "source": "book"},
    "idealGasHeatCapacity": {"a": [3.551, -0.006184, 0.00014365, -1.9807e-07, 8.234e-11],
                             "Tmin": 50, "Tmax": 1000, "source": "book"},
    "heatOfVaporisation": {"Tc": 562.05, "C1": 45346, "C2": 0.39053, "C3": 0, "C4": 0,
                           "Tmin": 278.68, "Tmax": 562.05, "source": "book"},
    "liquidDensity": {"equation": "DIPPR105", "C": [1025.9, 0.26666, 562.05, 0.28394],
                      "Tmin": 278.68, "Tmax": 562.05, "source": "book"}
  })";

std::string dataWith(const std::string& compounds) {
    return R"({"sources": {"book": "A handbook, 1st ed., Table 1"}, "compounds": [)" + compounds +
           "]}";
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(CompoundData, ReadsSoundDataAndRefusesFlawedData) {
    const std::string soundText = dataWith(kBenzene);
    const auto sound = CompoundDatabase::fromJson(soundText);
    ASSERT_TRUE(sound) << sound.error();
    ASSERT_EQ(sound->compounds().size(), 1u);
    EXPECT_TRUE(sound->find("Benzol"));

    struct Flaw {
        std::string text;
        std::string expectedInError;
    };
    const Flaw flaws[] = {
        {"{\"sources\": {}, \"compounds\": [", "not valid JSON"},
        {replaced(soundText, "\"C1\": 83.107, ", ""), "vapourPressure.C1"},
        {replaced(soundText, "\"C1\": 83.107", "\"C1\": \"83.107\""), "vapourPressure.C1"},
        {replaced(soundText, "\"Tmax\": 1000, \"source\": \"book\"",
                  "\"Tmax\": 1000, \"source\": \"leaflet\""),
         "unknown source 'leaflet'"},
        {replaced(soundText, "\"71-43-2\"", "\"71-43-3\""), "not a valid CAS"},
        {replaced(soundText, "\"normalBoilingPoint\": 353.24",
                  "\"normalBoilingPoint\": {\"value\": null}"),
         "needs a source or a note"},
        {replaced(soundText, "\"Tmin\": 50", "\"Tmin\": 2000"), "Tmin: must be below Tmax"},
        {replaced(soundText, "DIPPR105", "DIPPR999"), "equation: must be"},
        {replaced(soundText, "\"molecularWeight\": 0.078114", "\"molecularWeight\": -1"),
         "molecularWeight: must be positive"},
        {dataWith(kBenzene + ", " + replaced(kBenzene, "\"benzene\"", "\"Benzol\"")),
         "already names another compound"},
    };
    for (const Flaw& flaw : flaws) {
        const auto result = CompoundDatabase::fromJson(flaw.text);
        ASSERT_FALSE(result) << "accepted: " << flaw.text;
        EXPECT_NE(result.error().find(flaw.expectedInError), std::string::npos) << result.error();
    }
}

}  // namespace
}  // namespace vantorel::model
