// getFeedProp and getFeedEquilibrium: the requests they put in the block,
// getFeedProp's result shapes, and the arguments both refuse. The
// equilibrium reply itself is decoded in equilibrium_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "api_sweep.h"
#include "block_bytes.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// getFeedProp's reply: valueShape, then the values.
std::vector<std::byte> feedPropReply(std::int32_t valueShape, const std::vector<double>& values) {
    return Payload().i32(valueShape).f64s(values).bytes;
}

class Feeds : public GatewayTest {};

// --------------------------------------------------------------- getFeedProp

struct FeedPropRequestCase {
    const char* name;
    std::function<void()> pushFeedIndex;
    std::int32_t feedIndex;
    std::string propertyName;
};

class FeedPropRequest : public Feeds, public ::testing::WithParamInterface<FeedPropRequestCase> {};

TEST_P(FeedPropRequest, FeedIndexAtOffset4AndTheNameBehindIt) {
    const FeedPropRequestCase& c = GetParam();
    platform.replyWith(0, feedPropReply(0, {1}));
    c.pushFeedIndex();
    sd::pushString(c.propertyName);
    run(L"getFeedProp");
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(platform.requests.size(), 1u);
    const std::vector<std::byte>& r = platform.requests[0];
    EXPECT_EQ(loadInt32(r.data()), 1);
    EXPECT_EQ(loadInt32(r.data() + 4), c.feedIndex);
    const std::size_t nul = 8 + c.propertyName.size();
    EXPECT_EQ(std::memcmp(r.data() + 8, c.propertyName.data(), c.propertyName.size()), 0);
    EXPECT_EQ(r[nul], std::byte{0});
    EXPECT_EQ(r[nul + 1], std::byte{0xAA});  // nothing written behind the NUL
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeedPropRequest,
    ::testing::Values(
        FeedPropRequestCase{"RealFeedIndex", [] { sd::pushDouble(2); }, 2, "temperature"},
        FeedPropRequestCase{"HalfRoundsUp", [] { sd::pushDouble(2.5); }, 3, "pressure"},
        FeedPropRequestCase{"Uint32BitsAsSigned", [] { sd::pushInteger<std::uint32_t>(SCI_UINT32, 0xFFFFFFFEu); },
                            -2, "enthalpy"},
        FeedPropRequestCase{"EmptyNameIsTheNulAlone", [] { sd::pushInteger<std::int8_t>(SCI_INT8, 1); }, 1, ""},
        FeedPropRequestCase{"Utf8NameBytewise", [] { sd::pushDouble(1); }, 1, "Ko\xc5\x82o \xc3\xa9"}),
    caseName<FeedPropRequestCase>);

struct ShapeCase {
    const char* name;
    std::int32_t compoundCount;
    std::int32_t valueShape;
    int rows, cols;
};

class FeedPropShape : public Feeds, public ::testing::WithParamInterface<ShapeCase> {};

// The values are copied column-major: value k lands at row k mod rows,
// column k div rows, which is index k of Scilab's storage.
TEST_P(FeedPropShape, ValueShapeGivesTheResultsRowsAndColumns) {
    const ShapeCase& c = GetParam();
    gateway::state().compoundCount = c.compoundCount;
    std::vector<double> values;
    for (int k = 0; k < c.rows * c.cols; ++k) values.push_back(0.5 + k);
    platform.replyWith(0, feedPropReply(c.valueShape, values));
    sd::pushDouble(1);
    sd::pushString("fugacity");
    run(L"getFeedProp");
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(scilabDoubleAssigned(1), 3);
    EXPECT_EQ(scilabDoubleAssignedCount(), 1);
    ASSERT_EQ(scilabDoubleVarType(3), sci_matrix);
    EXPECT_FALSE(scilabDoubleVarIsComplex(3));
    ASSERT_EQ(scilabDoubleVarRows(3), c.rows);
    ASSERT_EQ(scilabDoubleVarCols(3), c.cols);
    const double* real = scilabDoubleVarReal(3);
    for (std::size_t k = 0; k < values.size(); ++k) EXPECT_EQ(real[k], values[k]) << "value " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeedPropShape,
    ::testing::Values(ShapeCase{"ScalarWithThree", 3, 0, 1, 1}, ShapeCase{"RowWithThree", 3, 1, 1, 3},
                      ShapeCase{"NegativeIsARow", 3, -1, 1, 3}, ShapeCase{"MostNegativeIsARow", 3, INT32_MIN, 1, 3},
                      ShapeCase{"SquareWithThree", 3, 2, 3, 3}, ShapeCase{"AboveTwoIsSquare", 2, 7, 2, 2},
                      ShapeCase{"SquareWithOne", 1, 2, 1, 1}, ShapeCase{"ScalarBeforeVantorelInit", 0, 0, 1, 1},
                      ShapeCase{"RowBeforeVantorelInitIsOneByZero", 0, 1, 1, 0},
                      ShapeCase{"SquareBeforeVantorelInitIsEmpty", 0, 2, 0, 0}),
    caseName<ShapeCase>);

