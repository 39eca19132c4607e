// The comparison of a run's results with expected results: tolerances, the
// keys under a key's own tolerance, and what counts as a difference.
#include "host/check/expected_results.h"

#include <gtest/gtest.h>

#include "tests/common/temp_dir.h"

namespace vantorel::host {
namespace {

Json results() {
    return Json::parse(R"({"completed": true, "error": null,
        "products": {"Vapour": {"flow": 0.42, "enthalpy": 0.0, "composition": {"benzene": 0.6}}},
        "parameters": {"Duty": 1000.0, "Stages": 4, "Ok": true},
        "log": ["one", "two"], "report": null})");
}

// The keys that differ when `change` is made to the results that are got.
std::vector<std::string> differingKeys(const std::string& tolerances, void (*change)(Json&)) {
    ExpectedResults expected;
    expected.results = results();
    const Json table = Json::parse(tolerances);
    for (auto& [key, entry] : table.items()) {
        Tolerance t = expected.tolerance;
        if (entry.contains("relative")) t.relative = entry["relative"];
        if (entry.contains("absolute")) t.absolute = entry["absolute"];
        t.ignore = entry.value("ignore", false);
        expected.keyTolerances.emplace_back(key, t);
    }
    Json got = results();
    change(got);
    std::vector<std::string> keys;
    for (const Difference& d : compareResults(expected, got)) keys.push_back(d.key);
    return keys;
}

using Keys = std::vector<std::string>;

TEST(CompareResults, NumbersWithinTheirToleranceTextsExactly) {
    struct Case {
        const char* what;
        const char* tolerances;
        void (*change)(Json&);
        Keys differing;
    } cases[] = {
        {"unchanged", "{}", [](Json&) {}, {}},
        {"inside the relative default", "{}", [](Json& g) { g["parameters"]["Duty"] = 1000.0009; }, {}},
        {"outside it", "{}", [](Json& g) { g["parameters"]["Duty"] = 1000.002; }, {"parameters.Duty"}},
        {"near zero the absolute one", "{}", [](Json& g) { g["products"]["Vapour"]["enthalpy"] = 5e-10; }, {}},
        {"beyond it", "{}", [](Json& g) { g["products"]["Vapour"]["enthalpy"] = 2e-9; }, {"products.Vapour.enthalpy"}},
        {"a key's own", R"({"parameters.Duty": {"absolute": 1}})", [](Json& g) { g["parameters"]["Duty"] = 1000.9; }, {}},
        {"covers the keys under it", R"({"products.Vapour": {"relative": 0.1}})",
         [](Json& g) { g["products"]["Vapour"]["flow"] = 0.44; g["products"]["Vapour"]["composition"]["benzene"] = 0.62; }, {}},
        {"not a key that only begins alike", R"({"products.Vap": {"relative": 0.1}})",
         [](Json& g) { g["products"]["Vapour"]["flow"] = 0.44; }, {"products.Vapour.flow"}},
        {"the longest key wins", R"({"products": {"relative": 0.1}, "products.Vapour.flow": {"relative": 0}})",
         [](Json& g) { g["products"]["Vapour"]["flow"] = 0.44; g["products"]["Vapour"]["composition"]["benzene"] = 0.62; },
         {"products.Vapour.flow"}},
        {"ignored keys both ways", R"({"log": {"ignore": true}})",
         [](Json& g) { g["log"] = {"other", "two", "three"}; }, {}},
        {"an integer by tolerance too", "{}", [](Json& g) { g["parameters"]["Stages"] = 5; }, {"parameters.Stages"}},
        {"texts exactly", "{}", [](Json& g) { g["log"][1] = "two "; }, {"log[1]"}},
        {"a line more", "{}", [](Json& g) { g["log"].push_back("three"); }, {"log[2]"}},
        {"a line less", "{}", [](Json& g) { g["log"].erase(1); }, {"log[1]"}},
        {"a boolean", "{}", [](Json& g) { g["parameters"]["Ok"] = false; }, {"parameters.Ok"}},
        {"a number now null", "{}", [](Json& g) { g["parameters"]["Duty"] = nullptr; }, {"parameters.Duty"}},
        {"a report now written", "{}", [](Json& g) { g["report"] = {{"title", "t"}, {"lines", {"a"}}}; },
         {"report", "report.title", "report.lines[0]"}},
        {"a parameter more", "{}", [](Json& g) { g["parameters"]["New"] = 1.0; }, {"parameters.New"}},
    };
    for (const Case& c : cases) EXPECT_EQ(differingKeys(c.tolerances, c.change), c.differing) << c.what;
}

TEST(CompareResults, TheTableGivesBothValuesAndTheDifference) {
    ExpectedResults expected;
    expected.results = results();
    Json got = results();
    got["parameters"]["Duty"] = 1010.0;
    got["log"][0] = "uno";
    const std::vector<Difference> differences = compareResults(expected, got);
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(differences[0].expected, "1000");
    EXPECT_EQ(differences[0].got, "1010");
    EXPECT_EQ(differences[0].difference, "+10 (0.01 relative)");
    EXPECT_EQ(differences[1].expected, "\"one\"");
    const std::string table = differenceTable(differences);
    EXPECT_EQ(table.substr(0, table.find('\n')), "  key              expected  got    difference");
    EXPECT_NE(table.find("  parameters.Duty  1000      1010   +10 (0.01 relative)\n"), std::string::npos) << table;
}

TEST(ExpectedResultsFile, SavedAsWrittenReadBackWithItsPathsAndTolerances) {
    testing::TempDir dir;
    const std::filesystem::path file = dir.file("cases/a.expected.json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << expectedResultsText(results(), file, dir.file("units/unit.json"), dir.file("cases/a.sce"),
                                               {"feeds[0].flow=2"});
    const Result<ExpectedResults> read = readExpectedResults(file);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->unit, "../units/unit.json");
    EXPECT_EQ(read->script, "a.sce");
    EXPECT_EQ(read->sets, std::vector<std::string>{"feeds[0].flow=2"});
    EXPECT_EQ(read->tolerance.relative, Tolerance{}.relative);
    EXPECT_EQ(read->results, results());
    EXPECT_TRUE(compareResults(*read, results()).empty());
}

TEST(ExpectedResultsFile, AFileThatCannotBeRightIsRefused) {
    testing::TempDir dir;
    const std::pair<const char*, const char*> cases[] = {
        {"[1]", "expected an object with results"},
        {"{\"results\": 1}", "expected an object with results"},
        {"{\"results\": {}, \"tolerance\": {\"absolute\": \"small\"}}", "tolerance.absolute: expected a number"},
        {"{\"results\": {\"log\": [\"a\"]}, \"tolerances\": {\"lo\": {}}}", "tolerances: lo is no key of the results"},
        {"{\"results\": {}, \"tolerance\": {\"ignore\": 1}}", "tolerance.ignore: expected true or false"},
        {"{\"results\": {}, \"set\": [3]}", "set: expected a list of KEY=VALUE texts"},
        {"{\"results\": {}, \"unit\": 3}", "unit: expected a path"},
        {"{\"results\": {}", "not JSON"},
    };
    for (const auto& [text, message] : cases) {
        const Result<ExpectedResults> read = readExpectedResults(dir.write("e.json", text));
        ASSERT_FALSE(read) << text;
        EXPECT_NE(read.error().find(message), std::string::npos) << read.error();
    }
    EXPECT_FALSE(readExpectedResults(dir.file("none.json")));
}

}  // namespace
}  // namespace vantorel::host
