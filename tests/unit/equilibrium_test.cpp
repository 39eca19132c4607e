// getEquilibrium and getEquilibriumProperty: their requests and arguments;
// and the equilibrium reply that getEquilibrium shares with
// getFeedEquilibrium, decoded into up to five results.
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


void pushComposition(const std::vector<double>& values, bool column) {
    const auto n = static_cast<int>(values.size());
    scilabDoublePushDouble(column ? n : 1, column ? 1 : n, values.data(), nullptr);
}

void setContext(std::int32_t compoundCount, std::vector<std::string> phaseNames) {
    gateway::state().compoundCount = compoundCount;
    gateway::state().phaseNames = std::move(phaseNames);
}

class Equilibrium : public GatewayTest {
protected:
    void expectOnly(const std::string& message) {
        EXPECT_EQ(messages(), (std::vector<Message>{error999(message)}));
    }
};

// ------------------------------------------------------------------ requests

struct RequestCase {
    const char* name;
    bool property;  // getEquilibriumProperty, else getEquilibrium
    std::vector<double> composition;
    std::string specName1, specName2, propertyName;
};

class EquilibriumRequest : public Equilibrium, public ::testing::WithParamInterface<RequestCase> {};

// The composition at 4, both condition values behind it, then the
// names; getEquilibriumProperty's property name, its first argument, last.
TEST_P(EquilibriumRequest, FieldsStandAtTheirOffsets) {
    const RequestCase& c = GetParam();
    const auto n = static_cast<std::int32_t>(c.composition.size());
    const double specValue1 = -0.0, specValue2 = 101325.25;
    platform.replyWith(0, Payload().i32s({0}).f64s({0, 0}).bytes);
    for (bool column : {false, true}) {
        nextCall();
        setContext(n, {"vapour"});
        if (c.property) sd::pushString(c.propertyName);
        pushComposition(c.composition, column);
        sd::pushString(c.specName1);
        sd::pushDouble(specValue1);
        sd::pushString(c.specName2);
        sd::pushDouble(specValue2);
        run(c.property ? L"getEquilibriumProperty" : L"getEquilibrium");
        EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    }
    ASSERT_EQ(platform.requests.size(), 2u);
    const std::vector<std::byte>& r = platform.requests[0];
    EXPECT_EQ(platform.requests[1], r);  // a row and a column make the same request

    const std::size_t at = 8 * std::size_t(n);
    EXPECT_EQ(loadInt32(r.data()), c.property ? 17 : 16);
    for (std::size_t i = 0; i < c.composition.size(); ++i)
        EXPECT_EQ(float64BitsAt(r, 4 + 8 * i), bitsOf(c.composition[i])) << "compound " << i + 1;
    EXPECT_EQ(float64BitsAt(r, 4 + at), bitsOf(specValue1));
    EXPECT_EQ(float64BitsAt(r, 12 + at), bitsOf(specValue2));
    std::size_t next = 20 + at;
    std::vector<std::string> texts = {c.specName1, c.specName2};
    if (c.property) texts.push_back(c.propertyName);
    for (const std::string& text : texts) {
        EXPECT_EQ(textAt(r, next), text) << "at " << next;
        next += text.size() + 1;
    }
    EXPECT_EQ(r[next], std::byte{0xAA});  // the request ends there
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EquilibriumRequest,
    ::testing::Values(
        RequestCase{"OneCompound", false, {1.0}, "temperature", "pressure", ""},
        // 0.4 at 4, 0.6 at 12, the values at 20 and 28, the names from 36.
        RequestCase{"TwoCompounds", false, {0.4, 0.6}, "T", "P", ""},
        RequestCase{"ThreeCompoundsOddValues", false, {5e-324, std::numeric_limits<double>::quiet_NaN(), -0.0},
                    "enthalpy", "pressure", ""},
        RequestCase{"EmptyNames", false, {0.5, 0.5}, "", "", ""},
        RequestCase{"PropertyOneCompound", true, {1.0}, "T", "P", "density"},
        RequestCase{"PropertyThreeCompounds", true, {0.2, 0.3, 0.5}, "temperature", "vapourFraction", "enthalpy"},
        RequestCase{"PropertyThreeEmptyTexts", true, {0.25, 0.75}, "", "", ""}),
    caseName<RequestCase>);

