// getCompoundConstant, getTDependentProperty, getPDependentProperty and
// getPropertyUnitOfMeasure: the bytes of their requests, their argument
// checks, and the results their replies give for any compound count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "api_sweep.h"
#include "block_bytes.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;

using Push = std::function<void()>;



void setCompounds(std::int32_t count) {
    gateway::state().compoundCount = count;
    gateway::state().phaseNames = {"vapour", "liquid"};
}

// The doubles of the variable at position, rows x cols, bit for bit.
void expectDoubles(int position, int rows, int cols, const std::vector<double>& values) {
    ASSERT_EQ(scilabDoubleVarType(position), sci_matrix);
    EXPECT_EQ(scilabDoubleVarIsComplex(position), 0);
    ASSERT_EQ(scilabDoubleVarRows(position), rows);
    ASSERT_EQ(scilabDoubleVarCols(position), cols);
    EXPECT_EQ(bitsOf(scilabDoubleVarReal(position), values.size()), bitsOf(values));
}

class CompoundProperties : public GatewayTest {
protected:
    // The next call, with the block back to its pattern so that every
    // byte a request leaves alone shows.
    void freshCall() {
        nextCall();
        std::fill(platform.block.begin(), platform.block.end(), std::byte{0xAA});
    }
};

// ------------------------------------------------------------------ requests

TEST_F(CompoundProperties, NameOnlyRequestsCarryTheNameAtOffset4) {
    const struct {
        const wchar_t* function;
        std::int32_t code;
        std::vector<std::byte> reply;
    } cases[] = {
        {L"getCompoundConstant", 6, Payload().i32(0).bytes},
        {L"getPropertyUnitOfMeasure", 11, textBytes("K")},
    };
    for (const auto& c : cases) {
        for (const std::string name : {"normalBoilingPoint", ""}) {
            freshCall();
            setCompounds(0);
            platform.replyWith(0, c.reply);
            sd::pushString(name);
            run(c.function);
            EXPECT_TRUE(messages().empty());
            const std::vector<std::byte>& r = lastRequest();
            EXPECT_EQ(loadInt32(r.data()), c.code);
            EXPECT_EQ(textAt(r, 4), name);
            EXPECT_EQ(r[4 + name.size() + 1], std::byte{0xAA}) << "nothing behind the NUL";
        }
    }
}

struct DependentCase {
    const char* name;
    const wchar_t* function;
    std::int32_t code;
};

class DependentProperty : public CompoundProperties, public ::testing::WithParamInterface<DependentCase> {};

TEST_P(DependentProperty, SendsTheValueAtOffset4AndTheNameAtOffset12) {
    const DependentCase& c = GetParam();
    setCompounds(2);
    platform.replyWith(0, Payload().f64s({1, 2}).bytes);
    sd::pushString("vapourPressure");
    sd::pushDouble(-0.0);
    run(c.function);
    EXPECT_TRUE(messages().empty());
    const std::vector<std::byte>& r = lastRequest();
    EXPECT_EQ(loadInt32(r.data()), c.code);
    EXPECT_EQ(bitsOf(loadFloat64(r.data() + 4)), bitsOf(-0.0));
    EXPECT_EQ(textAt(r, 12), "vapourPressure");
    EXPECT_EQ(r[12 + 15], std::byte{0xAA});

    // An empty name is its NUL alone: 13 bytes in all.
    freshCall();
    sd::pushString("");
    sd::pushDouble(373.15);
    run(c.function);
    const std::vector<std::byte>& e = lastRequest();
    EXPECT_EQ(loadFloat64(e.data() + 4), 373.15);
    EXPECT_EQ(e[12], std::byte{0});
    EXPECT_EQ(e[13], std::byte{0xAA});
}

TEST_P(DependentProperty, ReturnsOneValuePerCompoundAsARow) {
    const DependentCase& c = GetParam();
    // The values stand at offset 4, off the 8-byte grid; they come through
    // bit for bit.
    const double nanWithPayload = [] {
        const std::uint64_t bits = 0x7ff8000000012345ull;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }();
    const std::vector<std::vector<double>> replies = {
        {},
        {298.15},
        {-0.0, nanWithPayload, std::numeric_limits<double>::denorm_min(), 1e308},
    };
    for (const auto& values : replies) {
        nextCall();
        setCompounds(static_cast<std::int32_t>(values.size()));
        platform.replyWith(0, Payload().f64s(values).bytes);
        sd::pushString("p");
        sd::pushDouble(300);
        run(c.function);
        EXPECT_TRUE(messages().empty());
        ASSERT_EQ(scilabDoubleAssigned(1), 3);
        expectDoubles(3, 1, static_cast<int>(values.size()), values);
    }
}

