// Running out of memory in every function: each allocation the gateway
// makes in a call fails in turn, on a call whose arguments and reply are
// large enough that every scratch buffer it uses grows. Leaks on these paths
// are LeakSanitizer's to find, over the unit suite in the sanitizer tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_sweep.h"
#include "failing_allocator.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;

constexpr int kCompounds = 10;

std::string longText(const std::string& what) { return what + std::string(300, '.'); }

std::vector<double> fractions() { return std::vector<double>(kCompounds, 1.0 / kCompounds); }
void pushFractions() { scilabDoublePushDouble(1, kCompounds, fractions().data(), nullptr); }

// The context: ten compounds, three long phase labels.
void setContext() {
    gateway::state().compoundCount = kCompounds;
    gateway::state().phaseNames = {longText("vapour"), longText("liquid"), longText("aqueous")};
}

std::vector<std::byte> doubles(std::size_t count) {
    std::vector<std::byte> bytes(count * kFloat64Size);
    for (std::size_t i = 0; i < count; ++i) storeFloat64(bytes.data() + i * kFloat64Size, 0.5 + double(i));
    return bytes;
}

std::vector<std::byte> texts(std::size_t count) {
    std::vector<std::byte> bytes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<std::byte> text = textBytes(longText("text " + std::to_string(i)));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    return bytes;
}

// Three phases, named 3, 1, 2; a value each; a value per phase and compound; two more.
std::vector<std::byte> equilibriumReply() {
    return joined({int32Bytes(3), int32Bytes(3), int32Bytes(1), int32Bytes(2), doubles(3 * (1 + kCompounds) + 2)});
}

// Two named state values, as setProduct and the equilibrium functions take them.
void pushStateConditions() {
    sd::pushString(longText("temperature"));
    sd::pushDouble(300.5);
    sd::pushString(longText("pressure"));
    sd::pushDouble(101325);
}

std::vector<std::string> reportLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) lines.push_back(longText("line " + std::to_string(i)));
    return lines;
}

// Each allocation fails in turn, the 1st, the 2nd, ... until the call
// completes: the user sees the entry's "not enough memory" alone, nothing is
// assigned (every allocation of a call comes before its first result), and
// the same call once more, on the module state the failure left, is the
// successful run again. The sweep meets every allocation of that run.
TEST_P(AllocationSweep, EachFailureIsNotEnoughMemoryAndTheNextCallWorks) {
    const SweepCase& c = GetParam();
    const std::wstring wide = c.function;
    const std::string outOfMemory = std::string(wide.begin(), wide.end()) + ": not enough memory\n";
    auto prepare = [&](FakePlatform& host) {
        resetModuleState(host, dir, "H1");
        host.replyWith(0, c.reply);
        setContext();
        c.push();
    };
    FakePlatform first;
    prepare(first);
    failAllocation(0);
    run(c.function);
    const long allocations = countedAllocations();
    ASSERT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    const SweepResult expected = sweepResult(first);

    long nth = 1;
    for (;; ++nth) {
        nextCall();
        FakePlatform host;
        prepare(host);
        failAllocation(nth);
        run(c.function);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
            EXPECT_EQ(assignedOutputs(), expected.outputs);
            break;
        }
        EXPECT_EQ(messages(), (std::vector<Message>{error999(outOfMemory)})) << "allocation " << nth;
        EXPECT_EQ(scilabDoubleAssignedCount(), 0) << "allocation " << nth;

        nextCall();
        host.requests.clear();
        std::fill(host.block.begin(), host.block.end(), std::byte{0xAA});
        c.push();
        run(c.function);
        EXPECT_TRUE(messages().empty()) << "after allocation " << nth << ": " << ::testing::PrintToString(messages());
        const SweepResult again = sweepResult(host);
        EXPECT_EQ(again.outputs, expected.outputs) << "after allocation " << nth;
        EXPECT_EQ(again.request, expected.request) << "after allocation " << nth;
    }
    EXPECT_EQ(nth, allocations + 1);
    RecordProperty("faults_injected", static_cast<int>(nth - 1));
}