TEST_F(Feeds, ValuesReachTheResultBitForBit) {
    gateway::state().compoundCount = 4;
    const std::vector<double> values = {-0.0, 5e-324, std::numeric_limits<double>::max(), kNaN};
    platform.replyWith(0, feedPropReply(1, values));
    sd::pushDouble(1);
    sd::pushString("x");
    run(L"getFeedProp");
    ASSERT_EQ(scilabDoubleVarCols(3), 4);
    EXPECT_EQ(std::memcmp(scilabDoubleVarReal(3), values.data(), values.size() * sizeof(double)), 0);
}

struct RunsPastCase {
    const char* name;
    std::int32_t compoundCount;
    std::int32_t valueShape;
    std::size_t blockSize;
    bool fits;
};

class FeedPropRunsPast : public Feeds, public ::testing::WithParamInterface<RunsPastCase> {};

TEST_P(FeedPropRunsPast, ValuesMustEndInsideTheBlock) {
    const RunsPastCase& c = GetParam();
    platform.block.assign(c.blockSize, std::byte{0});
    resetModuleState(platform, dir, "H1");
    gateway::state().compoundCount = c.compoundCount;
    platform.replyWith(0, int32Bytes(c.valueShape));
    sd::pushDouble(1);
    sd::pushString("T");
    run(L"getFeedProp");
    EXPECT_EQ(requestsSent(), 1);
    if (c.fits) {
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(scilabDoubleAssignedCount(), 1);
    } else {
        EXPECT_EQ(messages(), (std::vector<Message>{error999(
                                  "getFeedProp: the reply runs past the end of the shared memory block\n")}));
        EXPECT_EQ(scilabDoubleAssignedCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeedPropRunsPast,
    ::testing::Values(RunsPastCase{"RowEndsAtTheBlockEnd", 3, 1, 8 + 3 * 8, true},
                      RunsPastCase{"RowOneByteShort", 3, 1, 8 + 3 * 8 - 1, false},
                      RunsPastCase{"ScalarOneByteShort", 3, 0, 8 + 8 - 1, false},
                      // 46341 squared no longer fits an int: refused, not wrapped.
                      RunsPastCase{"SquareTooLargeToCount", 46341, 2, 4096, false}),
    caseName<RunsPastCase>);

// -------------------------------------------------------- getFeedEquilibrium

TEST_F(Feeds, FeedEquilibriumRequestIsTheFeedIndexAlone) {
    platform.replyWith(0, int32Bytes(0));
    sd::pushInteger<std::int16_t>(SCI_INT16, -7);
    run(L"getFeedEquilibrium");
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(platform.requests.size(), 1u);
    const std::vector<std::byte>& r = platform.requests[0];
    EXPECT_EQ(loadInt32(r.data()), 15);
    EXPECT_EQ(loadInt32(r.data() + 4), -7);
    EXPECT_EQ(r[8], std::byte{0xAA});
}

TEST_F(Feeds, FeedEquilibriumTakesOneToFiveOutputs) {
    for (int outputs : {0, 1, 5, 6}) {
        nextCall();
        platform.replyWith(0, int32Bytes(0));
        scilabDoubleSetOutputCount(outputs);
        sd::pushDouble(1);
        const int sentBefore = requestsSent();
        run(L"getFeedEquilibrium");
        if (outputs <= 5) {
            EXPECT_TRUE(messages().empty()) << outputs;
            EXPECT_EQ(requestsSent(), sentBefore + 1) << outputs;
        } else {
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0].kind, SCILAB_DOUBLE_API_CHECK);
            EXPECT_EQ(requestsSent(), sentBefore);
            EXPECT_EQ(scilabDoubleAssignedCount(), 0);
        }
    }
}

// ------------------------------------------------------------- API failures

INSTANTIATE_TEST_SUITE_P(
    Feeds, ApiSweep,
    ::testing::Values(SweepCase{"getFeedProp", L"getFeedProp",
                                [] {
                                    gateway::state().compoundCount = 2;
                                    sd::pushDouble(1);
                                    sd::pushString("temperature");
                                },
                                feedPropReply(1, {300.5, 301.5})},
                      SweepCase{"getFeedEquilibrium", L"getFeedEquilibrium",
                                [] {
                                    gateway::state().compoundCount = 1;
                                    gateway::state().phaseNames = {"vapour", "liquid"};
                                    scilabDoubleSetOutputCount(5);
                                    sd::pushDouble(1);
                                },
                                // Phases 2, 1; their values; one per phase and compound; two singles.
                                Payload().i32(2).i32(2).i32(1).f64s({0.25, 0.75, 0.1, 0.9, 350, 101325}).bytes}),
    sweepCaseName);

}  // namespace
}  // namespace vantorel::testing