TEST_P(DependentProperty, ArgumentMessagesSendNothing) {
    const DependentCase& c = GetParam();
    const std::string f = std::string(c.name) + ": ";
    const struct {
        Push push;
        std::string message;
    } cases[] = {
        {[] { sd::pushDouble(1); sd::pushDouble(300); }, "wrong type for input argument 1: a string was expected\n"},
        // Argument 1 is read to its end before argument 2 is looked at.
        {[] { sd::pushStrings(2, 1, {"a", "b"}); sd::pushInteger<std::int32_t>(SCI_INT32, 300); },
         "expected string for argument 1\n"},
        {[] { sd::pushString("p"); sd::pushInteger<std::int32_t>(SCI_INT32, 300); },
         "unexpected data type for input argument 2\n"},
        {[] { sd::pushString("p"); sd::pushString("300"); }, "unexpected data type for input argument 2\n"},
        {[] { sd::pushString("p"); sd::pushBoolean(true); }, "unexpected data type for input argument 2\n"},
        {[] { sd::pushString("p"); sd::pushComplex(300, 1); },
         "unexpected complex data for input argument 2; real data expected\n"},
        {[] { sd::pushString("p"); sd::pushDoubles(1, 2, {300, 310}); }, "expected a scalar for input argument 2\n"},
        {[] { sd::pushString("p"); sd::pushEmpty(); }, "expected a scalar for input argument 2\n"},
    };
    for (const auto& a : cases) {
        nextCall();
        setCompounds(2);
        a.push();
        run(c.function);
        EXPECT_EQ(messages(), (std::vector<Message>{error999(f + a.message)}));
        EXPECT_EQ(scilabDoubleAssignedCount(), 0);
    }
    EXPECT_EQ(requestsSent(), 0);
}

