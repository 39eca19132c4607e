// The summary's stream table and its numbers: feeds and products side by
// side with their flows, the balance of mass and enthalpy, a product the
// script never set, and numbers of any size in their columns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "emulator/number_text.h"
#include "emulator/results_json.h"
#include "model/flash.h"
#include "served_unit.h"

namespace vantorel::emulator::testing {
using testing::TableWriter;

namespace {

TEST(NumberText, EveryDoubleFitsItsColumn) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {368.15, "368.15"},
        {101325, "101325"},
        {0.5, "0.5"},
        {1e308, "1e+308"},
        {-std::numeric_limits<double>::max(), "-1.79769e+308"},
        {-std::numeric_limits<double>::denorm_min(), "-4.94066e-324"},
        {std::numeric_limits<double>::quiet_NaN(), "n/a"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.value), c.text);
        EXPECT_LE(numberText(c.value).size(), kNumberTextWidth);
    }
}

// The small unit's feed split at its own state into the two products, as the flash drum does.
RunResult flashedRun(ServedUnit& served, bool setBoth = true) {
    const Unit unit = smallUnit();
    const model::Mixture mixture = mixtureOf(unit.compounds);
    const auto flash = model::flashTP(mixture, unit.feeds[0].temperature, unit.feeds[0].pressure, kEquimolar);
    EXPECT_TRUE(flash);
    const double feedFlow = unit.feeds[0].flow;
    const std::pair<double, const model::FlashPhase*> phases[] = {{flash->vapourFraction, &*flash->vapour},
                                                                  {1 - flash->vapourFraction, &*flash->liquid}};
    for (std::int32_t i = 0; i < (setBoth ? 2 : 1); ++i) {
        const auto& [amount, phase] = phases[i];
        const Answer answer = served.ask(RequestCode::SetProduct, [&](TableWriter& w) {
            w.int32(i + 1).float64(amount * feedFlow).float64s(phase->composition.data(), phase->composition.size())
                .float64(flash->temperature).float64(flash->pressure).text("temperature").text("pressure");
        });
        EXPECT_TRUE(answer.ok()) << answer.failure;
    }
    RunResult result;
    result.end.completed = true;
    result.outcome = served.operation().outcome();
    result.streams = streamTable(unit, mixture, result.outcome.products);
    return result;
}

TEST(StreamTable, FeedsAndProductsSideBySideWithABalanceThatCloses) {
    ServedUnit served;
    const RunResult run = flashedRun(served);
    const StreamTable& table = run.streams;
    ASSERT_EQ(table.streams.size(), 3u);
    EXPECT_TRUE(table.streams[0].feed);
    EXPECT_EQ(table.streams[1].name, "overhead vapour");
    const StreamFigures& feed = *table.streams[0].figures;
    // 10 mol/s of benzene (78.114 g/mol) and toluene (92.141 g/mol), half and half.
    EXPECT_NEAR(feed.massFlow, 10 * (0.5 * 0.078114 + 0.5 * 0.092141), 1e-9);
    EXPECT_GT(feed.vaporFraction, 0);
    EXPECT_LT(feed.vaporFraction, 1);
    const Balance& b = table.balance;
    EXPECT_TRUE(b.allProductsSet);
    EXPECT_NEAR(b.massOut, b.massIn, 1e-9 * b.massIn);
    EXPECT_NEAR(b.enthalpyOut, b.enthalpyIn, 1e-6 * std::abs(b.enthalpyIn));
    EXPECT_NEAR(table.streams[1].figures->enthalpyFlow,
                table.streams[1].figures->molarFlow * run.outcome.products[0].state->enthalpy, 1e-9);

    const std::string text = summaryText(smallUnit(), run);
    for (const char* row : {"temperature K", "pressure Pa", "vapour fraction", "molar flow mol/s", "mass flow kg/s",
                            "enthalpy flow W", "x benzene", "x toluene", "Balance: mass in "})
        EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
    EXPECT_NE(text.find("reflux drum feed  overhead vapour  bottoms liquid"), std::string::npos) << text;

    const auto json = nlohmann::json::parse(resultsJson(smallUnit(), run));
    EXPECT_EQ(json["streams"]["units"]["massFlow"], "kg/s");
    EXPECT_EQ(json["streams"]["feeds"].size(), 1u);
    EXPECT_DOUBLE_EQ(json["streams"]["balance"]["massIn"].get<double>(), b.massIn);
    EXPECT_DOUBLE_EQ(json["streams"]["products"][1]["massFlow"].get<double>(), table.streams[2].figures->massFlow);
}

