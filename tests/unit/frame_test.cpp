// The handler frame, seen through the built handlers: count checks, the
// initialisation test, the call cycle's failures as the user sees them, and
// API errors while results are made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "api_sweep.h"
#include "block_bytes.h"
#include "script_arguments.h"

namespace vantorel::testing {
namespace {

using platform::TimeoutAnswer;
using platform::WaitResult;
namespace sd = scilab_double;

class Frame : public GatewayTest {};

const char kTooLarge[] = "the request does not fit in the shared memory block\n";
const char kPastEnd[] = "the reply runs past the end of the shared memory block\n";

struct OutputCountCase {
    int outputCount;
    bool accepted;
};

class OutputCount : public GatewayTest, public ::testing::WithParamInterface<OutputCountCase> {};

// A statement call asks for 0 outputs; it counts as the one default output.
TEST_P(OutputCount, StatementCallsAreAcceptedOtherCountsCheckedByTheApi) {
    platform.replyWith(0, int32Bytes(2));
    scilabDoubleSetOutputCount(GetParam().outputCount);
    run(L"getNumberOfFeeds");
    if (GetParam().accepted) {
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(scilabDoubleAssigned(1), 1);
    } else {
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].kind, SCILAB_DOUBLE_API_CHECK);
        EXPECT_EQ(requestsSent(), 0);
        EXPECT_EQ(scilabDoubleAssignedCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, OutputCount,
                         ::testing::Values(OutputCountCase{0, true}, OutputCountCase{1, true},
                                           OutputCountCase{2, false}, OutputCountCase{3, false}));

TEST_F(Frame, WrongInputCountIsTheApisMessageAndSendsNothing) {
    for (const wchar_t* name : {L"getNumberOfFeeds", L"getNumberOfProducts", L"getUnitOperationName"}) {
        nextCall();
        sd::pushDouble(1);
        run(name);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].kind, SCILAB_DOUBLE_API_CHECK);
    }
    nextCall();
    run(L"logMessage");  // none where one is needed
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].kind, SCILAB_DOUBLE_API_CHECK);
    EXPECT_EQ(requestsSent(), 0);
}

// ------------------------------------------------------ initialisation error

struct InitErrorCase {
    const char* name;
    const char* idText;  // null: no ID file
    void (*script)(FakePlatform&);
    std::string initError;
};

class InitError : public GatewayTest, public ::testing::WithParamInterface<InitErrorCase> {};