TEST_F(Equilibrium, PropertyIsOneRealAtOffset4) {
    for (double value : {-0.0, 5e-324, 0.1, std::numeric_limits<double>::infinity()}) {
        nextCall();
        setContext(1, {});
        platform.replyWith(0, Payload().f64s({value}).bytes);
        sd::pushString("density");
        sd::pushDouble(1);
        sd::pushString("T");
        sd::pushDouble(300);
        sd::pushString("P");
        sd::pushDouble(1e5);
        run(L"getEquilibriumProperty");
        EXPECT_TRUE(messages().empty());
        ASSERT_EQ(scilabDoubleAssigned(1), 7);
        EXPECT_EQ(scilabDoubleAssignedCount(), 1);
        ASSERT_EQ(scilabDoubleVarType(7), sci_matrix);
        EXPECT_FALSE(scilabDoubleVarIsComplex(7));
        ASSERT_EQ(scilabDoubleVarRows(7), 1);
        ASSERT_EQ(scilabDoubleVarCols(7), 1);
        EXPECT_EQ(bitsOf(*scilabDoubleVarReal(7)), bitsOf(value));
    }
}

// ----------------------------------------------------------------- arguments

// getEquilibrium(composition, "T", 300, "P", 1e5) and
// getEquilibriumProperty("H", composition, "T", 300, "P", 1e5), with two
// compounds.
std::vector<Push> goodArguments(bool property) {
    std::vector<Push> args = {[] { sd::pushDoubles(1, 2, {0.4, 0.6}); }, [] { sd::pushString("T"); },
                              [] { sd::pushDouble(300); },                [] { sd::pushString("P"); },
                              [] { sd::pushDouble(1e5); }};
    if (property) args.insert(args.begin(), [] { sd::pushString("H"); });
    return args;
}
void pushGoodArguments(bool property) {
    for (const Push& push : goodArguments(property)) push();
}

const wchar_t kEq[] = L"getEquilibrium";
const wchar_t kProp[] = L"getEquilibriumProperty";

struct CountCase {
    const char* name;
    const wchar_t* function;
    int outputCount;
    bool accepted;
};

class EquilibriumOutputCount : public Equilibrium, public ::testing::WithParamInterface<CountCase> {};

