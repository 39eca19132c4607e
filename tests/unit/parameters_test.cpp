// getParameter and setParameter: the bytes of setParameter's request for
// every kind of value (and where its valueKind lands behind the name), the
// values it refuses, and the Scilab type of each kind getParameter returns.
// Neither function needs vantorelInit's context: the fixture runs without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "api_sweep.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;

using Push = std::function<void()>;

// Block bytes field after field, as a request or a reply should hold them.
struct Bytes {
    std::vector<std::byte> bytes;

    Bytes& i32(std::int32_t value) {
        storeInt32(grow(kInt32Size), value);
        return *this;
    }
    Bytes& f64(double value) {
        storeFloat64(grow(kFloat64Size), value);
        return *this;
    }
    // The characters without a NUL.
    Bytes& chars(const std::string& text) {
        if (!text.empty()) std::memcpy(grow(text.size()), text.data(), text.size());
        return *this;
    }
    Bytes& text(const std::string& text) { return chars(text).chars(std::string(1, '\0')); }
    Bytes& append(const std::vector<std::byte>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }

private:
    std::byte* grow(std::size_t n) {
        bytes.resize(bytes.size() + n);
        return bytes.data() + bytes.size() - n;
    }
};

std::string hex(const std::vector<std::byte>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::byte b : bytes) {
        out += digits[std::to_integer<int>(b) >> 4];
        out += digits[std::to_integer<int>(b) & 15];
    }
    return out;
}

// The request starts with expected, and nothing is written behind it.
void expectRequest(const std::vector<std::byte>& request, const std::vector<std::byte>& expected) {
    ASSERT_GT(request.size(), expected.size());
    EXPECT_EQ(hex({request.begin(), request.begin() + std::ptrdiff_t(expected.size())}), hex(expected));
    EXPECT_EQ(request[expected.size()], std::byte{0xAA});
}

template <typename T>
Push integer(int precision, T value) {
    return [=] { sd::pushInteger<T>(precision, value); };
}
template <typename T>
Push integers(int precision, int rows, int cols, std::vector<T> values) {
    return [=] { scilabDoublePushIntegers(precision, rows, cols, values.data()); };
}
Push real(double value) {
    return [=] { sd::pushDouble(value); };
}
Push text(std::string value) {
    return [=] { sd::pushString(value); };
}
Push boolean(bool value) {
    return [=] { sd::pushBoolean(value); };
}
Push booleans(int rows, int cols, std::vector<int> values) {
    return [=] { scilabDoublePushBooleans(rows, cols, values.data()); };
}

// setParameter's fields behind the name: valueKind and the value.
std::vector<std::byte> sentInteger(std::int32_t value) { return Bytes().i32(1).i32(value).bytes; }
std::vector<std::byte> sentReal(double value) { return Bytes().i32(0).f64(value).bytes; }
std::vector<std::byte> sentBoolean(std::int32_t value) { return Bytes().i32(2).i32(value).bytes; }
std::vector<std::byte> sentText(const std::string& value) { return Bytes().i32(3).text(value).bytes; }

class Parameters : public GatewayTest {};

// -------------------------------------------------------------- setParameter

struct SetCase {
    const char* name;
    Push value;
    std::vector<std::byte> sent;  // valueKind and value
};

class SetParameterValue : public Parameters, public ::testing::WithParamInterface<SetCase> {};