TEST_P(InitError, BlocksEveryFunctionButVantorelInitBehindItsName) {
    const InitErrorCase& c = GetParam();
    FakePlatform failing;
    c.script(failing);
    resetModuleState(failing, dir, c.idText);

    run(L"getUnitOperationName");
    EXPECT_EQ(messages(), (std::vector<Message>{error999("getUnitOperationName: " + c.initError + "\n")}));
    // Before the argument is looked at.
    nextCall();
    sd::pushDouble(1);
    run(L"logMessage");
    EXPECT_EQ(messages(), (std::vector<Message>{error999("logMessage: " + c.initError + "\n")}));
    EXPECT_EQ(failing.count("setEvent"), 0);
    EXPECT_EQ(failing.count("wait"), 0);

    nextCall();
    sd::pushDouble(2);
    sd::pushString("vapour");
    run(L"vantorelInit");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(gateway::state().compoundCount, 2);
    EXPECT_EQ(gateway::state().link.initError(), c.initError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitError,
    ::testing::Values(
        InitErrorCase{"NoIdFile", nullptr, [](FakePlatform&) {}, "Internal error: Failed to open ID file"},
        InitErrorCase{"NoMapping", "H1", [](FakePlatform& p) { p.mappingOpens = false; },
                      "Internal error: failed to open shared memory object to communicate with unit operation"},
        InitErrorCase{"NoView", "H1", [](FakePlatform& p) { p.viewMaps = false; },
                      "Internal error: failed to map shared memory object to communicate with unit operation"},
        InitErrorCase{"NoReplyEvent", "H1", [](FakePlatform& p) { p.replyEventOpens = false; },
                      "Internal error: failed to create events for communication with unit operation"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------- call failures shown

TEST_F(Frame, CancelOnTimeOutThenALateReply) {
    const std::vector<Message> canceled = {error999("Function call canceled on time-out\n")};
    platform.replyWith(0, int32Bytes(9));
    platform.waits = {WaitResult::TimedOut};
    platform.answers = {TimeoutAnswer::Cancel};
    run(L"getNumberOfFeeds");
    EXPECT_EQ(messages(), canceled);
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);

    // The owed reply does not come and the user cancels again: nothing sent.
    nextCall();
    platform.pendingReplies = 0;
    platform.waits = {WaitResult::TimedOut};
    platform.answers = {TimeoutAnswer::Cancel};
    run(L"getNumberOfProducts");
    EXPECT_EQ(messages(), canceled);
    EXPECT_EQ(requestsSent(), 1);

    // It comes; it is dropped and the next call gets its own reply.
    nextCall();
    platform.pendingReplies = 1;
    run(L"getNumberOfProducts");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(requestsSent(), 2);
    ASSERT_EQ(scilabDoubleVarType(1), sci_ints);
    EXPECT_EQ(*static_cast<const int*>(scilabDoubleVarIntegers(1)), 9);
}

// ------------------------------------------- requests and replies in the block

// Every request is written within the block and every reply read within it:
// a request one byte too long is refused before it is sent, a reply that runs
// past the end assigns nothing; one that just fits is served.
struct FitCase {
    const char* name;
    const wchar_t* function;
    std::size_t blockSize;
    std::int32_t compounds;  // the phases are "vapour" and "liquid"
    std::vector<Push> arguments;
    std::function<void(std::vector<std::byte>&)> host;  // writes the reply into the block
    int outputs;          // asked for; as many are assigned when the call succeeds
    const char* message;  // behind "function: "; null: the call succeeds
};

// A reply of status 0 and this payload.
std::function<void(std::vector<std::byte>&)> answer(std::vector<std::byte> payload = {}) {
    return [payload](std::vector<std::byte>& b) {
        storeInt32(b.data(), 0);
        std::copy(payload.begin(), payload.end(), b.begin() + kPayloadOffset);
    };
}
// A property reply: status 0, valueShape, and values to the end of the block.
std::function<void(std::vector<std::byte>&)> valuesToTheEnd(std::int32_t valueShape) {
    return [valueShape](std::vector<std::byte>& b) {
        std::fill(b.begin(), b.end(), std::byte{0x3F});
        storeInt32(b.data(), 0);
        storeInt32(b.data() + 4, valueShape);
    };
}

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class BlockFit : public GatewayTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(BlockFit, RequestAndReplyMustFit) {
    const FitCase& c = GetParam();
    platform.block.assign(c.blockSize, std::byte{0xAA});
    resetModuleState(platform, dir, "H1");
    gateway::state().compoundCount = c.compounds;
    gateway::state().phaseNames = {"vapour", "liquid"};
    platform.host = c.host;
    scilabDoubleSetOutputCount(c.outputs);
    pushArguments(c.arguments);
    run(c.function);
    const std::wstring function = c.function;
    if (c.message == nullptr) {
        EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
        EXPECT_EQ(requestsSent(), 1);
        const bool handsOver = function.rfind(L"set", 0) == 0 || function == L"logMessage";
        EXPECT_EQ(scilabDoubleAssignedCount(), handsOver ? 0 : c.outputs);
        return;
    }
    const std::string message = std::string(function.begin(), function.end()) + ": " + c.message;
    if (std::string(c.message) == kTooLarge) {
        expectRefused(message);
        return;
    }
    EXPECT_EQ(messages(), (std::vector<Message>{error999(message)}));
    EXPECT_EQ(requestsSent(), 1);
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);
}

std::vector<Push> equilibriumArguments(bool property) {
    std::vector<Push> args = {row({0.2, 0.3, 0.5}), text("T"), number(300), text("P"), number(1e5)};
    if (property) args.insert(args.begin(), text("H"));
    return args;
}
std::vector<Push> productArguments() {
    return {number(1), number(1), column({0.2, 0.3, 0.5}), text("a"), number(1), text("b"), number(2)};
}
std::vector<Push> singlePhaseArguments(int compounds) {
    return {text("h"), text("v"), number(1), number(2), row(std::vector<double>(std::size_t(compounds), 0.5))};
}
std::vector<Push> twoPhaseArguments(int compounds) {
    const Push x = row(std::vector<double>(std::size_t(compounds), 0.5));
    return {text("k"), text("a"), text("b"), number(1), number(2), x, x};
}
std::vector<Push> nameOf(std::size_t length, std::vector<Push> then = {}) {
    then.insert(then.begin(), text(std::string(length, 'n')));
    return then;
}

const auto kNothing = answer();
const auto kParameterReply = answer(Payload().i32(1).i32(0).bytes);

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockFit,
    ::testing::Values(
        FitCase{"CodeAloneDoesNotFit", L"getNumberOfFeeds", 3, 0, {}, answer(int32Bytes(2)), 1, kTooLarge},
        // logMessage: code, text and NUL; a cut message ends at 2037.
        FitCase{"LogFillsTheBlock", L"logMessage", 64, 0, {text(std::string(59, 'm'))}, kNothing, 1, nullptr},
        FitCase{"LogNulPastTheEnd", L"logMessage", 64, 0, {text(std::string(60, 'm'))}, kNothing, 1, kTooLarge},
        FitCase{"LogCutFillsTheBlock", L"logMessage", 2038, 0, {text(std::string(3000, 'm'))}, kNothing, 1, nullptr},
        FitCase{"LogCutOneByteOver", L"logMessage", 2037, 0, {text(std::string(3000, 'm'))}, kNothing, 1, kTooLarge},
        FitCase{"LogEmptyWithCodeAlone", L"logMessage", 4, 0, {text("")}, kNothing, 1, kTooLarge},
        // A 64-byte block: code 4, name n + 1, then 4 + 8 for a real, 4 + m + 1 for a text.
        FitCase{"SetRealFillsTheBlock", L"setParameter", 64, 0, nameOf(47, {number(1)}), kParameterReply, 1, nullptr},
        FitCase{"SetRealOneByteOver", L"setParameter", 64, 0, nameOf(48, {number(1)}), kParameterReply, 1, kTooLarge},
        FitCase{"SetTextFillsTheBlock", L"setParameter", 64, 0, nameOf(2, {text(std::string(52, 't'))}),
                kParameterReply, 1, nullptr},
        FitCase{"SetTextOneByteOver", L"setParameter", 64, 0, nameOf(2, {text(std::string(53, 't'))}),
                kParameterReply, 1, kTooLarge},
        FitCase{"SetNameAloneTooLong", L"setParameter", 64, 0,
                nameOf(100, {[] { scilab_double::pushBoolean(true); }}), kParameterReply, 1, kTooLarge},
        FitCase{"GetNameFillsTheBlock", L"getParameter", 64, 0, nameOf(59), kParameterReply, 1, nullptr},
        FitCase{"GetNameOneByteOver", L"getParameter", 64, 0, nameOf(60), kParameterReply, 1, kTooLarge},
        // Code, a name of 7 and its NUL, the real: 20 bytes.
        FitCase{"TDependentFillsTheBlock", L"getTDependentProperty", 20, 0, nameOf(7, {number(1)}), kNothing, 1,
                nullptr},
        FitCase{"TDependentOneByteOver", L"getTDependentProperty", 20, 0, nameOf(8, {number(1)}), kNothing, 1,
                kTooLarge},
        FitCase{"PDependentFillsTheBlock", L"getPDependentProperty", 20, 0, nameOf(7, {number(1)}), kNothing, 1,
                nullptr},
        FitCase{"PDependentOneByteOver", L"getPDependentProperty", 20, 0, nameOf(8, {number(1)}), kNothing, 1,
                kTooLarge},
        // Three compounds and the names "a" and "b": 60 bytes.
        FitCase{"ProductFillsTheBlock", L"setProduct", 60, 3, productArguments(), kNothing, 1, nullptr},
        FitCase{"ProductLastNulPastTheEnd", L"setProduct", 59, 3, productArguments(), kNothing, 1, kTooLarge},
        FitCase{"ProductCompositionCut", L"setProduct", 40, 3, productArguments(), kNothing, 1, kTooLarge},
        // Three compounds and the names "T", "P" (and "H"): 48 bytes (and 50). No phases, or the property's value.
        FitCase{"EquilibriumFillsTheBlock", L"getEquilibrium", 48, 3, equilibriumArguments(false),
                answer(int32Bytes(0)), 1, nullptr},
        FitCase{"EquilibriumLastNulPastTheEnd", L"getEquilibrium", 47, 3, equilibriumArguments(false),
                answer(int32Bytes(0)), 1, kTooLarge},
        FitCase{"EquilibriumCompositionCut", L"getEquilibrium", 20, 3, equilibriumArguments(false),
                answer(int32Bytes(0)), 1, kTooLarge},
        FitCase{"EquilibriumPropertyFillsTheBlock", L"getEquilibriumProperty", 50, 3, equilibriumArguments(true),
                answer(Payload().f64s({1}).bytes), 1, nullptr},
        FitCase{"EquilibriumPropertyNameNulPastTheEnd", L"getEquilibriumProperty", 49, 3, equilibriumArguments(true),
                answer(Payload().f64s({1}).bytes), 1, kTooLarge},
        // Short texts: single phase sends 20 + 8n + 4 bytes, two phases 20 + 16n + 6.
        FitCase{"SinglePhaseRequestFillsTheBlock", L"getSinglePhaseProperty", 48, 3, singlePhaseArguments(3),
                valuesToTheEnd(0), 1, nullptr},
        FitCase{"SinglePhaseRequestOneByteOver", L"getSinglePhaseProperty", 47, 3, singlePhaseArguments(3),
                valuesToTheEnd(0), 1, kTooLarge},
        FitCase{"SinglePhaseRowFits", L"getSinglePhaseProperty", 64, 3, singlePhaseArguments(3), valuesToTheEnd(1), 1,
                nullptr},
        FitCase{"SinglePhaseMatrixPastTheEnd", L"getSinglePhaseProperty", 64, 3, singlePhaseArguments(3),
                valuesToTheEnd(2), 1, kPastEnd},
        FitCase{"TwoPhaseRequestFillsTheBlock", L"getTwoPhaseProperty", 58, 2, twoPhaseArguments(2),
                valuesToTheEnd(0), 1, nullptr},
        FitCase{"TwoPhaseRequestOneByteOver", L"getTwoPhaseProperty", 57, 2, twoPhaseArguments(2),
                valuesToTheEnd(0), 1, kTooLarge},
        // 8 + 72 bytes: the first matrix ends with the block.
        FitCase{"TwoPhaseMatrixEndsWithTheBlock", L"getTwoPhaseProperty", 80, 3, twoPhaseArguments(3),
                valuesToTheEnd(2), 1, nullptr},
        FitCase{"TwoPhaseMatricesFirstPastTheEnd", L"getTwoPhaseProperty", 79, 3, twoPhaseArguments(3),
                valuesToTheEnd(4), 2, kPastEnd},
        // Both results are one answer: neither is assigned.
        FitCase{"TwoPhaseMatricesSecondPastTheEnd", L"getTwoPhaseProperty", 80, 3, twoPhaseArguments(3),
                valuesToTheEnd(4), 2, kPastEnd}),
    caseName<FitCase>);

// A text without its NUL in a large block is found to have none before
// anything is copied: the call allocates no more than it does in a small one.
TEST_F(Frame, ATextWithoutItsNulInALargeBlockIsNotCopied) {
    for (const auto& [status, function] : std::vector<std::pair<int, const wchar_t*>>{
             {0, L"getUnitOperationName"}, {0, L"getPropertyUnitOfMeasure"}, {1, L"getNumberOfFeeds"}}) {
        const std::string name(function, function + std::wcslen(function));
        std::vector<long> allocations;
        for (const std::size_t size : {std::size_t(64), std::size_t(32) << 20}) {
            nextCall();
            std::vector<std::byte> block(size, std::byte{'x'});
            storeInt32(block.data(), status);
            platform.block = block;
            resetModuleState(platform, dir, "H1");
            platform.host = [&block](std::vector<std::byte>& b) { b = block; };
            if (name == "getPropertyUnitOfMeasure") sd::pushString("enthalpy");
            failAllocation(0);
            run(function);
            allocations.push_back(countedAllocations());
            EXPECT_EQ(messages(), (std::vector<Message>{
                                      error999(name + ": the reply runs past the end of the shared memory block\n")}));
        }
        EXPECT_EQ(allocations[1], allocations[0]) << name;
    }
}

// ---------------------------------------------- texts the host writes over

// The host writes the block while the gateway hands the reply's texts to
// Scilab, which measures each text itself: it must get the texts as far as
// the NULs the gateway found, not as far as the next NUL it meets.
struct OverwrittenTextCase {
    const char* name;
    const wchar_t* function;
    bool takesName;                     // a constant's name as argument 1
    std::int32_t compoundCount;
    std::vector<std::byte> payload;     // behind the status
    std::vector<std::size_t> nuls;      // block offsets the host overwrites
    std::vector<std::string> texts;     // what Scilab must get
};

class OverwrittenTexts : public GatewayTest, public ::testing::WithParamInterface<OverwrittenTextCase> {};

TEST_P(OverwrittenTexts, ReachScilabAsTheyWereChecked) {
    const OverwrittenTextCase& c = GetParam();
    gateway::state().compoundCount = c.compoundCount;
    platform.replyWith(0, c.payload);
    struct HostWrite {
        std::vector<std::byte>* block;
        const std::vector<std::size_t>* nuls;
    } write{&platform.block, &c.nuls};
    scilabDoubleOnCall("createMatrixOfString", [](void* data) {
        auto* w = static_cast<HostWrite*>(data);
        for (std::size_t offset : *w->nuls) (*w->block)[offset] = std::byte{'X'};
    }, &write);
    if (c.takesName) sd::pushString("name");
    run(c.function);
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    EXPECT_EQ(sd::strings(scilabDoubleAssigned(1)), c.texts);
}

std::vector<std::byte> concat(std::initializer_list<std::vector<std::byte>> parts) {
    std::vector<std::byte> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverwrittenTexts,
    ::testing::Values(
        OverwrittenTextCase{"OneText", L"getUnitOperationName", false, 0, concat({textBytes("Flash"), textBytes("tail")}),
                            {9}, {"Flash"}},
        OverwrittenTextCase{"TextPerCompound", L"getCompoundConstant", true, 2,
                            concat({int32Bytes(1), textBytes("ab"), textBytes("cd"), textBytes("zz")}), {10, 13},
                            {"ab", "cd"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------- API errors, handlers

// Each API call of a successful run fails in turn: printError shows it, it is
// the only message, only the outputs assigned before it stay assigned, and
// the request is sent exactly when the failure comes after the run sent it.
// The same call once more, on the module state the failure left, is the
// successful run again: no message, the same results, the same request.
TEST_P(ApiSweep, EachFailureIsPrintedAndStopsTheHandlerAndTheNextCallWorks) {
    const SweepCase& c = GetParam();
    int sentAtCall = -1;  // API calls made before the request was sent
    auto runOnce = [&](FakePlatform& host) {
        resetModuleState(host, dir, "H1");
        host.replyWith(0, c.reply);
        auto answer = host.host;
        host.host = [&, answer](std::vector<std::byte>& block) {
            if (sentAtCall < 0) sentAtCall = scilabDoubleCallCount();
            answer(block);
        };
        c.push();
        run(c.function);
    };
    FakePlatform first;
    runOnce(first);
    ASSERT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    const SweepResult expected = sweepResult(first);
    const std::vector<sd::FailableCall> sweep = sd::failableCalls();
    const std::vector<std::string> made = sd::calls();
    const int sendPoint = sentAtCall < 0 ? static_cast<int>(made.size()) : sentAtCall;
    auto assignedBefore = [&](int index) {
        return static_cast<int>(std::count(made.begin(), made.begin() + index, "assignOutputVariable"));
    };
    for (const auto& [call, n, index] : sweep) {
        nextCall();
        scilabDoubleFailCall(call.c_str(), n);
        FakePlatform host;
        runOnce(host);
        EXPECT_EQ(messages(), (std::vector<Message>{{SCILAB_DOUBLE_PRINT_ERROR, 999, call + ": injected failure"}}))
            << call << " #" << n;
        EXPECT_EQ(scilabDoubleAssignedCount(), assignedBefore(index)) << call << " #" << n;
        EXPECT_EQ(host.count("setEvent"), index >= sendPoint ? 1 : 0) << call << " #" << n;

        nextCall();
        host.requests.clear();
        std::fill(host.block.begin(), host.block.end(), std::byte{0xAA});
        c.push();
        run(c.function);
        EXPECT_TRUE(messages().empty()) << "after " << call << " #" << n << ": " << ::testing::PrintToString(messages());
        const SweepResult again = sweepResult(host);
        EXPECT_EQ(again.outputs, expected.outputs) << "after " << call << " #" << n;
        EXPECT_EQ(again.request, expected.request) << "after " << call << " #" << n;
    }
    EXPECT_FALSE(sweep.empty());
    RecordProperty("faults_injected", static_cast<int>(sweep.size()));
}

INSTANTIATE_TEST_SUITE_P(
    UnitQueries, ApiSweep,
    ::testing::Values(SweepCase{"getNumberOfFeeds", L"getNumberOfFeeds", [] {}, int32Bytes(1)},
                      SweepCase{"getNumberOfProducts", L"getNumberOfProducts", [] {}, int32Bytes(1)},
                      SweepCase{"getUnitOperationName", L"getUnitOperationName", [] {}, textBytes("Flash")},
                      SweepCase{"logMessage", L"logMessage", [] { sd::pushString("hello"); }, {}},
                      SweepCase{"vantorelInit", L"vantorelInit",
                                [] {
                                    sd::pushDouble(2);
                                    sd::pushStrings(1, 2, {"vapour", "liquid"});
                                },
                                {}}),
    sweepCaseName);

}  // namespace
}  // namespace vantorel::testing