INSTANTIATE_TEST_SUITE_P(Functions, DependentProperty,
                         ::testing::Values(DependentCase{"getTDependentProperty", L"getTDependentProperty", 7},
                                           DependentCase{"getPDependentProperty", L"getPDependentProperty", 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// -------------------------------------------------------- getCompoundConstant

TEST_F(CompoundProperties, ConstantFlag0GivesARowOfNumbers) {
    for (const std::vector<double>& values : {std::vector<double>{}, {18.015}, {18.015, -0.0, 44.01}}) {
        nextCall();
        setCompounds(static_cast<std::int32_t>(values.size()));
        platform.replyWith(0, Payload().i32(0).f64s(values).bytes);
        sd::pushString("molecularWeight");
        run(L"getCompoundConstant");
        EXPECT_TRUE(messages().empty());
        ASSERT_EQ(scilabDoubleAssigned(1), 2);
        expectDoubles(2, 1, static_cast<int>(values.size()), values);
    }
}

TEST_F(CompoundProperties, ConstantWithAnyOtherFlagGivesAColumnOfTexts) {
    const std::vector<std::string> texts = {"7732-18-5", "", "124-38-9"};
    for (const std::int32_t flag : {1, 2, -1}) {
        for (std::size_t n : {0u, 1u, 3u}) {
            nextCall();
            setCompounds(static_cast<std::int32_t>(n));
            Payload reply;
            reply.i32(flag);
            for (std::size_t i = 0; i < n; ++i) reply.text(texts[i]);
            platform.replyWith(0, reply.bytes);
            sd::pushString("casRegistryNumber");
            run(L"getCompoundConstant");
            EXPECT_TRUE(messages().empty()) << flag;
            ASSERT_EQ(scilabDoubleAssigned(1), 2);
            // No compounds: [], never an empty string matrix.
            ASSERT_EQ(scilabDoubleVarType(2), n == 0 ? sci_matrix : sci_strings);
            EXPECT_EQ(scilabDoubleVarRows(2), static_cast<int>(n));
            EXPECT_EQ(scilabDoubleVarCols(2), n == 0 ? 0 : 1);
            if (n != 0) {
                EXPECT_EQ(sd::strings(2), std::vector<std::string>(texts.begin(), texts.begin() + n));
            }
        }
    }
}

// vantorelInit(2e9, []) declares 2000000000 compounds: a text reply cannot
// hold that many texts, and the gateway must see so before it sizes anything.
TEST_F(CompoundProperties, HugeCompoundCountIsRefusedBeforeAnythingIsSizedFromIt) {
    sd::pushDouble(2e9);
    sd::pushEmpty();
    run(L"vantorelInit");
    ASSERT_TRUE(messages().empty());
    ASSERT_EQ(gateway::state().compoundCount, 2000000000);
    const std::string pastEnd = "getCompoundConstant: the reply runs past the end of the shared memory block\n";
    for (const std::int32_t flag : {1, 0}) {
        nextCall();
        platform.replyWith(0, Payload().i32(flag).text("a").text("b").bytes);
        sd::pushString("name");
        run(L"getCompoundConstant");
        EXPECT_EQ(messages(), (std::vector<Message>{error999(pastEnd)})) << flag;
        EXPECT_EQ(scilabDoubleAssignedCount(), 0);
        EXPECT_LT(gateway::state().textPointerList.capacity(), 4096u);
    }
}

// ----------------------------------------------------------------- failures

TEST_F(CompoundProperties, NameArgumentMessagesSendNothing) {
    for (const std::string function : {"getCompoundConstant", "getPropertyUnitOfMeasure"}) {
        const std::wstring wide(function.begin(), function.end());
        const std::pair<Push, std::string> cases[] = {
            {[] { sd::pushDouble(1); }, ": wrong type for input argument 1: a string was expected\n"},
            {[] { scilabDoublePushOther(sci_list); }, ": wrong type for input argument 1: a string was expected\n"},
            {[] { sd::pushStrings(2, 1, {"a", "b"}); }, ": expected string for argument 1\n"},
            {[] { sd::pushStrings(1, 2, {"a", "b"}); }, ": expected string for argument 1\n"},
        };
        for (const auto& [push, message] : cases) {
            nextCall();
            push();
            run(wide.c_str());
            EXPECT_EQ(messages(), (std::vector<Message>{error999(function + message)}));
        }
    }
    EXPECT_EQ(requestsSent(), 0);
}

TEST_F(CompoundProperties, UnitOfMeasureIsOneString) {
    platform.replyWith(0, textBytes("J/mol/K"));
    sd::pushString("heatCapacityCp");
    run(L"getPropertyUnitOfMeasure");
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(scilabDoubleAssigned(1), 2);
    ASSERT_EQ(scilabDoubleVarType(2), sci_strings);
    EXPECT_EQ(scilabDoubleVarRows(2), 1);
    EXPECT_EQ(scilabDoubleVarCols(2), 1);
    EXPECT_EQ(sd::strings(2), std::vector<std::string>{"J/mol/K"});
}

// ---------------------------------------------------------------- API sweep

Push nameAnd(double value) {
    return [value] {
        setCompounds(2);
        sd::pushString("idealGasEnthalpy");
        sd::pushDouble(value);
    };
}

INSTANTIATE_TEST_SUITE_P(
    CompoundProperties, ApiSweep,
    ::testing::Values(SweepCase{"getCompoundConstantNumbers", L"getCompoundConstant",
                                [] {
                                    setCompounds(2);
                                    sd::pushString("mw");
                                },
                                Payload().i32(0).f64s({18.0, 44.0}).bytes},
                      SweepCase{"getCompoundConstantTexts", L"getCompoundConstant",
                                [] {
                                    setCompounds(2);
                                    sd::pushString("cas");
                                },
                                Payload().i32(1).text("a").text("b").bytes},
                      SweepCase{"getTDependentProperty", L"getTDependentProperty", nameAnd(300),
                                Payload().f64s({1.5, 2.5}).bytes},
                      SweepCase{"getPDependentProperty", L"getPDependentProperty", nameAnd(1e5),
                                Payload().f64s({1.5, 2.5}).bytes},
                      SweepCase{"getPropertyUnitOfMeasure", L"getPropertyUnitOfMeasure",
                                [] { sd::pushString("enthalpy"); }, textBytes("J/mol")}),
    sweepCaseName);

}  // namespace
}  // namespace vantorel::testing
