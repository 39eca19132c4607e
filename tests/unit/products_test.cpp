// setProduct: the request layout for one to three compounds, the arguments
// it refuses, and that it never assigns an output.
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

using Push = std::function<void()>;


// setProduct(1, 2.5, composition, "T", 300, "P", 101325) with two compounds;
// withArg replaces one argument.
std::vector<Push> goodArguments() {
    return {[] { sd::pushDouble(1); },
            [] { sd::pushDouble(2.5); },
            [] { sd::pushDoubles(1, 2, {0.4, 0.6}); },
            [] { sd::pushString("T"); },
            [] { sd::pushDouble(300); },
            [] { sd::pushString("P"); },
            [] { sd::pushDouble(101325); }};
}
Push withArg(int position, Push replacement) {
    return [=] {
        std::vector<Push> args = goodArguments();
        args[std::size_t(position - 1)] = replacement;
        for (const Push& push : args) push();
    };
}
void pushGoodArguments() {
    for (const Push& push : goodArguments()) push();
}

class Products : public GatewayTest {};

// ------------------------------------------------------------------- request

struct LayoutCase {
    const char* name;
    std::vector<double> composition;
    std::string specName1, specName2;
};

class ProductRequest : public Products, public ::testing::WithParamInterface<LayoutCase> {};

// Composition at 16, both condition values behind it, then both names.
TEST_P(ProductRequest, FieldsStandAtTheirOffsetsForEveryCompoundCount) {
    const LayoutCase& c = GetParam();
    const auto n = static_cast<std::int32_t>(c.composition.size());
    const double productValue = -0.0, specValue1 = 5e-324, specValue2 = std::numeric_limits<double>::max();
    platform.replyWith(0);
    for (bool column : {false, true}) {
        nextCall();
        gateway::state().compoundCount = n;
        sd::pushInteger<std::int64_t>(SCI_INT64, (std::int64_t{1} << 32) + 3);
        sd::pushDouble(productValue);
        scilabDoublePushDouble(column ? n : 1, column ? 1 : n, c.composition.data(), nullptr);
        sd::pushString(c.specName1);
        sd::pushDouble(specValue1);
        sd::pushString(c.specName2);
        sd::pushDouble(specValue2);
        run(L"setProduct");
        EXPECT_TRUE(messages().empty());
    }
    ASSERT_EQ(platform.requests.size(), 2u);
    const std::vector<std::byte>& r = platform.requests[0];
    // A row and a column of the same values make the same request.
    EXPECT_EQ(platform.requests[1], r);

    const std::size_t at = 8 * std::size_t(n);
    EXPECT_EQ(loadInt32(r.data()), 2);
    EXPECT_EQ(loadInt32(r.data() + 4), 3);  // low 32 bits of the int64
    EXPECT_EQ(float64BitsAt(r, 8), bitsOf(productValue));
    for (std::size_t i = 0; i < c.composition.size(); ++i)
        EXPECT_EQ(float64BitsAt(r, 16 + 8 * i), bitsOf(c.composition[i])) << "compound " << i + 1;
    EXPECT_EQ(float64BitsAt(r, 16 + at), bitsOf(specValue1));
    EXPECT_EQ(float64BitsAt(r, 24 + at), bitsOf(specValue2));
    EXPECT_EQ(textAt(r, 32 + at), c.specName1);
    const std::size_t name2 = 32 + at + c.specName1.size() + 1;
    EXPECT_EQ(textAt(r, name2), c.specName2);
    EXPECT_EQ(r[name2 + c.specName2.size() + 1], std::byte{0xAA});  // the request ends there
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProductRequest,
    ::testing::Values(LayoutCase{"OneCompound", {1.0}, "temperature", "pressure"},
                      LayoutCase{"TwoCompounds", {0.1, 0.9}, "enthalpy", "P"},
                      LayoutCase{"ThreeCompounds", {0.2, -0.0, std::numeric_limits<double>::quiet_NaN()},
                                 "vapourFraction", "temperature"},
                      LayoutCase{"EmptyNamesAreTwoNuls", {0.5, 0.5}, "", ""}),
    caseName<LayoutCase>);

// ------------------------------------------------------------------- outputs

struct OutputCase {
    const char* name;
    int outputCount;  // 0: a statement call
    std::int32_t status;
};

