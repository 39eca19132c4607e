// The results JSON read back as it was written: how the run ended, every
// product's figures from the table of figures (a NaN as null), and every
// parameter of each kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "emulator/figure_table.h"
#include "emulator/results_json.h"
#include "served_unit.h"

namespace vantorel::emulator {
namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

Unit unitWithParameters() {
    Unit unit = testing::smallUnit();
    unit.parameters.clear();
    for (const auto& [name, kind] : {std::pair{"duty", ParameterKind::real}, std::pair{"stages", ParameterKind::integer},
                                     std::pair{"adiabatic", ParameterKind::boolean}, std::pair{"tag", ParameterKind::text}}) {
        Parameter p;
        p.name = name;
        p.value.kind = kind;
        unit.parameters.push_back(p);
    }
    return unit;
}

TEST(ResultsJson, ReadsBackWhatItWrote) {
    const Unit unit = unitWithParameters();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const bool completed : {true, false}) {
        SCOPED_TRACE(completed);
        RunResult run;
        run.end = {completed, completed ? "" : "error 999 at line 4 of main.sce"};
        run.outcome.products = {{"overhead vapour", ProductState{0.1 + 0.2, {1.0 / 3, 2.0 / 3}, nan, 101325, 1, -1e-300}},
                                {"bottoms liquid", std::nullopt}};
        run.outcome.parameters = unit.parameters;
        run.outcome.parameters[0].value.real = -2.5e-7;
        run.outcome.parameters[1].value.integer = -12;
        run.outcome.parameters[2].value.boolean = true;
        run.outcome.parameters[3].value.text = "T-101 \"top\"";

        const Result<RunResult> read = readResultsJson(resultsJson(unit, run), unit);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read->end.completed, completed);
        EXPECT_EQ(read->end.error, run.end.error);
        ASSERT_EQ(read->outcome.products.size(), 2u);
        EXPECT_EQ(read->outcome.products[0].name, "overhead vapour");
        ASSERT_TRUE(read->outcome.products[0].state);
        const ProductState &wrote = *run.outcome.products[0].state, &got = *read->outcome.products[0].state;
        for (const ProductFigure& f : kProductFigures)
            EXPECT_TRUE(sameBits(got.*f.value, wrote.*f.value)) << f.key << ": " << got.*f.value;
        EXPECT_EQ(got.composition, wrote.composition);
        EXPECT_FALSE(read->outcome.products[1].state);
        ASSERT_EQ(read->outcome.parameters.size(), 4u);
        EXPECT_EQ(read->outcome.parameters[0].value.real, -2.5e-7);
        EXPECT_EQ(read->outcome.parameters[1].value.integer, -12);
        EXPECT_TRUE(read->outcome.parameters[2].value.boolean);
        EXPECT_EQ(read->outcome.parameters[3].value.text, "T-101 \"top\"");
    }
}

TEST(ResultsJson, AFileOfAnotherShapeIsRefusedWithWhy) {
    const Unit unit = unitWithParameters();
    for (const char* text : {"", "{}", R"({"completed": true, "products": [{"name": "x", "set": true}]})",
                             R"({"completed": true, "products": [], "parameters": {}})"}) {
        const Result<RunResult> read = readResultsJson(text, unit);
        ASSERT_FALSE(read) << text;
        EXPECT_EQ(read.error().rfind("not the results of a run of this unit: ", 0), 0u) << read.error();
    }
}

}  // namespace
}  // namespace vantorel::emulator
