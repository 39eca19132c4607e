// The argument readers through the Scilab API double: values, checks in
// their order, the system's messages, and every API error on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gateway/readers.h"
#include "scilab_double.h"

namespace vantorel::gateway {
namespace {

using scilab_double::Message;
namespace sd = scilab_double;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class Readers : public ::testing::Test {
protected:
    void SetUp() override {
        scilabDoubleReset();
        state() = ModuleState{};
    }
    Frame frame(char* name) { return Frame(name, scilabDoubleContext(), fn::getFeedProp); }
};

std::vector<Message> error(const std::string& text) { return {sd::error999(text)}; }

// ------------------------------------------------------------ readIntegerArg

struct IntegerCase {
    const char* name;
    std::function<void()> push;
    bool ok;
    std::int32_t value;   // when ok
    std::string message;  // when not
};

class IntegerArg : public Readers, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerArg, ConvertsOrRefuses) {
    const IntegerCase& c = GetParam();
    c.push();
    char name[] = "getFeedProp";
    Frame f = frame(name);
    std::int32_t value = 12345;  // untouched on failure
    EXPECT_EQ(readIntegerArg(f, 1, value), c.ok);
    if (c.ok) {
        EXPECT_EQ(value, c.value);
        EXPECT_TRUE(sd::messages().empty());
    } else {
        EXPECT_EQ(value, 12345);
        EXPECT_EQ(sd::messages(), error(c.message));
    }
}

template <typename T>
std::function<void()> integer(int precision, T value) {
    return [=] { sd::pushInteger(precision, value); };
}
std::function<void()> real(double value) {
    return [=] { sd::pushDouble(value); };
}

const char kScalar[] = "getFeedProp: expected a scalar for input argument 1\n";
const char kIntegerType[] = "getFeedProp: wrong type for input argument 1: an integer was expected\n";
const char kOutside[] = "getFeedProp: input argument 1 lies outside the int32 range\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerArg,
    ::testing::Values(
        IntegerCase{"Int8SignExtended", integer<std::int8_t>(SCI_INT8, -3), true, -3, ""},
        IntegerCase{"Int16SignExtended", integer<std::int16_t>(SCI_INT16, -300), true, -300, ""},
        IntegerCase{"Int32Unchanged", integer<std::int32_t>(SCI_INT32, INT32_MIN), true, INT32_MIN, ""},
        IntegerCase{"Int64LowBits", integer<std::int64_t>(SCI_INT64, (std::int64_t(1) << 32) + 7), true, 7, ""},
        IntegerCase{"Int64LowBitsSigned", integer<std::int64_t>(SCI_INT64, std::int64_t(1) << 31), true, INT32_MIN,
                    ""},
        IntegerCase{"Int64MinusOne", integer<std::int64_t>(SCI_INT64, -1), true, -1, ""},
        IntegerCase{"Uint8ZeroExtended", integer<std::uint8_t>(SCI_UINT8, 255), true, 255, ""},
        IntegerCase{"Uint16ZeroExtended", integer<std::uint16_t>(SCI_UINT16, 65535), true, 65535, ""},
        IntegerCase{"Uint32TakenAsSigned", integer<std::uint32_t>(SCI_UINT32, 4294967295u), true, -1, ""},
        IntegerCase{"Uint64LowBits", integer<std::uint64_t>(SCI_UINT64, (std::uint64_t(1) << 32) + 7), true, 7, ""},
        IntegerCase{"DoubleHalfRoundsUp", real(2.5), true, 3, ""},
        IntegerCase{"NegativeHalfRoundsUp", real(-2.5), true, -2, ""},
        IntegerCase{"DoubleBelowHalf", real(2.4), true, 2, ""},
        IntegerCase{"MinusHalfIsZero", real(-0.5), true, 0, ""},
        IntegerCase{"LargestInt32", real(2147483647.0), true, INT32_MAX, ""},
        IntegerCase{"SmallestInt32", real(-2147483648.0), true, INT32_MIN, ""},
        IntegerCase{"RoundsUpToLargest", real(2147483646.5), true, INT32_MAX, ""},
        IntegerCase{"RoundsPastLargest", real(2147483647.5), false, 0, kOutside},
        IntegerCase{"RoundsBelowSmallest", real(-2147483648.6), false, 0, kOutside},
        IntegerCase{"ThreeBillion", real(3e9), false, 0, kOutside},
        IntegerCase{"MinusThreeBillion", real(-3e9), false, 0, kOutside},
        IntegerCase{"Infinity", real(kInf), false, 0, kOutside},
        IntegerCase{"NaN", real(kNaN), false, 0, "getFeedProp: input argument 1 is not a number\n"},
        IntegerCase{"Boolean", [] { sd::pushBoolean(true); }, false, 0, kIntegerType},
        IntegerCase{"String", [] { sd::pushString("3"); }, false, 0, kIntegerType},
        IntegerCase{"List", [] { scilabDoublePushOther(sci_list); }, false, 0, kIntegerType},
        IntegerCase{"Complex", [] { sd::pushComplex(1, 2); }, false, 0,
                    "getFeedProp: unexpected complex data for input argument 1; integer data expected\n"},
        IntegerCase{"ComplexRowIsComplexFirst",
                    [] {
                        const double re[] = {1, 2}, im[] = {1, 0};
                        scilabDoublePushDouble(1, 2, re, im);
                    },
                    false, 0, "getFeedProp: unexpected complex data for input argument 1; integer data expected\n"},
        IntegerCase{"DoubleRow", [] { sd::pushDoubles(1, 2, {1, 2}); }, false, 0, kScalar},
        IntegerCase{"EmptyMatrix", [] { sd::pushEmpty(); }, false, 0, kScalar},
        IntegerCase{"IntegerRow",
                    [] {
                        const std::int8_t v[] = {1, 2};
                        scilabDoublePushIntegers(SCI_INT8, 1, 2, v);
                    },
                    false, 0, kScalar},
        IntegerCase{"UnknownPrecision", integer<std::int32_t>(3, 1), false, 0,
                    "getFeedProp: unknown/unsupported integer precision input argument 1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------------------------- readRealScalarArg

struct RealCase {
    const char* name;
    std::function<void()> push;
    bool ok;
    double value;
    std::string message;
};

class RealScalarArg : public Readers, public ::testing::WithParamInterface<RealCase> {};

TEST_P(RealScalarArg, DeliversUnchangedOrRefuses) {
    const RealCase& c = GetParam();
    c.push();
    c.push();  // the reader looks at position 2
    char name[] = "getTDependentProperty";
    Frame f = frame(name);
    double value = 0;
    EXPECT_EQ(readRealScalarArg(f, 2, value), c.ok);
    if (c.ok) {
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(value));
        else
            EXPECT_EQ(value, c.value);
        EXPECT_TRUE(sd::messages().empty());
    } else {
        EXPECT_EQ(sd::messages(), error(c.message));
    }
}

const char kRealType[] = "getTDependentProperty: unexpected data type for input argument 2\n";
const char kRealComplex[] = "getTDependentProperty: unexpected complex data for input argument 2; real data expected\n";
const char kRealScalar[] = "getTDependentProperty: expected a scalar for input argument 2\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, RealScalarArg,
    ::testing::Values(RealCase{"Value", real(298.15), true, 298.15, ""},
                      RealCase{"NaNPasses", real(kNaN), true, kNaN, ""},
                      RealCase{"InfinityPasses", real(-kInf), true, -kInf, ""},
                      RealCase{"Complex", [] { sd::pushComplex(1, 1); }, false, 0, kRealComplex},
                      RealCase{"ComplexRowIsComplexFirst",
                               [] {
                                   const double re[] = {1, 2}, im[] = {0, 1};
                                   scilabDoublePushDouble(1, 2, re, im);
                               },
                               false, 0, kRealComplex},
                      RealCase{"Row", [] { sd::pushDoubles(1, 2, {1, 2}); }, false, 0, kRealScalar},
                      RealCase{"Column", [] { sd::pushDoubles(2, 1, {1, 2}); }, false, 0, kRealScalar},
                      RealCase{"Empty", [] { sd::pushEmpty(); }, false, 0, kRealScalar},
                      RealCase{"String", [] { sd::pushString("1"); }, false, 0, kRealType},
                      RealCase{"Integer", integer<std::int32_t>(SCI_INT32, 1), false, 0, kRealType},
                      RealCase{"Boolean", [] { sd::pushBoolean(false); }, false, 0, kRealType}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- readStringArg

struct StringCase {
    const char* name;
    std::function<void()> push;
    bool ok;
    std::string value;
    std::string message;
};

class StringArg : public Readers, public ::testing::WithParamInterface<StringCase> {};

TEST_P(StringArg, CopiesTheTextWithItsNulOrRefuses) {
    const StringCase& c = GetParam();
    c.push();
    char name[] = "getParameter";
    Frame f = frame(name);
    ScratchText scratch;
    scratch.bytes.assign(64, 'x');  // left over from an earlier, longer text
    EXPECT_EQ(readStringArg(f, 1, scratch), c.ok);
    if (c.ok) {
        std::vector<char> expected(c.value.begin(), c.value.end());
        expected.push_back('\0');
        EXPECT_EQ(scratch.bytes, expected);
        EXPECT_EQ(scratch.length(), c.value.size());
        EXPECT_TRUE(sd::messages().empty());
    } else {
        EXPECT_EQ(sd::messages(), error(c.message));
    }
}

const char kStringType[] = "getParameter: wrong type for input argument 1: a string was expected\n";
const char kOneString[] = "getParameter: expected string for argument 1\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, StringArg,
    ::testing::Values(StringCase{"Text", [] { sd::pushString("Pressure drop"); }, true, "Pressure drop", ""},
                      StringCase{"Empty", [] { sd::pushString(""); }, true, "", ""},
                      StringCase{"Utf8Unchanged", [] { sd::pushString("\xce\x94p \xc2\xb0" "C"); }, true,
                                 "\xce\x94p \xc2\xb0" "C", ""},
                      StringCase{"Row", [] { sd::pushStrings(1, 2, {"a", "b"}); }, false, "", kOneString},
                      StringCase{"Column", [] { sd::pushStrings(2, 1, {"a", "b"}); }, false, "", kOneString},
                      StringCase{"Double", [] { sd::pushDouble(1); }, false, "", kStringType},
                      StringCase{"EmptyMatrix", [] { sd::pushEmpty(); }, false, "", kStringType},
                      StringCase{"Integer", integer<std::int8_t>(SCI_INT8, 1), false, "", kStringType},
                      StringCase{"List", [] { scilabDoublePushOther(sci_list); }, false, "", kStringType}),
    [](const auto& info) { return std::string(info.param.name); });

// -------------------------------------------------------- readCompositionArg

struct CompositionCase {
    const char* name;
    std::int32_t compoundCount;
    std::function<void()> push;
    CompositionMessage variant;
    std::string message;  // empty: accepted
};

class CompositionArg : public Readers, public ::testing::WithParamInterface<CompositionCase> {};

TEST_P(CompositionArg, AcceptsARowOrColumnOfCompoundCountValues) {
    const CompositionCase& c = GetParam();
    state().compoundCount = c.compoundCount;
    c.push();
    char name[] = "getEquilibrium";
    Frame f = frame(name);
    const double* values = readCompositionArg(f, 1, c.variant);
    if (c.message.empty()) {
        EXPECT_EQ(values, scilabDoubleVarReal(1));  // Scilab's own storage
        EXPECT_TRUE(sd::messages().empty());
    } else {
        EXPECT_EQ(values, nullptr);
        EXPECT_EQ(sd::messages(), error(c.message));
    }
}

const char kSizeA[] = "getEquilibrium: invalid number of values for argument 1\n";
const char kSizeA3[] = "getEquilibrium: invalid number of values for argument 3\n";
const char kCompositionType[] = "getEquilibrium: unexpected data type for input argument 1\n";
const char kCompositionComplex[] = "getEquilibrium: unexpected complex data for input argument 1; real data expected\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CompositionArg,
    ::testing::Values(
        CompositionCase{"Row", 3, [] { sd::pushDoubles(1, 3, {0.2, 0.3, 0.5}); }, kCompositionArg1, ""},
        CompositionCase{"Column", 3, [] { sd::pushDoubles(3, 1, {0.2, 0.3, 0.5}); }, kMoleFractions, ""},
        CompositionCase{"Single", 1, [] { sd::pushDouble(1); }, kMoleFractions, ""},
        CompositionCase{"SquareA", 4, [] { sd::pushDoubles(2, 2, {1, 2, 3, 4}); }, kCompositionArg1, kSizeA},
        CompositionCase{"TooLongA", 3, [] { sd::pushDoubles(1, 4, {1, 2, 3, 4}); }, kCompositionArg1, kSizeA},
        CompositionCase{"TooShortFixedNumber3", 3, [] { sd::pushDoubles(1, 2, {1, 2}); }, kCompositionArg3,
                        kSizeA3},
        CompositionCase{"EmptyA", 3, [] { sd::pushEmpty(); }, kCompositionArg1, kSizeA},
        CompositionCase{"BeforeVantorelInit", 0, [] { sd::pushDouble(1); }, kCompositionArg1, kSizeA},
        CompositionCase{"StringA", 1, [] { sd::pushString("x"); }, kCompositionArg1, kCompositionType},
        CompositionCase{"IntegerB", 1, integer<std::int32_t>(SCI_INT32, 1), kMoleFractions, kCompositionType},
        CompositionCase{"ComplexA", 1, [] { sd::pushComplex(1, 1); }, kCompositionArg1, kCompositionComplex},
        CompositionCase{"ComplexWrongSizeIsComplexFirst", 3, [] { sd::pushComplex(1, 1); }, kMoleFractions,
                        kCompositionComplex},
        CompositionCase{"EmptyBWithOneCompound", 1, [] { sd::pushEmpty(); }, kMoleFractions,
                        "getEquilibrium: unexpected length of mole fraction array, expected 1 element \n"},
        CompositionCase{"WrongLengthBWithTwo", 2, [] { sd::pushDouble(1); }, kMoleFractions,
                        "getEquilibrium: unexpected length of mole fraction array, expected 2 elements\n"},
        CompositionCase{"WrongLengthB1", 3, [] { sd::pushEmpty(); }, kMoleFractions1,
                        "getEquilibrium: unexpected length of mole fraction 1 array, expected 3 elements\n"},
        CompositionCase{"WrongLengthB2", 1, [] { sd::pushDoubles(1, 2, {1, 2}); }, kMoleFractions2,
                        "getEquilibrium: unexpected length of mole fraction 2 array, expected 1 element \n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Readers, EmptyCompositionGetsTheSizeMessageWithoutATypeCheck) {
    state().compoundCount = 2;
    sd::pushEmpty();
    char name[] = "getEquilibrium";
    Frame f = frame(name);
    EXPECT_EQ(readCompositionArg(f, 1, kCompositionArg1), nullptr);
    for (const std::string& call : sd::calls()) EXPECT_NE(call, "getVarType");
}

// ------------------------------------------------------- readStringVectorArg

struct VectorCase {
    const char* name;
    std::function<void()> push;
    bool ok;
    std::vector<std::string> texts;
    std::string message;
};

class StringVectorArg : public Readers, public ::testing::WithParamInterface<VectorCase> {};

TEST_P(StringVectorArg, ReplacesTheListOrRefuses) {
    const VectorCase& c = GetParam();
    sd::pushDouble(3);
    c.push();
    char name[] = "vantorelInit";
    Frame f = frame(name);
    std::vector<std::string> texts = {"old 1", "old 2", "old 3", "old 4"};
    EXPECT_EQ(readStringVectorArg(f, 2, texts), c.ok);
    if (c.ok) {
        EXPECT_EQ(texts, c.texts);
        EXPECT_TRUE(sd::messages().empty());
    } else {
        EXPECT_EQ(sd::messages(), error(c.message));
    }
}

const char kVectorType[] = "vantorelInit: wrong type for input argument 2: a string vector was expected\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, StringVectorArg,
    ::testing::Values(
        VectorCase{"Row", [] { sd::pushStrings(1, 3, {"a", "b", "c"}); }, true, {"a", "b", "c"}, ""},
        VectorCase{"Column", [] { sd::pushStrings(3, 1, {"a", "b", "c"}); }, true, {"a", "b", "c"}, ""},
        VectorCase{"Single", [] { sd::pushString("liquid"); }, true, {"liquid"}, ""},
        VectorCase{"EmptyMatrixEmptiesTheList", [] { sd::pushEmpty(); }, true, {}, ""},
        VectorCase{"EmptyAndLongEntries", [] { sd::pushStrings(1, 3, {"", "vapour phase", ""}); }, true,
                   {"", "vapour phase", ""}, ""},
        VectorCase{"Matrix", [] { sd::pushStrings(2, 2, {"a", "b", "c", "d"}); }, false, {}, kVectorType},
        VectorCase{"Doubles", [] { sd::pushDoubles(1, 2, {1, 2}); }, false, {}, kVectorType},
        VectorCase{"Boolean", [] { sd::pushBoolean(true); }, false, {}, kVectorType}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------ API errors, all steps

// Runs a reader that succeeds, then again with each of its API calls failing
// in turn: every such failure is printed with printError, alone, and fails
// the reader.
void expectEveryApiErrorPrinted(const char* what, const std::function<void()>& push,
                                const std::function<bool()>& read) {
    SCOPED_TRACE(what);
    scilabDoubleReset();
    push();
    ASSERT_TRUE(read());
    const std::vector<sd::FailableCall> sweep = sd::failableCalls();
    for (const auto& [call, n, index] : sweep) {
        scilabDoubleReset();
        push();
        scilabDoubleFailCall(call.c_str(), n);
        EXPECT_FALSE(read()) << call << " #" << n;
        EXPECT_EQ(scilabDoubleInjectedFailures(), 1);
        EXPECT_EQ(sd::messages(), (std::vector<Message>{{SCILAB_DOUBLE_PRINT_ERROR, 999, call + ": injected failure"}}))
            << call << " #" << n;
    }
    EXPECT_FALSE(sweep.empty());
}

TEST_F(Readers, EveryApiErrorIsPrintedAndFailsTheReader) {
    char name[] = "getFeedProp";
    Frame f = frame(name);
    ScratchText scratch;
    std::int32_t integer = 0;
    double value = 0;
    std::vector<std::string> texts;
    state().compoundCount = 2;

    expectEveryApiErrorPrinted("string", [] { sd::pushString("abc"); },
                               [&] { return readStringArg(f, 1, scratch); });
    expectEveryApiErrorPrinted("real", [] { sd::pushDouble(1.5); }, [&] { return readRealScalarArg(f, 1, value); });
    expectEveryApiErrorPrinted("integer from double", [] { sd::pushDouble(2); },
                               [&] { return readIntegerArg(f, 1, integer); });
    const struct {
        int precision;
        std::int64_t value;
    } precisions[] = {{SCI_INT8, 1},  {SCI_INT16, 1},  {SCI_INT32, 1},  {SCI_INT64, 1},
                      {SCI_UINT8, 1}, {SCI_UINT16, 1}, {SCI_UINT32, 1}, {SCI_UINT64, 1}};
    for (const auto& p : precisions)
        expectEveryApiErrorPrinted(
            ("integer precision " + std::to_string(p.precision)).c_str(),
            [&] { scilabDoublePushIntegers(p.precision, 1, 1, &p.value); },  // little-endian: low bytes first
            [&] { return readIntegerArg(f, 1, integer); });
    expectEveryApiErrorPrinted("composition", [] { sd::pushDoubles(1, 2, {0.5, 0.5}); },
                               [&] { return readCompositionArg(f, 1, kMoleFractions) != nullptr; });
    expectEveryApiErrorPrinted("string vector", [] { sd::pushStrings(1, 2, {"a", "bc"}); },
                               [&] { return readStringVectorArg(f, 1, texts); });
}

}  // namespace
}  // namespace vantorel::gateway
