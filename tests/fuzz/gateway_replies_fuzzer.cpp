// Plays the unit operation host to the real handlers. The input picks a
// script context, a block size and up to four calls; each call has its
// function (any of the nineteen), its arguments (any type the Scilab API
// double holds, wrong ones included), its output count, an API call that
// fails, how the host behaves, and the bytes the host writes into the block
// as its reply. The block is a heap allocation of exactly its size, so
// AddressSanitizer stops any access outside it; LeakSanitizer looks at
// every input.
//
// Besides crashes it stops on: a call the double calls misuse (one real
// Scilab would reject or crash on), a handler that returns non-zero, a call
// that shows more than one message, a call that shows none yet leaves a
// result unassigned, a request sent incomplete or under another code, and a
// module state that no longer serves a good host.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "gateway/function_table.h"
#include "gateway/module_state.h"
#include "gateway/scilab_api.h"
#include "hostend/request_decoder.h"
#include "scilab_double.h"
#include "tests/common/temp_dir.h"

extern "C" int VantorelFunctions(wchar_t* name);

namespace {

using namespace vantorel;
using testing::FakePlatform;
using platform::TimeoutAnswer;
using platform::WaitResult;

constexpr std::size_t kLargestBlock = 4096;
constexpr int kMostCalls = 4;
// Matrices stay small; a composition needs the compound count, when it is one of these.
constexpr int kLargestDimension = 16;

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "fuzz_gateway_replies: %s\n", what.c_str());
    std::abort();
}

// The ID file the link attaches through, in a directory of its own.
// (setReport writes its report file into the current directory, and the
// fake platform deletes it again at the end of the call.)
class IdFile {
public:
    IdFile() : path_(directory_.write("ID", "H1")) {}
    const char* path() const { return path_.c_str(); }

private:
    vantorel::testing::TempDir directory_;
    std::string path_;
};

IdFile& idFile() {
    static IdFile file;
    return file;
}

// The functions that hand something to the host and return nothing.
bool returnsNothing(const gateway::FunctionRow& row) {
    namespace fn = gateway::fn;
    for (const gateway::FunctionRow* r : {&fn::vantorelInit, &fn::setProduct, &fn::setReport, &fn::setParameter,
                                          &fn::logMessage})
        if (r == &row) return true;
    return false;
}

// A dimension: mostly those the handlers look for, 1 and the compound count.
int dimension(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return 1;
    case 1: return std::clamp(gateway::state().compoundCount, 0, kLargestDimension);
    case 2: return 0;
    default: return in.ConsumeIntegralInRange(0, kLargestDimension);
    }
}

double number(FuzzedDataProvider& in) {
    // Small whole numbers (indices, counts) or any bits at all: NaN, infinities, subnormals.
    if (in.ConsumeBool()) return in.ConsumeIntegralInRange(-2, 9);
    return std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
}

// A text; a single one may be long: one character many times, past
// logMessage's cut and past the block.
std::string text(FuzzedDataProvider& in, bool single) {
    if (!single || in.ConsumeBool()) return in.ConsumeRandomLengthString(64);
    const auto length = in.ConsumeIntegralInRange<std::size_t>(0, 2 * kLargestBlock);
    return std::string(length, in.ConsumeIntegralInRange<char>(' ', '~'));
}

enum class ArgumentKind { Real, Complex, Strings, Integers, Booleans, Empty, Other, kMaxValue = Other };

