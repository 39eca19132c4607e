// A script whose vantorelInit count differs from the unit's compound count
// is told so at its first request that carries a composition, whatever the
// request; a request at the right count is answered as before, and a
// misspelt name at the right count is still refused as a misspelt name.
#include <gtest/gtest.h>

#include "served_unit.h"

namespace vantorel::emulator::testing {
using testing::TableWriter;

namespace {

// Each request that carries compositions, written with count values each.
struct CompositionRequest {
    const char* name;
    RequestCode code;
    Fields (*fields)(std::size_t count, const std::string& specName);
};

std::vector<double> even(std::size_t count) { return std::vector<double>(count, 1.0 / double(count)); }

const CompositionRequest kRequests[] = {
    {"getEquilibrium", RequestCode::GetEquilibrium,
     [](std::size_t n, const std::string& spec) {
         return flashFields(even(n), {spec, kTwoPhaseTemperature}, {"pressure", kAtmosphere});
     }},
    {"getEquilibriumProperty", RequestCode::GetEquilibriumProperty,
     [](std::size_t n, const std::string& spec) -> Fields {
         return [=](TableWriter& w) {
             flashFields(even(n), {spec, kTwoPhaseTemperature}, {"pressure", kAtmosphere})(w);
             w.text("enthalpy");
         };
     }},
    {"setProduct", RequestCode::SetProduct,
     [](std::size_t n, const std::string& spec) -> Fields {
         return [=](TableWriter& w) {
             const std::vector<double> x = even(n);
             w.int32(1).float64(1.0).float64s(x.data(), x.size()).float64(kTwoPhaseTemperature).float64(kAtmosphere)
                 .text(spec).text("pressure");
         };
     }},
    {"getSinglePhaseProperty", RequestCode::GetSinglePhaseProperty,
     [](std::size_t n, const std::string& spec) -> Fields {
         return [=](TableWriter& w) {
             const std::vector<double> x = even(n);
             w.float64(kTwoPhaseTemperature).float64(kAtmosphere).float64s(x.data(), x.size())
                 .text(spec == "temperature" ? "enthalpy" : spec).text("Liquid");
         };
     }},
    {"getTwoPhaseProperty", RequestCode::GetTwoPhaseProperty,
     [](std::size_t n, const std::string& spec) -> Fields {
         return [=](TableWriter& w) {
             const std::vector<double> x = even(n);
             w.float64(kTwoPhaseTemperature).float64(kAtmosphere).float64s(x.data(), x.size())
                 .float64s(x.data(), x.size()).text(spec == "temperature" ? "kvalue" : spec).text("Vapor")
                 .text("Liquid");
         };
     }},
};

TEST(ScriptCompoundCount, AnotherCountIsToldNamingBothCounts) {
    for (const CompositionRequest& request : kRequests) {
        for (const std::size_t count : {1u, 3u, 4u, 20u}) {
            SCOPED_TRACE(std::string(request.name) + " with " + std::to_string(count) + " values");
            ServedUnit unit;  // two compounds
            const Answer answer = unit.ask(request.code, request.fields(count, "temperature"));
            ASSERT_NE(answer.status, kReplyOk);
            EXPECT_NE(answer.failure.find("the script declared " + std::to_string(count) + " compound"),
                      std::string::npos) << answer.failure;
            EXPECT_NE(answer.failure.find("the unit operation has 2 compounds: benzene, toluene"), std::string::npos)
                << answer.failure;
            EXPECT_EQ(answer.failure.find("unknown"), std::string::npos) << answer.failure;
            if (request.code == RequestCode::SetProduct) {
                EXPECT_FALSE(unit.operation().outcome().products[0].state);
            }
        }
    }
}

TEST(ScriptCompoundCount, TheRightCountIsAnsweredAndAMisspeltNameStaysMisspelt) {
    for (const CompositionRequest& request : kRequests) {
        SCOPED_TRACE(request.name);
        ServedUnit unit;
        const Answer right = unit.ask(request.code, request.fields(2, "temperature"));
        EXPECT_EQ(right.status, kReplyOk) << right.failure;
        const Answer misspelt = unit.ask(request.code, request.fields(2, "temprature"));
        ASSERT_NE(misspelt.status, kReplyOk);
        EXPECT_NE(misspelt.failure.find("\"temprature\""), std::string::npos) << misspelt.failure;
        EXPECT_EQ(misspelt.failure.find("declared"), std::string::npos) << misspelt.failure;
    }
}

TEST(ScriptCompoundCount, AFourCompoundUnitTellsATwoCompoundScript) {
    Unit four = smallUnit();
    four.compounds = {"propane", "n-butane", "isobutane", "n-pentane"};
    four.feeds[0].composition = {0.25, 0.25, 0.25, 0.25};
    ServedUnit unit(four);
    const Answer answer = unit.ask(RequestCode::GetEquilibrium,
                                   flashFields(kEquimolar, {"temperature", 300}, {"pressure", 5e5}));
    ASSERT_NE(answer.status, kReplyOk);
    EXPECT_NE(answer.failure.find("declared 2 compounds"), std::string::npos) << answer.failure;
    EXPECT_NE(answer.failure.find("has 4 compounds"), std::string::npos) << answer.failure;
}

}  // namespace
}  // namespace vantorel::emulator::testing