TEST(StreamTable, AProductNotSetCountsAsNothingAndSaysSo) {
    ServedUnit served;
    const RunResult run = flashedRun(served, false);
    EXPECT_FALSE(run.streams.balance.allProductsSet);
    EXPECT_FALSE(run.streams.streams[2].figures);
    const std::string text = summaryText(smallUnit(), run);
    EXPECT_NE(text.find("not set"), std::string::npos) << text;
    EXPECT_NE(text.find("(products not set count as nothing)"), std::string::npos) << text;
    EXPECT_FALSE(nlohmann::json::parse(resultsJson(smallUnit(), run))["streams"]["products"][1]["set"].get<bool>());
}

TEST(StreamTable, PairsEstimatedOrTakenAsIdealAreWarningsOfTheResults) {
    ServedUnit served;
    const RunResult run = flashedRun(served, true);
    Unit unit = smallUnit();
    unit.thermoModel = "nrtl";
    unit.thermoNotes = {"binary parameters estimated from UNIFAC for benzene - toluene"};
    EXPECT_NE(summaryText(unit, run).find("Thermodynamics: nrtl\n  " + unit.thermoNotes[0]), std::string::npos);
    const auto warnings = nlohmann::json::parse(resultsJson(unit, run))["warnings"];
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0]["text"], unit.thermoNotes[0]);
    EXPECT_TRUE(warnings[0]["compound"].is_null());
}

TEST(StreamTable, AStreamWithNoFlowCarriesNoMassAndNoEnthalpyNotMinusZero) {
    Unit unit = smallUnit();
    RunResult run;
    run.outcome.products = {{"none", ProductState{0.0, {0.5, 0.5}, 300, 101325, 0, -25312.5}}, {"cold", {}}};
    run.streams = streamTable(unit, mixtureOf(unit.compounds), run.outcome.products);
    const StreamFigures& none = *run.streams.streams[1].figures;
    EXPECT_FALSE(std::signbit(none.enthalpyFlow));
    EXPECT_FALSE(std::signbit(none.massFlow));
    EXPECT_EQ(summaryText(unit, run).find("-0 "), std::string::npos) << summaryText(unit, run);
    EXPECT_EQ(resultsJson(unit, run).find("-0.0"), std::string::npos);
}

TEST(StreamTable, HugeNumbersKeepTheirUnitsAndColumns) {
    Unit unit = smallUnit();
    RunResult run;
    run.outcome.products = {{"hot", ProductState{1e300, {0.5, 0.5}, 1e308, 1e307, 0.5, -1.5e308}}, {"cold", {}}};
    unit.parameters[0].value.real = 1e308;
    run.outcome.parameters = unit.parameters;
    run.streams = streamTable(unit, mixtureOf(unit.compounds), run.outcome.products);
    const std::string text = summaryText(unit, run);
    EXPECT_NE(text.find("heatDuty = 1e+308 W"), std::string::npos) << text;
    std::istringstream lines(text);
    std::string temperatureRow;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LT(line.size(), 120u) << line;
        if (line.find("temperature K") != std::string::npos) temperatureRow = line;
    }
    EXPECT_NE(temperatureRow.find("1e+308"), std::string::npos) << text;
    EXPECT_NE(text.find("enthalpy flow W"), std::string::npos);
    EXPECT_NE(text.find("-inf"), std::string::npos) << text;  // 1e300 mol/s times -1.5e308 J/mol
}

}  // namespace
}  // namespace vantorel::emulator::testing