// The name "dP" puts valueKind at offset 7 and the value at 11.
TEST_P(SetParameterValue, IsSentBehindItsKindAndAssignsNothing) {
    const SetCase& c = GetParam();
    platform.replyWith(0);
    sd::pushString("dP");
    c.value();
    run(L"setParameter");
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    ASSERT_EQ(platform.requests.size(), 1u);
    expectRequest(platform.requests[0], Bytes().i32(5).text("dP").append(c.sent).bytes);
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, SetParameterValue,
    ::testing::Values(
        // Integers: the narrow ones extended by their signedness, the wide
        // ones and uint32 as the signed value of their low 32 bits.
        SetCase{"Int8Min", integer<std::int8_t>(SCI_INT8, -128), sentInteger(-128)},
        SetCase{"Int8Max", integer<std::int8_t>(SCI_INT8, 127), sentInteger(127)},
        SetCase{"Uint8Max", integer<std::uint8_t>(SCI_UINT8, 255), sentInteger(255)},
        SetCase{"Uint8Zero", integer<std::uint8_t>(SCI_UINT8, 0), sentInteger(0)},
        SetCase{"Int16Min", integer<std::int16_t>(SCI_INT16, -32768), sentInteger(-32768)},
        SetCase{"Int16Max", integer<std::int16_t>(SCI_INT16, 32767), sentInteger(32767)},
        SetCase{"Uint16Max", integer<std::uint16_t>(SCI_UINT16, 65535), sentInteger(65535)},
        SetCase{"Int32Min", integer<std::int32_t>(SCI_INT32, INT32_MIN), sentInteger(INT32_MIN)},
        SetCase{"Int32Max", integer<std::int32_t>(SCI_INT32, INT32_MAX), sentInteger(INT32_MAX)},
        SetCase{"Uint32Max", integer<std::uint32_t>(SCI_UINT32, UINT32_MAX), sentInteger(-1)},
        SetCase{"Uint32TwoTo31", integer<std::uint32_t>(SCI_UINT32, 2147483648u), sentInteger(INT32_MIN)},
        SetCase{"Uint32Below2To31", integer<std::uint32_t>(SCI_UINT32, 2147483647u), sentInteger(INT32_MAX)},
        SetCase{"Int64TwoTo32Plus7", integer<std::int64_t>(SCI_INT64, (std::int64_t{1} << 32) + 7), sentInteger(7)},
        SetCase{"Int64MinusOne", integer<std::int64_t>(SCI_INT64, -1), sentInteger(-1)},
        SetCase{"Int64Min", integer<std::int64_t>(SCI_INT64, INT64_MIN), sentInteger(0)},
        SetCase{"Int64Max", integer<std::int64_t>(SCI_INT64, INT64_MAX), sentInteger(-1)},
        SetCase{"Int64TwoTo31", integer<std::int64_t>(SCI_INT64, std::int64_t{1} << 31), sentInteger(INT32_MIN)},
        SetCase{"Uint64Max", integer<std::uint64_t>(SCI_UINT64, UINT64_MAX), sentInteger(-1)},
        SetCase{"Uint64TwoTo32Plus7", integer<std::uint64_t>(SCI_UINT64, (std::uint64_t{1} << 32) + 7),
                sentInteger(7)},
        // Doubles go unchanged, whole numbers included.
        SetCase{"RealWholeNumber", real(3), sentReal(3.0)},
        SetCase{"RealFraction", real(-0.1), sentReal(-0.1)},
        SetCase{"RealNegativeZero", real(-0.0), sentReal(-0.0)},
        SetCase{"RealSubnormal", real(5e-324), sentReal(5e-324)},
        SetCase{"RealInfinity", real(-kInf), sentReal(-kInf)},
        SetCase{"RealNaN", real(kNaN), sentReal(kNaN)},
        SetCase{"BooleanTrue", boolean(true), sentBoolean(1)},
        SetCase{"BooleanFalse", boolean(false), sentBoolean(0)},
        SetCase{"Text", text("high"), sentText("high")},
        SetCase{"EmptyText", text(""), sentText("")},
        SetCase{"Utf8Text", text("\xc3\xa9t\xc3\xa9 2"), sentText("\xc3\xa9t\xc3\xa9 2")}),
    caseName<SetCase>);

// valueKind follows the name's NUL directly, at 5 + n for every alignment.
TEST_F(Parameters, ValueKindStandsRightBehindTheNameForEveryLength) {
    for (const std::string name : {"", "a", "ab", "abc", "abcd"}) {
        nextCall();
        platform.replyWith(0);
        sd::pushString(name);
        sd::pushInteger<std::int32_t>(SCI_INT32, 0x01020304);
        run(L"setParameter");
        EXPECT_TRUE(messages().empty());
        const std::vector<std::byte>& r = lastRequest();
        EXPECT_EQ(r[4 + name.size()], std::byte{0}) << name;
        EXPECT_EQ(loadInt32(r.data() + 5 + name.size()), 1) << name;
        EXPECT_EQ(loadInt32(r.data() + 9 + name.size()), 0x01020304) << name;
    }
    EXPECT_EQ(requestsSent(), 5);
}

struct RefusalCase {
    const char* name;
    Push first, second;
    std::string message;
};