TEST_P(EquilibriumOutputCount, IsCheckedBeforeAnythingIsSent) {
    const CountCase& c = GetParam();
    const bool property = std::wstring(c.function) == L"getEquilibriumProperty";
    setContext(2, {"vapour"});
    platform.replyWith(0, Payload().i32s({0}).f64s({0, 0}).bytes);
    scilabDoubleSetOutputCount(c.outputCount);
    pushGoodArguments(property);
    run(c.function);
    if (c.accepted) {
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(requestsSent(), 1);
    } else {
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].kind, SCILAB_DOUBLE_API_CHECK);
        EXPECT_EQ(requestsSent(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EquilibriumOutputCount,
                         ::testing::Values(CountCase{"Statement", kEq, 0, true}, CountCase{"Five", kEq, 5, true},
                                           CountCase{"Six", kEq, 6, false},
                                           CountCase{"PropertyStatement", kProp, 0, true},
                                           CountCase{"PropertyTwo", kProp, 2, false}),
                         caseName<CountCase>);

// ------------------------------------------------------- the equilibrium reply

// The two functions that get an equilibrium reply, each with its arguments
// for the current compound count.
struct Caller {
    const char* name;
    const wchar_t* function;
    int inputs;
    void (*push)();
};

const Caller kFeedCaller{"getFeedEquilibrium", L"getFeedEquilibrium", 1, [] { sd::pushDouble(1); }};
const Caller kEquilibriumCaller{"getEquilibrium", L"getEquilibrium", 5, [] {
                                    std::vector<double> composition(std::size_t(gateway::state().compoundCount), 0.5);
                                    pushComposition(composition, false);
                                    sd::pushString("T");
                                    sd::pushDouble(300);
                                    sd::pushString("P");
                                    sd::pushDouble(1e5);
                                }};

// A whole reply: the phases' positions, one value per phase, the values by
// compound and then by phase, and the two single values.
struct EquilibriumReply {
    std::vector<std::int32_t> positions;
    std::vector<double> phaseValues;
    std::vector<double> byCompound;  // compound 1 in every phase, then compound 2, ...
    double single1, single2;

    std::vector<std::byte> bytes() const {
        return Payload()
            .i32s({static_cast<std::int32_t>(positions.size())})
            .i32s(positions)
            .f64s(phaseValues)
            .f64s(byCompound)
            .f64s({single1, single2})
            .bytes;
    }
};

// Phase p's value 0.5 + p; compound c in phase p 100 + c * P + p.
EquilibriumReply replyFor(std::vector<std::int32_t> positions, std::int32_t compoundCount) {
    EquilibriumReply reply{std::move(positions), {}, {}, 350.25, -1.5};
    const std::size_t phases = reply.positions.size();
    for (std::size_t p = 0; p < phases; ++p) reply.phaseValues.push_back(0.5 + double(p));
    for (std::size_t k = 0; k < phases * std::size_t(compoundCount); ++k) reply.byCompound.push_back(100.0 + double(k));
    return reply;
}

struct DecodeCase {
    const char* name;
    std::int32_t compoundCount;
    std::vector<std::string> labels;
    std::vector<std::int32_t> positions;
    std::vector<std::string> phases;  // output 1
};

class EquilibriumDecode : public Equilibrium,
                          public ::testing::WithParamInterface<std::tuple<Caller, DecodeCase>> {};

TEST_P(EquilibriumDecode, FiveResultsFromTheReply) {
    const auto& [caller, c] = GetParam();
    setContext(c.compoundCount, c.labels);
    const EquilibriumReply reply = replyFor(c.positions, c.compoundCount);
    platform.replyWith(0, reply.bytes());
    scilabDoubleSetOutputCount(5);
    caller.push();
    run(caller.function);
    ASSERT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    ASSERT_EQ(scilabDoubleAssignedCount(), 5);
    const int phases = static_cast<int>(c.positions.size());
    auto at = [&](int k) {
        EXPECT_EQ(scilabDoubleAssigned(k), caller.inputs + k);
        return caller.inputs + k;
    };
    auto expectReal = [](int position, int rows, int cols, const std::vector<double>& values) {
        ASSERT_EQ(scilabDoubleVarType(position), sci_matrix);
        EXPECT_FALSE(scilabDoubleVarIsComplex(position));
        ASSERT_EQ(scilabDoubleVarRows(position), rows);
        ASSERT_EQ(scilabDoubleVarCols(position), cols);
        EXPECT_EQ(bitsOf(scilabDoubleVarReal(position), values.size()), bitsOf(values));
    };

    const int labels = at(1);
    if (phases == 0) {
        expectReal(labels, 0, 0, {});  // no labels: [], never an empty string matrix
    } else {
        ASSERT_EQ(scilabDoubleVarType(labels), sci_strings);
        EXPECT_EQ(scilabDoubleVarRows(labels), phases);
        EXPECT_EQ(scilabDoubleVarCols(labels), 1);
        EXPECT_EQ(sd::strings(labels), c.phases);
    }
    expectReal(at(2), phases, 1, reply.phaseValues);
    // Scilab stores column-major, so the host's order (compound by compound,
    // each over all phases) is the storage order of a phases x compounds
    // matrix: row p is the phase of label p.
    expectReal(at(3), phases, c.compoundCount, reply.byCompound);
    expectReal(at(4), 1, 1, {reply.single1});
    expectReal(at(5), 1, 1, {reply.single2});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EquilibriumDecode,
    ::testing::Combine(
        ::testing::Values(kFeedCaller, kEquilibriumCaller),
        ::testing::Values(DecodeCase{"LabelsInReplyOrder", 2, {"A", "B"}, {2, 1}, {"B", "A"}},
                          // Three phases: the values after the positions stand at odd offsets.
                          DecodeCase{"ThreePhasesThreeCompounds", 3, {"vapour", "liquid", "aqueous"}, {3, 1, 2},
                                     {"aqueous", "vapour", "liquid"}},
                          DecodeCase{"RepeatedPosition", 1, {"A", "B"}, {1, 1, 2}, {"A", "A", "B"}},
                          DecodeCase{"OnePhaseOfMany", 2, {"A", "B", "C"}, {3}, {"C"}},
                          DecodeCase{"ZeroPhases", 3, {"A", "B"}, {}, {}})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST_F(Equilibrium, ZeroPhasesTakeTheSingleValuesFromOffsets8And16) {
    setContext(2, {"A"});
    platform.replyWith(0, Payload().i32s({0}).f64s({7.5, -0.25}).bytes);
    scilabDoubleSetOutputCount(5);
    sd::pushDouble(4);
    run(L"getFeedEquilibrium");
    ASSERT_TRUE(messages().empty());
    // No phase labels: [], never an empty string matrix.
    EXPECT_EQ(scilabDoubleVarType(2), sci_matrix);
    EXPECT_EQ(scilabDoubleVarRows(2), 0);
    EXPECT_EQ(scilabDoubleVarCols(2), 0);
    EXPECT_EQ(scilabDoubleVarRows(4), 0);
    EXPECT_EQ(scilabDoubleVarCols(4), 2);
    EXPECT_EQ(*scilabDoubleVarReal(5), 7.5);
    EXPECT_EQ(*scilabDoubleVarReal(6), -0.25);
}

// Before vantorelInit there are no compounds and no phase names: a reply
// without phases still gives its results, one that names a phase cannot.
TEST_F(Equilibrium, FeedEquilibriumBeforeVantorelInit) {
    platform.replyWith(0, Payload().i32s({0}).f64s({1, 2}).bytes);
    scilabDoubleSetOutputCount(3);
    sd::pushDouble(1);
    run(L"getFeedEquilibrium");
    ASSERT_TRUE(messages().empty());
    EXPECT_EQ(scilabDoubleAssignedCount(), 3);
    EXPECT_EQ(scilabDoubleVarRows(4), 0);
    EXPECT_EQ(scilabDoubleVarCols(4), 0);

    nextCall();
    platform.replyWith(0, Payload().i32s({1, 1}).f64s({1, 2, 3}).bytes);
    sd::pushDouble(1);
    run(L"getFeedEquilibrium");
    expectOnly("getFeedEquilibrium: the reply names phase 1, but vantorelInit declared 0 phase names\n");
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);
}

struct CutCase {
    const char* name;
    int outputs;
    std::size_t blockSize;  // the block ends there
    int assigned;           // outputs made; fewer than asked: the reply ran past
};

class EquilibriumCut : public Equilibrium, public ::testing::WithParamInterface<CutCase> {};

// Two phases, two compounds: output 1 needs the reply up to byte 16, output 2
// up to 32, output 3 up to 64, outputs 4 and 5 up to 72 and 80. Nothing
// beyond the last output asked for is read; a reply that stops short keeps
// the outputs already made.
TEST_P(EquilibriumCut, ReadsOnlyWhatTheAskedOutputsNeed) {
    const CutCase& c = GetParam();
    platform.block.assign(c.blockSize, std::byte{0});
    resetModuleState(platform, dir, "H1");
    setContext(2, {"A", "B"});
    std::vector<std::byte> payload = replyFor({2, 1}, 2).bytes();
    payload.resize(c.blockSize - kPayloadOffset);
    platform.replyWith(0, payload);
    scilabDoubleSetOutputCount(c.outputs);
    sd::pushDouble(1);
    run(L"getFeedEquilibrium");
    EXPECT_EQ(requestsSent(), 1);
    if (c.assigned == c.outputs) {
        EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    } else {
        expectOnly("getFeedEquilibrium: the reply runs past the end of the shared memory block\n");
    }
    EXPECT_EQ(scilabDoubleAssignedCount(), c.assigned);
    for (int k = 1; k <= c.assigned; ++k) EXPECT_EQ(scilabDoubleAssigned(k), 1 + k);
    if (c.assigned >= 1) {
        EXPECT_EQ(sd::strings(2), (std::vector<std::string>{"B", "A"}));
    }
    if (c.assigned >= 3) {
        EXPECT_EQ(scilabDoubleVarReal(4)[3], 103.0);
    }
    if (c.assigned == 5) {
        EXPECT_EQ(*scilabDoubleVarReal(6), -1.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EquilibriumCut,
                         ::testing::Values(CutCase{"OneOutputExactly", 1, 16, 1},
                                           CutCase{"OneOutputPositionCut", 1, 15, 0},
                                           CutCase{"TwoOutputsExactly", 2, 32, 2},
                                           CutCase{"ThreeOutputsExactly", 3, 64, 3},
                                           CutCase{"ThreeOutputsLastValueCut", 3, 63, 2},
                                           CutCase{"FourOutputsExactly", 4, 72, 4},
                                           CutCase{"FiveOutputsExactly", 5, 80, 5},
                                           CutCase{"FiveOutputsLastSingleCut", 5, 79, 4},
                                           CutCase{"FiveOutputsPhaseValuesCut", 5, 31, 1}),
                         caseName<CutCase>);

struct RefusedCase {
    const char* name;
    std::vector<std::byte> reply;
    std::string message;  // behind the function's name
};

class EquilibriumRefused : public Equilibrium,
                           public ::testing::WithParamInterface<std::tuple<Caller, RefusedCase>> {};

// Labels A and B; five outputs asked, none made.
TEST_P(EquilibriumRefused, ReplyTheContextCannotNameAssignsNothing) {
    const auto& [caller, c] = GetParam();
    setContext(2, {"A", "B"});
    platform.replyWith(0, c.reply);
    scilabDoubleSetOutputCount(5);
    caller.push();
    run(caller.function);
    EXPECT_EQ(requestsSent(), 1);
    expectOnly(std::string(caller.name) + ": " + c.message);
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);
}

std::vector<std::byte> phasesReply(std::vector<std::int32_t> positions) { return replyFor(positions, 2).bytes(); }
std::vector<std::byte> countOnly(std::int32_t phaseCount) { return Payload().i32s({phaseCount}).bytes; }

INSTANTIATE_TEST_SUITE_P(
    Cases, EquilibriumRefused,
    ::testing::Combine(
        ::testing::Values(kFeedCaller, kEquilibriumCaller),
        ::testing::Values(
            RefusedCase{"PositionZero", phasesReply({1, 0}),
                        "the reply names phase 0, but vantorelInit declared 2 phase names\n"},
            RefusedCase{"PositionPastTheLabels", phasesReply({2, 3}),
                        "the reply names phase 3, but vantorelInit declared 2 phase names\n"},
            RefusedCase{"PositionNegative", phasesReply({-1}),
                        "the reply names phase -1, but vantorelInit declared 2 phase names\n"},
            RefusedCase{"NegativeCount", countOnly(-1), "the reply gives a negative number of phases (-1)\n"},
            RefusedCase{"MostNegativeCount", countOnly(INT32_MIN),
                        "the reply gives a negative number of phases (-2147483648)\n"},
            // 1023 positions end at byte 4100 of the 4096.
            RefusedCase{"CountPastTheBlock", countOnly(1023),
                        "the reply runs past the end of the shared memory block\n"},
            RefusedCase{"LargestCount", countOnly(INT32_MAX),
                        "the reply runs past the end of the shared memory block\n"})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// ------------------------------------------------------------- API failures

INSTANTIATE_TEST_SUITE_P(
    Equilibrium, ApiSweep,
    ::testing::Values(SweepCase{"getEquilibrium", L"getEquilibrium",
                                [] {
                                    setContext(2, {"vapour", "liquid"});
                                    scilabDoubleSetOutputCount(5);
                                    pushGoodArguments(false);
                                },
                                replyFor({2, 1}, 2).bytes()},
                      SweepCase{"getEquilibriumProperty", L"getEquilibriumProperty",
                                [] {
                                    setContext(2, {});
                                    pushGoodArguments(true);
                                },
                                Payload().f64s({1.25}).bytes}),
    sweepCaseName);

}  // namespace
}  // namespace vantorel::testing