void pushArgument(FuzzedDataProvider& in) {
    const auto kind = in.ConsumeEnum<ArgumentKind>();
    const int rows = dimension(in), cols = dimension(in);
    const auto count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    switch (kind) {
    case ArgumentKind::Real:
    case ArgumentKind::Complex: {
        std::vector<double> real(count), imag(count);
        for (double& v : real) v = number(in);
        for (double& v : imag) v = kind == ArgumentKind::Complex ? number(in) : 0;
        scilabDoublePushDouble(rows, cols, real.data(), kind == ArgumentKind::Complex ? imag.data() : nullptr);
        return;
    }
    case ArgumentKind::Strings: {
        std::vector<std::string> texts(count);
        for (std::string& t : texts) t = text(in, count == 1);
        scilab_double::pushStrings(rows, cols, texts);
        return;
    }
    case ArgumentKind::Integers: {
        // The eight precisions and one Scilab does not have.
        constexpr int kPrecisions[] = {SCI_INT8,  SCI_INT16,  SCI_INT32,  SCI_INT64, SCI_UINT8,
                                       SCI_UINT16, SCI_UINT32, SCI_UINT64, 3};
        const int precision = kPrecisions[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kPrecisions) - 1)];
        std::vector<std::uint8_t> data = in.ConsumeBytes<std::uint8_t>(count * 8);
        data.resize(count * 8);
        scilabDoublePushIntegers(precision, rows, cols, data.data());
        return;
    }
    case ArgumentKind::Booleans: {
        std::vector<int> values(count);
        for (int& v : values) v = in.ConsumeBool() ? in.ConsumeIntegral<int>() : 1;
        scilabDoublePushBooleans(rows, cols, values.data());
        return;
    }
    case ArgumentKind::Empty: scilab_double::pushEmpty(); return;
    case ArgumentKind::Other: {
        // A polynomial, a sparse matrix, a handle, lists, a pointer.
        constexpr int kTypes[] = {sci_poly, sci_sparse, sci_handles, sci_list, sci_tlist, sci_mlist, sci_pointer};
        scilabDoublePushOther(kTypes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTypes) - 1)]);
        return;
    }
    }
}

void scheduleApiFailure(FuzzedDataProvider& in) {
    if (!in.ConsumeBool()) return;
    int failable = 0;
    while (scilabDoubleFailableName(failable) != nullptr) ++failable;
    const char* name = scilabDoubleFailableName(in.ConsumeIntegralInRange(0, failable - 1));
    scilabDoubleFailCall(name, in.ConsumeIntegralInRange(1, 3));
}

enum class HostBehaviour { Answers, AnswersTwice, AnswersLate, NeverAnswers, WaitFails, SignalFails, kMaxValue = SignalFails };

// How the host takes this call's request, and the reply it writes from offset 0.
void scriptHost(FuzzedDataProvider& in, FakePlatform& platform) {
    platform.waits.clear();
    platform.answers.clear();
    platform.setEventWorks = true;
    const auto behaviour = in.ConsumeEnum<HostBehaviour>();
    const TimeoutAnswer answer = in.ConsumeBool() ? TimeoutAnswer::Retry : TimeoutAnswer::Cancel;
    const std::vector<std::byte> reply = in.ConsumeBytes<std::byte>(in.ConsumeIntegralInRange<std::size_t>(0, 2 * kLargestBlock));
    auto write = [reply](std::vector<std::byte>& block) {
        std::copy_n(reply.begin(), std::min(reply.size(), block.size()), block.begin());
    };
    switch (behaviour) {
    case HostBehaviour::Answers: platform.host = write; break;
    case HostBehaviour::AnswersTwice:
        platform.host = [write, &platform](std::vector<std::byte>& block) {
            write(block);
            ++platform.pendingReplies;  // one signal too many
        };
        break;
    case HostBehaviour::AnswersLate:
        platform.host = write;
        platform.waits = {WaitResult::TimedOut};
        platform.answers = {answer};
        break;
    case HostBehaviour::NeverAnswers: platform.host = nullptr; break;
    case HostBehaviour::WaitFails:
        platform.host = write;
        platform.waits = {WaitResult::Failed};
        break;
    case HostBehaviour::SignalFails: platform.setEventWorks = false; break;
    }
}

void checkCall(const gateway::FunctionRow& row, int outputCount, int result, const FakePlatform& platform,
               std::size_t requestsBefore) {
    if (result != 0) fault("a handler returned " + std::to_string(result));
    const std::vector<scilab_double::Message> messages = scilab_double::messages();
    for (const auto& m : messages)
        if (m.kind == SCILAB_DOUBLE_MISUSE) fault("misuse of the Scilab API: " + m.text);
    if (messages.size() > 1) fault("a call showed " + std::to_string(messages.size()) + " messages");
    if (messages.empty() && scilabDoubleInjectedFailures() == 0) {
        const int expected = returnsNothing(row) ? 0 : std::max(1, outputCount);
        if (scilabDoubleAssignedCount() != expected)
            fault("a call that showed nothing assigned " + std::to_string(scilabDoubleAssignedCount()) +
                  " results of " + std::to_string(expected));
    }
    if (platform.requests.size() > requestsBefore) {
        const hostend::DecodedRequest sent = hostend::decodeRequest(
            platform.requests.back(), static_cast<std::size_t>(gateway::state().compoundCount));
        if (!sent.complete || sent.code != static_cast<std::int32_t>(row.code))
            fault("a request went out incomplete or under another code");
    }
}