class SetParameterRefusal : public Parameters, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SetParameterRefusal, IsReportedAndSendsNothing) {
    const RefusalCase& c = GetParam();
    platform.replyWith(0);
    c.first();
    c.second();
    run(L"setParameter");
    expectRefused(c.message);
}

const Push kName = text("dP");
const std::string kScalarMessage = "setParameter: expected a scalar for input argument 2\n";
const std::string kTypeMessage =
    "setParameter: wrong type for input argument 2: an integer, real, bool or string value was expected\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SetParameterRefusal,
    ::testing::Values(
        RefusalCase{"NameDouble", real(1), real(2),
                    "setParameter: wrong type for input argument 1: a string was expected\n"},
        RefusalCase{"NameRow", [] { sd::pushStrings(1, 2, {"a", "b"}); }, real(2),
                    "setParameter: expected string for argument 1\n"},
        // Argument 1 is checked before argument 2 is looked at.
        RefusalCase{"NameDoubleBeforeBadValue", real(1), [] { scilabDoublePushOther(sci_list); },
                    "setParameter: wrong type for input argument 1: a string was expected\n"},
        RefusalCase{"Int8Row", kName, integers<std::int8_t>(SCI_INT8, 1, 2, {1, 2}), kScalarMessage},
        RefusalCase{"Uint64Column", kName, integers<std::uint64_t>(SCI_UINT64, 2, 1, {1, 2}), kScalarMessage},
        RefusalCase{"Int32Empty", kName, integers<std::int32_t>(SCI_INT32, 0, 0, {}), kScalarMessage},
        RefusalCase{"EmptyMatrix", kName, [] { sd::pushEmpty(); }, kScalarMessage},
        RefusalCase{"RealRow", kName, [] { sd::pushDoubles(1, 2, {1, 2}); }, kScalarMessage},
        RefusalCase{"Complex", kName, [] { sd::pushComplex(1, 2); },
                    "setParameter: unexpected complex data for input argument 2; integer data expected\n"},
        RefusalCase{"TextRow", kName, [] { sd::pushStrings(1, 2, {"a", "b"}); },
                    "setParameter: expected string for argument 2\n"},
        RefusalCase{"TextColumn", kName, [] { sd::pushStrings(2, 1, {"a", "b"}); },
                    "setParameter: expected string for argument 2\n"},
        RefusalCase{"BooleanRow", kName, booleans(1, 2, {1, 0}), "setParameter: expected scalar for argument 2\n"},
        RefusalCase{"List", kName, [] { scilabDoublePushOther(sci_list); }, kTypeMessage},
        RefusalCase{"Polynomial", kName, [] { scilabDoublePushOther(sci_poly); }, kTypeMessage},
        RefusalCase{"Struct", kName, [] { scilabDoublePushOther(sci_mlist); }, kTypeMessage},
        RefusalCase{"Sparse", kName, [] { scilabDoublePushOther(sci_sparse); }, kTypeMessage}),
    caseName<RefusalCase>);

// -------------------------------------------------------------- getParameter

TEST_F(Parameters, GetParameterSendsTheNameAlone) {
    for (const std::string name : {"Tin", ""}) {
        nextCall();
        std::fill(platform.block.begin(), platform.block.end(), std::byte{0xAA});  // the last reply's bytes
        platform.replyWith(0, Bytes().i32(1).i32(0).bytes);
        sd::pushString(name);
        run(L"getParameter");
        EXPECT_TRUE(messages().empty());
        expectRequest(lastRequest(), Bytes().i32(4).text(name).bytes);
    }
}

struct GetCase {
    const char* name;
    std::vector<std::byte> reply;
    std::function<void(int position)> check;
};

class GetParameterKind : public Parameters, public ::testing::WithParamInterface<GetCase> {};

TEST_P(GetParameterKind, GivesOneValueOfTheKindsScilabType) {
    const GetCase& c = GetParam();
    platform.replyWith(0, c.reply);
    sd::pushString("p");
    run(L"getParameter");
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    ASSERT_EQ(scilabDoubleAssigned(1), 2);
    EXPECT_EQ(scilabDoubleVarRows(2), 1);
    EXPECT_EQ(scilabDoubleVarCols(2), 1);
    c.check(2);
}

