// getSinglePhaseProperty and getTwoPhaseProperty: their requests, their
// argument checks (the mole fraction arrays above all), and the results the
// valueShape word of their replies gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "api_sweep.h"
#include "block_bytes.h"
#include "script_arguments.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;

// first, first + 1, ...: count values that tell each other apart.
std::vector<double> sequence(int count, double first) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(first + i);
    return values;
}


std::vector<double> float64sAt(const std::vector<std::byte>& r, std::size_t offset, std::size_t count) {
    std::vector<double> values;
    for (std::size_t i = 0; i < count; ++i) values.push_back(loadFloat64(r.data() + offset + i * kFloat64Size));
    return values;
}

void setCompounds(std::int32_t count) {
    gateway::state().compoundCount = count;
    gateway::state().phaseNames = {"vapour", "liquid"};
}

void expectDoubles(int position, int rows, int cols, const std::vector<double>& values) {
    ASSERT_EQ(scilabDoubleVarType(position), sci_matrix);
    ASSERT_EQ(scilabDoubleVarRows(position), rows);
    ASSERT_EQ(scilabDoubleVarCols(position), cols);
    const double* data = scilabDoubleVarReal(position);
    EXPECT_EQ(std::vector<double>(data, data + values.size()), values);
}

std::vector<Push> singlePhaseArguments(Push fractions = row({0.25, 0.75})) {
    return {text("enthalpy"), text("vapour"), number(350), number(101325), std::move(fractions)};
}
std::vector<Push> twoPhaseArguments(Push fractions1 = row({0.25, 0.75}), Push fractions2 = row({0.5, 0.5})) {
    return {text("kvalue"), text("vapour"), text("liquid"), number(350), number(101325), std::move(fractions1),
            std::move(fractions2)};
}

class PhaseProperties : public GatewayTest {};

// ------------------------------------------------------------------ requests

TEST_F(PhaseProperties, SinglePhaseRequestLayout) {
    for (const std::vector<double>& x : {std::vector<double>{0.25, 0.75}, {0.2, 0.3, 0.5}}) {
        const std::size_t n = x.size();
        std::vector<std::byte> sent[2];
        for (int asColumn = 0; asColumn < 2; ++asColumn) {
            nextCall();
            setCompounds(static_cast<std::int32_t>(n));
            platform.replyWith(0, Payload().i32(0).f64s({1}).bytes);
            pushArguments({text("enthalpy"), text("vapour"), number(350.5), number(-101325),
                           asColumn ? column(x) : row(x)});
            run(L"getSinglePhaseProperty");
            EXPECT_TRUE(messages().empty());
            sent[asColumn] = lastRequest();
        }
        const std::vector<std::byte>& r = sent[0];
        EXPECT_EQ(loadInt32(r.data()), 9);
        EXPECT_EQ(loadFloat64(r.data() + 4), 350.5);
        EXPECT_EQ(loadFloat64(r.data() + 12), -101325);
        EXPECT_EQ(float64sAt(r, 20, n), x);
        const std::size_t name = 20 + 8 * n;
        EXPECT_EQ(textAt(r, name), "enthalpy");
        EXPECT_EQ(textAt(r, name + 9), "vapour");
        const std::size_t end = name + 9 + 7;
        EXPECT_EQ(r[end], std::byte{0xAA});
        // A column gives the very same request as a row.
        EXPECT_EQ(std::vector<std::byte>(sent[1].begin(), sent[1].begin() + end),
                  std::vector<std::byte>(r.begin(), r.begin() + end));
    }
}

TEST_F(PhaseProperties, TwoPhaseRequestLayout) {
    // With two compounds: fractions 2 at 36, the property name at 52.
    for (const std::size_t n : {2u, 3u}) {
        nextCall();
        setCompounds(static_cast<std::int32_t>(n));
        platform.replyWith(0, Payload().i32(0).f64s({1}).bytes);
        const std::vector<double> x1 = sequence(static_cast<int>(n), 0.125), x2 = sequence(static_cast<int>(n), -4);
        pushArguments({text("surfaceTension"), text("vapour"), text("liquid"), number(-1.5), number(2e5), row(x1),
                       column(x2)});
        run(L"getTwoPhaseProperty");
        EXPECT_TRUE(messages().empty());
        const std::vector<std::byte>& r = lastRequest();
        EXPECT_EQ(loadInt32(r.data()), 10);
        EXPECT_EQ(loadFloat64(r.data() + 4), -1.5);
        EXPECT_EQ(loadFloat64(r.data() + 12), 2e5);
        EXPECT_EQ(float64sAt(r, 20, n), x1);
        EXPECT_EQ(float64sAt(r, 20 + 8 * n, n), x2);
        const std::size_t name = 20 + 16 * n;
        EXPECT_EQ(textAt(r, name), "surfaceTension");
        EXPECT_EQ(textAt(r, name + 15), "vapour");
        EXPECT_EQ(textAt(r, name + 22), "liquid");
        EXPECT_EQ(r[name + 29], std::byte{0xAA});
    }
}

