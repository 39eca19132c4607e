// Answers outside the data behind them still stand, and the outcome warns
// once per compound and correlation: a vapour pressure above the critical
// temperature, a heat capacity beyond its fitted range, a liquid holding a
// compound above its critical point, a boiling temperature below the
// triple point. Answers inside the data warn of nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/compound_database.h"
#include "model/model_choice.h"
#include "served_unit.h"

namespace vantorel::emulator::testing {
using testing::TableWriter;

namespace {

Unit methaneAndBenzene() {
    Unit unit = smallUnit();
    unit.compounds = {"methane", "benzene"};
    unit.feeds[0] = {"gas", 300.0, kAtmosphere, 1.0, {0.5, 0.5}};
    return unit;
}

Fields atTemperature(double t, const char* property) {
    return [=](TableWriter& w) { w.float64(t).text(property); };
}

std::vector<std::string> texts(ServedUnit& served) {
    std::vector<std::string> all;
    for (const RangeWarning& w : served.operation().outcome().warnings) all.push_back(w.text);
    return all;
}

TEST(RangeWarnings, AVapourPressureAboveTheCriticalTemperatureStandsAndWarnsOnce) {
    ServedUnit served(methaneAndBenzene());
    Answer first = served.expectOk(RequestCode::GetTDependentProperty, atTemperature(298.15, "vaporPressure"));
    EXPECT_GT(first.doubles(2)[0], 4.6e6);  // extrapolated far above the critical pressure: answered all the same
    served.expectOk(RequestCode::GetTDependentProperty, atTemperature(310, "vaporPressure"));
    EXPECT_EQ(texts(served), (std::vector<std::string>{
                                 "methane: vapour pressure used at 298.15 K, above its critical temperature "
                                 "(190.56 K); the answer is extrapolated"}));
    const Outcome outcome = served.operation().outcome();
    ASSERT_EQ(outcome.warnings.size(), 1u);
    const RangeWarning& w = outcome.warnings[0];
    EXPECT_EQ(w.compound, "methane");
    EXPECT_EQ(w.correlation, "vapour pressure");
    EXPECT_DOUBLE_EQ(w.temperature, 298.15);
}

TEST(RangeWarnings, EachCorrelationOutsideItsDataWarnsForItself) {
    ServedUnit served(methaneAndBenzene());
    served.expectOk(RequestCode::GetTDependentProperty, atTemperature(1500, "idealGasHeatCapacity"));
    served.expectOk(RequestCode::GetTDependentProperty, atTemperature(1200, "idealGasEnthalpy"));  // same correlation
    served.expectOk(RequestCode::GetTDependentProperty, atTemperature(250, "heatOfVaporization"));
    const std::vector<std::string> all = texts(served);
    ASSERT_EQ(all.size(), 4u) << ::testing::PrintToString(all);
    EXPECT_EQ(all[0].rfind("methane: ideal-gas heat capacity used at 1500 K, outside its data (50 K to 1000 K)", 0), 0u)
        << all[0];
    EXPECT_EQ(all[1].rfind("benzene: ideal-gas heat capacity used at 1500 K", 0), 0u) << all[1];
    EXPECT_EQ(all[2].rfind("methane: heat of vaporisation used at 250 K, above its critical temperature", 0), 0u)
        << all[2];
    // Below benzene's triple point, its data's lower end.
    EXPECT_EQ(all[3].rfind("benzene: heat of vaporisation used at 250 K, outside its data (278.68 K to 562.05 K)", 0), 0u)
        << all[3];
}

// Benzene condenses at 300 K and 20 bar; methane dissolves in the liquid
// above its critical point. The activity models keep the ideal liquid's
// correlations and warn as it does; a cubic's liquid comes from its
// equation and uses none of them.
TEST(RangeWarnings, ALiquidWarnsOfTheCorrelationsItsModelUses) {
    const struct {
        const char* model;
        bool liquidFromCorrelations;
    } cases[] = {{"ideal", true}, {"nrtl", true}, {"wilson", true}, {"peng-robinson", false}, {"srk", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        Unit unit = methaneAndBenzene();
        std::vector<model::Compound> compounds;
        for (const std::string& name : unit.compounds) compounds.push_back(model::findCompound(name).value());
        model::ModelChoice choice;
        choice.model = c.model;
        auto chosen = model::chooseMixture(compounds, choice);
        ASSERT_TRUE(chosen) << chosen.error();
        ServedUnit served(unit, chosen->mixture);
        Answer answer = served.expectOk(RequestCode::GetEquilibrium,
                                        flashFields({0.5, 0.5}, {"temperature", 300}, {"pressure", 2e6}));
        const Equilibrium flash = readEquilibrium(answer, 2);
        ASSERT_EQ(flash.positions.size(), 2u) << "a liquid is present";
        const std::vector<std::string> all = texts(served);
        if (!c.liquidFromCorrelations) {
            EXPECT_TRUE(all.empty()) << ::testing::PrintToString(all);
            continue;
        }
        ASSERT_EQ(all.size(), 3u) << ::testing::PrintToString(all);
        for (const char* correlation : {"vapour pressure", "heat of vaporisation", "liquid density"})
            EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const std::string& t) {
                return t.rfind(std::string("methane: ") + correlation + " used at 300 K, above its critical", 0) == 0;
            })) << correlation;
    }
}

TEST(RangeWarnings, AnswersInsideTheDataAndAVapourAloneWarnOfNothing) {
    ServedUnit served(methaneAndBenzene());
    served.expectOk(RequestCode::GetEquilibrium, flashFields({0.5, 0.5}, {"temperature", 400}, {"pressure", 1e4}));
    ServedUnit plain;  // benzene and toluene
    plain.expectOk(RequestCode::GetTDependentProperty, atTemperature(350, "vaporPressure"));
    plain.expectOk(RequestCode::GetFeedEquilibrium, [](TableWriter& w) { w.int32(1); });
    plain.expectOk(RequestCode::GetPDependentProperty, atTemperature(kAtmosphere, "boilingPointTemperature"));
    EXPECT_TRUE(texts(served).empty()) << ::testing::PrintToString(texts(served));
    EXPECT_TRUE(texts(plain).empty()) << ::testing::PrintToString(texts(plain));
}

TEST(RangeWarnings, ABoilingTemperatureBelowTheTriplePointWarns) {
    ServedUnit served;
    // At 1 Pa benzene boils below its triple point (278.68 K), toluene above its own (178.18 K).
    served.expectOk(RequestCode::GetPDependentProperty, atTemperature(1.0, "boilingPointTemperature"));
    const std::vector<std::string> all = texts(served);
    ASSERT_EQ(all.size(), 1u) << ::testing::PrintToString(all);
    EXPECT_NE(all[0].find("benzene: vapour pressure used at"), std::string::npos) << all[0];
    EXPECT_NE(all[0].find("outside its data"), std::string::npos) << all[0];
}

}  // namespace
}  // namespace vantorel::emulator::testing