void isReal(int position, double value) {
    ASSERT_EQ(scilabDoubleVarType(position), sci_matrix);
    EXPECT_FALSE(scilabDoubleVarIsComplex(position));
    const double got = *scilabDoubleVarReal(position);
    EXPECT_EQ(std::memcmp(&got, &value, sizeof value), 0) << got;
}
void isInt32(int position, std::int32_t value) {
    ASSERT_EQ(scilabDoubleVarType(position), sci_ints);
    EXPECT_EQ(scilabDoubleVarPrecision(position), SCI_INT32);
    EXPECT_EQ(*static_cast<const int*>(scilabDoubleVarIntegers(position)), value);
}
void isBoolean(int position, int value) {
    ASSERT_EQ(scilabDoubleVarType(position), sci_boolean);
    EXPECT_EQ(*scilabDoubleVarBooleans(position), value);
}
void isString(int position, const std::string& value) {
    ASSERT_EQ(scilabDoubleVarType(position), sci_strings);
    EXPECT_EQ(sd::strings(position), std::vector<std::string>{value});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GetParameterKind,
    ::testing::Values(
        GetCase{"Real", Bytes().i32(0).f64(-2.5e-3).bytes, [](int p) { isReal(p, -2.5e-3); }},
        GetCase{"RealWholeNumber", Bytes().i32(0).f64(4).bytes, [](int p) { isReal(p, 4); }},
        GetCase{"Integer", Bytes().i32(1).i32(-7).bytes, [](int p) { isInt32(p, -7); }},
        GetCase{"IntegerMin", Bytes().i32(1).i32(INT32_MIN).bytes, [](int p) { isInt32(p, INT32_MIN); }},
        GetCase{"BooleanTrue", Bytes().i32(2).i32(1).bytes, [](int p) { isBoolean(p, 1); }},
        GetCase{"BooleanFalse", Bytes().i32(2).i32(0).bytes, [](int p) { isBoolean(p, 0); }},
        GetCase{"Text", Bytes().i32(3).text("Peng-Robinson").bytes, [](int p) { isString(p, "Peng-Robinson"); }},
        GetCase{"EmptyText", Bytes().i32(3).text("").bytes, [](int p) { isString(p, ""); }}),
    caseName<GetCase>);

TEST_F(Parameters, GetParameterArgumentMessagesSendNothing) {
    const struct {
        Push push;
        const char* message;
    } cases[] = {
        {real(1), "getParameter: wrong type for input argument 1: a string was expected\n"},
        {boolean(true), "getParameter: wrong type for input argument 1: a string was expected\n"},
        {[] { sd::pushStrings(1, 2, {"a", "b"}); }, "getParameter: expected string for argument 1\n"},
        {[] { sd::pushStrings(2, 1, {"a", "b"}); }, "getParameter: expected string for argument 1\n"},
    };
    for (const auto& c : cases) {
        nextCall();
        c.push();
        run(L"getParameter");
        EXPECT_EQ(messages(), (std::vector<Message>{error999(c.message)}));
        EXPECT_EQ(scilabDoubleAssignedCount(), 0);
    }
    EXPECT_EQ(requestsSent(), 0);
}

// ------------------------------------------------------------- API failures

Push nameAnd(Push value) {
    return [=] {
        sd::pushString("dP");
        value();
    };
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, ApiSweep,
    ::testing::Values(
        SweepCase{"getParameterReal", L"getParameter", text("p"), Bytes().i32(0).f64(1.5).bytes},
        SweepCase{"getParameterInteger", L"getParameter", text("p"), Bytes().i32(1).i32(3).bytes},
        SweepCase{"getParameterBoolean", L"getParameter", text("p"), Bytes().i32(2).i32(1).bytes},
        SweepCase{"getParameterText", L"getParameter", text("p"), Bytes().i32(3).text("abc").bytes},
        SweepCase{"setParameterInteger", L"setParameter", nameAnd(integer<std::int16_t>(SCI_INT16, -3)), {}},
        SweepCase{"setParameterReal", L"setParameter", nameAnd(real(2.5)), {}},
        SweepCase{"setParameterText", L"setParameter", nameAnd(text("on")), {}},
        SweepCase{"setParameterBoolean", L"setParameter", nameAnd(boolean(true)), {}}),
    sweepCaseName);

}  // namespace
}  // namespace vantorel::testing