class ProductOutputs : public Products, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(ProductOutputs, NoneIsEverAssigned) {
    const OutputCase& c = GetParam();
    gateway::state().compoundCount = 2;
    platform.replyWith(c.status, c.status == 0 ? std::vector<std::byte>{} : textBytes("Product 1 is closed"));
    scilabDoubleSetOutputCount(c.outputCount);
    pushGoodArguments();
    run(L"setProduct");
    EXPECT_EQ(requestsSent(), 1);
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);
    if (c.status == 0) {
        EXPECT_TRUE(messages().empty());
    } else {
        EXPECT_EQ(messages(), (std::vector<Message>{error999("Product 1 is closed\n")}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProductOutputs,
                         ::testing::Values(OutputCase{"Statement", 0, 0}, OutputCase{"OneAsked", 1, 0},
                                           OutputCase{"HostFails", 0, 3}, OutputCase{"HostFailsOneAsked", 1, 3}),
                         caseName<OutputCase>);

// ----------------------------------------------------------------- arguments

struct ArgumentCase {
    const char* name;
    std::int32_t compoundCount;
    Push push;
    std::string message;
};

class ProductArguments : public Products, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ProductArguments, AreRefusedInOrderBeforeAnythingIsSent) {
    const ArgumentCase& c = GetParam();
    gateway::state().compoundCount = c.compoundCount;
    c.push();
    run(L"setProduct");
    expectRefused(c.message);
}

const char kSize3[] = "setProduct: invalid number of values for argument 3\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ProductArguments,
    ::testing::Values(
        ArgumentCase{"IndexString", 2, withArg(1, [] { sd::pushString("1"); }),
                     "setProduct: wrong type for input argument 1: an integer was expected\n"},
        ArgumentCase{"IndexNaN", 2, withArg(1, [] { sd::pushDouble(std::numeric_limits<double>::quiet_NaN()); }),
                     "setProduct: input argument 1 is not a number\n"},
        ArgumentCase{"ValueInteger", 2, withArg(2, [] { sd::pushInteger<std::int32_t>(SCI_INT32, 2); }),
                     "setProduct: unexpected data type for input argument 2\n"},
        ArgumentCase{"ValueComplex", 2, withArg(2, [] { sd::pushComplex(1, 2); }),
                     "setProduct: unexpected complex data for input argument 2; real data expected\n"},
        ArgumentCase{"ValueRow", 2, withArg(2, [] { sd::pushDoubles(1, 2, {1, 2}); }),
                     "setProduct: expected a scalar for input argument 2\n"},
        ArgumentCase{"CompositionEmpty", 2, withArg(3, [] { sd::pushEmpty(); }), kSize3},
        ArgumentCase{"CompositionTooLong", 2, withArg(3, [] { sd::pushDoubles(1, 3, {0.1, 0.2, 0.7}); }), kSize3},
        ArgumentCase{"CompositionTooShort", 2, withArg(3, [] { sd::pushDouble(1); }), kSize3},
        ArgumentCase{"CompositionSquare", 2, withArg(3, [] { sd::pushDoubles(2, 2, {1, 2, 3, 4}); }), kSize3},
        ArgumentCase{"CompositionStrings", 2, withArg(3, [] { sd::pushStrings(1, 2, {"a", "b"}); }),
                     "setProduct: unexpected data type for input argument 3\n"},
        ArgumentCase{"CompositionBoolean", 1, withArg(3, [] { sd::pushBoolean(true); }),
                     "setProduct: unexpected data type for input argument 3\n"},
        // Complex comes before the size.
        ArgumentCase{"CompositionComplexWrongSize", 2, withArg(3, [] { sd::pushComplex(0.5, 0); }),
                     "setProduct: unexpected complex data for input argument 3; real data expected\n"},
        ArgumentCase{"NoCompoundsEmpty", 0, withArg(3, [] { sd::pushEmpty(); }), kSize3},
        ArgumentCase{"NoCompoundsOneValue", 0, withArg(3, [] { sd::pushDouble(1); }), kSize3},
        ArgumentCase{"SpecName1Real", 2, withArg(4, [] { sd::pushDouble(1); }),
                     "setProduct: wrong type for input argument 4: a string was expected\n"},
        ArgumentCase{"SpecName1Column", 2, withArg(4, [] { sd::pushStrings(2, 1, {"T", "P"}); }),
                     "setProduct: expected string for argument 4\n"},
        ArgumentCase{"SpecValue1Boolean", 2, withArg(5, [] { sd::pushBoolean(false); }),
                     "setProduct: unexpected data type for input argument 5\n"},
        ArgumentCase{"SpecName2Integer", 2, withArg(6, [] { sd::pushInteger<std::uint8_t>(SCI_UINT8, 1); }),
                     "setProduct: wrong type for input argument 6: a string was expected\n"},
        ArgumentCase{"SpecValue2Empty", 2, withArg(7, [] { sd::pushEmpty(); }),
                     "setProduct: expected a scalar for input argument 7\n"},
        ArgumentCase{"SpecValue2String", 2, withArg(7, [] { sd::pushString("1"); }),
                     "setProduct: unexpected data type for input argument 7\n"}),
    caseName<ArgumentCase>);

// ------------------------------------------------------------- API failures

INSTANTIATE_TEST_SUITE_P(Products, ApiSweep,
                         ::testing::Values(SweepCase{"setProduct", L"setProduct",
                                                     [] {
                                                         gateway::state().compoundCount = 2;
                                                         pushGoodArguments();
                                                     },
                                                     {}}),
                         sweepCaseName);

}  // namespace
}  // namespace vantorel::testing