INSTANTIATE_TEST_SUITE_P(
    EveryFunction, AllocationSweep,
    ::testing::Values(
        SweepCase{"vantorelInit", L"vantorelInit",
                  [] {
                      sd::pushDouble(kCompounds);
                      sd::pushStrings(1, 3, {longText("vapour"), longText("liquid"), longText("aqueous")});
                  },
                  {}},
        SweepCase{"getFeedProp", L"getFeedProp",
                  [] {
                      sd::pushDouble(1);
                      sd::pushString(longText("fugacity"));
                  },
                  joined({int32Bytes(2), doubles(kCompounds * kCompounds)})},
        SweepCase{"setProduct", L"setProduct",
                  [] {
                      sd::pushDouble(1);
                      sd::pushDouble(0.5);
                      pushFractions();
                      pushStateConditions();
                  },
                  {}},
        SweepCase{"setReport", L"setReport",
                  [] {
                      sd::pushString(longText("title"));
                      sd::pushStrings(40, 1, reportLines());
                  },
                  {}},
        SweepCase{"getParameter", L"getParameter", [] { sd::pushString(longText("name")); },
                  joined({int32Bytes(3), textBytes(longText("value"))})},
        SweepCase{"setParameter", L"setParameter",
                  [] {
                      sd::pushString(longText("name"));
                      sd::pushString(longText("value"));
                  },
                  {}},
        SweepCase{"logMessage", L"logMessage", [] { sd::pushString(std::string(3000, 'm')); }, {}},
        SweepCase{"getCompoundConstant", L"getCompoundConstant", [] { sd::pushString(longText("casNumber")); },
                  joined({int32Bytes(1), texts(kCompounds)})},
        SweepCase{"getTDependentProperty", L"getTDependentProperty",
                  [] {
                      sd::pushString(longText("vapourPressure"));
                      sd::pushDouble(300.5);
                  },
                  doubles(kCompounds)},
        SweepCase{"getPDependentProperty", L"getPDependentProperty",
                  [] {
                      sd::pushString(longText("boilingPoint"));
                      sd::pushDouble(101325);
                  },
                  doubles(kCompounds)},
        SweepCase{"getSinglePhaseProperty", L"getSinglePhaseProperty",
                  [] {
                      sd::pushString(longText("fugacityCoefficient"));
                      sd::pushString(longText("vapour"));
                      sd::pushDouble(300.5);
                      sd::pushDouble(101325);
                      pushFractions();
                  },
                  joined({int32Bytes(2), doubles(kCompounds * kCompounds)})},
        SweepCase{"getTwoPhaseProperty", L"getTwoPhaseProperty",
                  [] {
                      sd::pushString(longText("kValue"));
                      sd::pushString(longText("vapour"));
                      sd::pushString(longText("liquid"));
                      sd::pushDouble(300.5);
                      sd::pushDouble(101325);
                      pushFractions();
                      pushFractions();
                      scilabDoubleSetOutputCount(2);
                  },
                  joined({int32Bytes(4), doubles(2 * kCompounds * kCompounds)})},
        SweepCase{"getPropertyUnitOfMeasure", L"getPropertyUnitOfMeasure",
                  [] { sd::pushString(longText("enthalpy")); }, textBytes(longText("J/mol"))},
        SweepCase{"getUnitOperationName", L"getUnitOperationName", [] {}, textBytes(longText("Flash"))},
        // The count queries allocate nothing: their sweep is the successful run alone.
        SweepCase{"getNumberOfFeeds", L"getNumberOfFeeds", [] {}, int32Bytes(3)},
        SweepCase{"getNumberOfProducts", L"getNumberOfProducts", [] {}, int32Bytes(2)},
        SweepCase{"getFeedEquilibrium", L"getFeedEquilibrium",
                  [] {
                      scilabDoubleSetOutputCount(5);
                      sd::pushDouble(1);
                  },
                  equilibriumReply()},
        SweepCase{"getEquilibrium", L"getEquilibrium",
                  [] {
                      scilabDoubleSetOutputCount(5);
                      pushFractions();
                      pushStateConditions();
                  },
                  equilibriumReply()},
        SweepCase{"getEquilibriumProperty", L"getEquilibriumProperty",
                  [] {
                      sd::pushString(longText("enthalpy"));
                      pushFractions();
                      pushStateConditions();
                  },
                  doubles(1)}),
    sweepCaseName);

}  // namespace
}  // namespace vantorel::testing