// VANTOREL_FUZZ_TRACE set: each call, as the double saw it, on stderr.
void trace(const gateway::FunctionRow& row) {
    static const bool wanted = std::getenv("VANTOREL_FUZZ_TRACE") != nullptr;
    if (!wanted) return;
    std::fprintf(stderr, "%ls: %d inputs, %d assigned", row.name, *getNbInputArgument(scilabDoubleContext()),
                 scilabDoubleAssignedCount());
    for (const auto& m : scilab_double::messages()) std::fprintf(stderr, "; %s", m.text.c_str());
    std::fprintf(stderr, "\n");
}

void call(FuzzedDataProvider& in, FakePlatform& platform) {
    const gateway::FunctionRow& row =
        *gateway::kFunctionTable[in.ConsumeIntegralInRange<std::size_t>(0, gateway::kFunctionCount - 1)].row;
    scilabDoubleNewCall();
    const int inputs = in.ConsumeBool() ? row.in.min : in.ConsumeIntegralInRange(0, 8);
    for (int k = 0; k < inputs; ++k) pushArgument(in);
    const int outputCount = in.ConsumeIntegralInRange(0, 6);
    scilabDoubleSetOutputCount(outputCount);
    scheduleApiFailure(in);
    scriptHost(in, platform);
    const std::size_t requestsBefore = platform.requests.size();
    const int result = scilabDoubleCallFunction(row.name);
    trace(row);
    checkCall(row, outputCount, result, platform, requestsBefore);
}

// After whatever came before, a good host gets its answer through: the
// reply still owed for a cancelled call comes first.
void checkStillUsable(FakePlatform& platform) {
    if (!gateway::state().link.initError().empty() || platform.block.size() < 2 * kInt32Size) return;
    scilabDoubleNewCall();
    platform.waits.clear();
    platform.polls.clear();
    platform.answers.clear();
    platform.setEventWorks = true;
    platform.pendingReplies = gateway::state().link.replyOwed() ? 1 : 0;
    platform.replyWith(0, testing::int32Bytes(7));
    scilabDoubleCallFunction(L"getNumberOfFeeds");
    const int position = scilabDoubleAssigned(1);
    if (scilabDoubleMessageCount() != 0 || position == 0 || scilabDoubleVarType(position) != sci_ints ||
        *static_cast<const int*>(scilabDoubleVarIntegers(position)) != 7)
        fault("the gateway no longer serves a good host");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    idFile();
    scilabDoubleReset();
    for (const gateway::Registration& entry : gateway::kFunctionTable) {
        std::wstring name = entry.row->name;
        VantorelFunctions(name.data());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    FakePlatform platform;
    platform.block = std::vector<std::byte>(in.ConsumeIntegralInRange<std::size_t>(0, kLargestBlock), std::byte{0xAA});
    gateway::ModuleState& s = gateway::state();
    s = gateway::ModuleState{};
    s.link.usePlatform(platform);
    s.link.attach(idFile().path());
    s.compoundCount = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 8) : in.ConsumeIntegralInRange(0, INT32_MAX);
    s.phaseNames.resize(in.ConsumeIntegralInRange(0, 4));
    for (std::string& name : s.phaseNames) name = in.ConsumeRandomLengthString(16);

    const int calls = in.ConsumeIntegralInRange(1, kMostCalls);
    for (int i = 0; i < calls; ++i) call(in, platform);
    checkStillUsable(platform);
    // Nothing of this input's platform stays behind, and every input leaves
    // the double and the module state as it found them: libFuzzer then has
    // no unfreed allocation to look at for leaks after each input.
    s = gateway::ModuleState{};
    scilabDoubleNewCall();
    return 0;
}