TEST_F(PhaseProperties, EmptyTextsAreLoneNuls) {
    setCompounds(1);
    platform.replyWith(0, Payload().i32(0).f64s({1}).bytes);
    pushArguments({text(""), text(""), number(1), number(2), row({1})});
    run(L"getSinglePhaseProperty");
    const std::vector<std::byte> single = lastRequest();
    EXPECT_EQ(single[28], std::byte{0});
    EXPECT_EQ(single[29], std::byte{0});
    EXPECT_EQ(single[30], std::byte{0xAA});

    nextCall();
    pushArguments({text(""), text(""), text(""), number(1), number(2), row({1}), row({1})});
    run(L"getTwoPhaseProperty");
    const std::vector<std::byte>& two = lastRequest();
    EXPECT_EQ(two[36], std::byte{0});
    EXPECT_EQ(two[37], std::byte{0});
    EXPECT_EQ(two[38], std::byte{0});
    EXPECT_EQ(two[39], std::byte{0xAA});
}

// ------------------------------------------------------------ single phase

struct ShapeCase {
    const char* name;
    std::int32_t compounds;
    std::int32_t valueShape;
    int results;  // two-phase only
    int rows, cols;
};

class SinglePhaseShape : public GatewayTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(SinglePhaseShape, GivesTheValuesInTheirShape) {
    const ShapeCase& c = GetParam();
    setCompounds(c.compounds);
    // Values in reply order: column-major, value i + j*n at row i, column j.
    const std::vector<double> values = sequence(c.rows * c.cols, 10);
    platform.replyWith(0, Payload().i32(c.valueShape).f64s(values).f64s({-1}).bytes);
    std::vector<double> x(static_cast<std::size_t>(c.compounds), 1.0 / c.compounds);
    pushArguments(singlePhaseArguments(row(x)));
    run(L"getSinglePhaseProperty");
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(scilabDoubleAssigned(1), 6);
    EXPECT_EQ(scilabDoubleAssignedCount(), 1);
    expectDoubles(6, c.rows, c.cols, values);
}

INSTANTIATE_TEST_SUITE_P(Cases, SinglePhaseShape,
                         ::testing::Values(ShapeCase{"Scalar", 3, 0, 1, 1, 1}, ShapeCase{"Row", 3, 1, 1, 1, 3},
                                           ShapeCase{"NegativeIsARow", 3, -1, 1, 1, 3},
                                           ShapeCase{"Matrix", 3, 2, 1, 3, 3},
                                           ShapeCase{"SevenIsAMatrix", 3, 7, 1, 3, 3},
                                           ShapeCase{"OneCompoundMatrix", 1, 2, 1, 1, 1},
                                           ShapeCase{"OneCompoundRow", 1, 1, 1, 1, 1}),
                         caseName<ShapeCase>);

// --------------------------------------------------------------- two phases

