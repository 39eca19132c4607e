// The module state's scratch buffers after a call: one that the call grew
// past kKeptBufferBytes is given back, a smaller one keeps its capacity for
// the next call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gateway_fixture.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;
using gateway::kKeptBufferBytes;
using gateway::ModuleState;

struct ReleaseCase {
    const char* name;
    const wchar_t* function;
    std::function<void(FakePlatform&)> prepare;   // arguments and the host's reply
    std::function<std::size_t(const ModuleState&)> capacity;  // of the buffer looked at
    std::size_t grownTo;  // bytes it held during the call; kept when within the bound
};

class BufferRelease : public GatewayTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(BufferRelease, GivesBackOnlyWhatGrewPastTheBound) {
    const ReleaseCase& c = GetParam();
    const OwnWorkingDirectory here;  // setReport's file
    c.prepare(platform);
    run(c.function);
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    const std::size_t capacity = c.capacity(gateway::state());
    if (c.grownTo > kKeptBufferBytes)
        EXPECT_EQ(capacity, 0u);
    else
        EXPECT_GE(capacity, c.grownTo);
}

constexpr std::size_t kHuge = 2 * kKeptBufferBytes;
constexpr std::int32_t kManyCompounds = 200000;  // a pointer each: past the bound

INSTANTIATE_TEST_SUITE_P(
    Cases, BufferRelease,
    ::testing::Values(
        ReleaseCase{"HugeLogMessage", L"logMessage",
                    [](FakePlatform& p) {
                        p.replyWith(0);
                        sd::pushString(std::string(kHuge, 'm'));
                    },
                    [](const ModuleState& s) { return s.scratchText1.bytes.capacity(); }, kHuge + 1},
        ReleaseCase{"OrdinaryLogMessage", L"logMessage",
                    [](FakePlatform& p) {
                        p.replyWith(0);
                        sd::pushString(std::string(5000, 'm'));
                    },
                    [](const ModuleState& s) { return s.scratchText1.bytes.capacity(); }, 5001},
        ReleaseCase{"HugeReportLine", L"setReport",
                    [](FakePlatform& p) {
                        p.replyWith(0);
                        sd::pushString("title");
                        sd::pushString(std::string(kHuge, 'r'));
                    },
                    [](const ModuleState& s) {
                        return s.reportLineBuffers.empty() ? s.reportLineBuffers.capacity()
                                                           : s.reportLineBuffers[0].capacity();
                    },
                    kHuge + 1},
        ReleaseCase{"ManyReplyTexts", L"getCompoundConstant",
                    [](FakePlatform& p) {
                        gateway::state().compoundCount = kManyCompounds;
                        p.block.assign(8 + std::size_t(kManyCompounds), std::byte{0});
                        resetModuleState(p, TempDir(), "H1");
                        gateway::state().compoundCount = kManyCompounds;
                        p.replyWith(0, int32Bytes(1));  // texts, all empty
                        sd::pushString("name");
                    },
                    [](const ModuleState& s) { return s.textPointerList.capacity() * sizeof(const char*); },
                    std::size_t(kManyCompounds) * sizeof(const char*)},
        ReleaseCase{"ReplyTextsWithinTheBound", L"getCompoundConstant",
                    [](FakePlatform& p) {
                        gateway::state().compoundCount = 3;
                        std::vector<std::byte> payload = int32Bytes(1);
                        for (const char* text : {"ab", "cd", "ef"}) {
                            const std::vector<std::byte> bytes = textBytes(text);
                            payload.insert(payload.end(), bytes.begin(), bytes.end());
                        }
                        p.replyWith(0, payload);
                        sd::pushString("name");
                    },
                    [](const ModuleState& s) { return s.replyTexts.capacity(); }, 9}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantorel::testing