class TwoPhaseShape : public GatewayTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(TwoPhaseShape, GivesOneOrTwoResultsInTheirShape) {
    const ShapeCase& c = GetParam();
    setCompounds(c.compounds);
    const int each = c.rows * c.cols;
    // The second result's values follow the first's directly.
    const std::vector<double> first = sequence(each, 10), second = sequence(each, 100);
    platform.replyWith(0, Payload().i32(c.valueShape).f64s(first).f64s(second).bytes);
    scilabDoubleSetOutputCount(c.results);
    pushArguments(twoPhaseArguments(row(sequence(c.compounds, 0)), row(sequence(c.compounds, 0))));
    run(L"getTwoPhaseProperty");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(scilabDoubleAssignedCount(), c.results);
    ASSERT_EQ(scilabDoubleAssigned(1), 8);
    expectDoubles(8, c.rows, c.cols, first);
    if (c.results == 2) {
        ASSERT_EQ(scilabDoubleAssigned(2), 9);
        expectDoubles(9, c.rows, c.cols, second);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoPhaseShape,
                         ::testing::Values(ShapeCase{"Scalar", 3, 0, 1, 1, 1}, ShapeCase{"Row", 3, 1, 1, 1, 3},
                                           ShapeCase{"Matrix", 3, 2, 1, 3, 3}, ShapeCase{"TwoRows", 3, 3, 2, 1, 3},
                                           ShapeCase{"TwoMatrices", 3, 4, 2, 3, 3},
                                           ShapeCase{"OneCompoundTwoMatrices", 1, 4, 2, 1, 1}),
                         caseName<ShapeCase>);

TEST_F(PhaseProperties, TwoMatricesOfTwoCompoundsStandAt8And40) {
    setCompounds(2);
    platform.host = [](std::vector<std::byte>& b) {
        storeInt32(b.data(), 0);
        storeInt32(b.data() + 4, 4);
        for (int i = 0; i < 4; ++i) {
            storeFloat64(b.data() + 8 + 8 * i, 1 + i);
            storeFloat64(b.data() + 40 + 8 * i, 5 + i);
        }
    };
    scilabDoubleSetOutputCount(2);
    pushArguments(twoPhaseArguments());
    run(L"getTwoPhaseProperty");
    EXPECT_TRUE(messages().empty());
    expectDoubles(8, 2, 2, {1, 2, 3, 4});
    expectDoubles(9, 2, 2, {5, 6, 7, 8});
}

TEST_F(PhaseProperties, TwoPhaseShapeWithoutMeaningIsAnInternalError) {
    for (const std::int32_t valueShape : {5, -1, 100}) {
        for (const int outputs : {1, 2}) {
            nextCall();
            setCompounds(2);
            platform.replyWith(0, Payload().i32(valueShape).f64s(sequence(8, 1)).bytes);
            scilabDoubleSetOutputCount(outputs);
            pushArguments(twoPhaseArguments());
            run(L"getTwoPhaseProperty");
            EXPECT_EQ(messages(), (std::vector<Message>{error999("getTwoPhaseProperty: internal error\n")}))
                << valueShape;
            EXPECT_EQ(scilabDoubleAssignedCount(), 0);
        }
    }
    EXPECT_EQ(requestsSent(), 6);
}

struct OutputCountCase {
    const char* name;
    std::int32_t valueShape;
    int outputCount;  // 0: a statement call
    bool accepted;
};

class TwoPhaseOutputCount : public GatewayTest, public ::testing::WithParamInterface<OutputCountCase> {};

// The reply decides how many outputs the script must ask for; the request
// has gone by then.
TEST_P(TwoPhaseOutputCount, IsCheckedAfterTheReply) {
    const OutputCountCase& c = GetParam();
    setCompounds(2);
    platform.replyWith(0, Payload().i32(c.valueShape).f64s(sequence(8, 1)).bytes);
    scilabDoubleSetOutputCount(c.outputCount);
    pushArguments(twoPhaseArguments());
    run(L"getTwoPhaseProperty");
    EXPECT_EQ(requestsSent(), 1);
    if (c.accepted) {
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(scilabDoubleAssignedCount(), c.outputCount < 1 ? 1 : c.outputCount);
    } else {
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].kind, SCILAB_DOUBLE_API_CHECK);
        EXPECT_EQ(scilabDoubleAssignedCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoPhaseOutputCount,
                         ::testing::Values(OutputCountCase{"TwoRowsOneOutput", 3, 1, false},
                                           OutputCountCase{"TwoRowsStatement", 3, 0, false},
                                           OutputCountCase{"TwoRowsThreeOutputs", 3, 3, false},
                                           OutputCountCase{"TwoMatricesOneOutput", 4, 1, false},
                                           OutputCountCase{"ScalarTwoOutputs", 0, 2, false},
                                           OutputCountCase{"MatrixTwoOutputs", 2, 2, false},
                                           OutputCountCase{"TwoRowsTwoOutputs", 3, 2, true},
                                           OutputCountCase{"TwoMatricesTwoOutputs", 4, 2, true},
                                           OutputCountCase{"ScalarStatement", 0, 0, true},
                                           OutputCountCase{"RowOneOutput", 1, 1, true}),
                         caseName<OutputCountCase>);

TEST_F(PhaseProperties, ApiErrorOnOneResultDoesNotStopTheOther) {
    const struct {
        int failing;  // the allocation that fails
        int assigned;
        int position;
        std::vector<double> values;
    } cases[] = {{1, 2, 9, {3, 4}}, {2, 1, 8, {1, 2}}};
    for (const auto& c : cases) {
        nextCall();
        setCompounds(2);
        platform.replyWith(0, Payload().i32(3).f64s({1, 2, 3, 4}).bytes);
        scilabDoubleSetOutputCount(2);
        scilabDoubleFailCall("allocMatrixOfDouble", c.failing);
        pushArguments(twoPhaseArguments());
        run(L"getTwoPhaseProperty");
        EXPECT_EQ(messages(), (std::vector<Message>{{SCILAB_DOUBLE_PRINT_ERROR, 999,
                                                     "allocMatrixOfDouble: injected failure"}}));
        EXPECT_EQ(scilabDoubleAssignedCount(), 1);
        EXPECT_EQ(scilabDoubleAssigned(c.assigned), c.position);
        expectDoubles(c.position, 1, 2, c.values);
    }
}

// ---------------------------------------------------------------- API sweep

// Two-result replies are left out: an API error on one of their results
// leaves the other assigned (ApiErrorOnOneResultDoesNotStopTheOther).
INSTANTIATE_TEST_SUITE_P(PhaseProperties, ApiSweep,
                         ::testing::Values(SweepCase{"getSinglePhaseProperty", L"getSinglePhaseProperty",
                                                     [] {
                                                         setCompounds(2);
                                                         pushArguments(singlePhaseArguments());
                                                     },
                                                     Payload().i32(2).f64s({1, 2, 3, 4}).bytes},
                                           SweepCase{"getTwoPhaseProperty", L"getTwoPhaseProperty",
                                                     [] {
                                                         setCompounds(2);
                                                         pushArguments(twoPhaseArguments());
                                                     },
                                                     Payload().i32(2).f64s({1, 2, 3, 4}).bytes}),
                         sweepCaseName);

}  // namespace
}  // namespace vantorel::testing
