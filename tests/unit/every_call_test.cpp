// Every call of the table of calls (every_call.h): its request held against
// the table of requests, its good reply read into its results, the host's
// failure shown as the host gave it with nothing assigned, and each reply
// that cannot be read refused with nothing assigned.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "every_call.h"
#include "gateway/messages.h"
#include "gateway_fixture.h"
#include "hostend/request_decoder.h"
#include "protocol/request_table.h"

namespace vantorel::testing {
namespace {

using hostend::FieldValue;

class EveryCall : public GatewayTest, public ::testing::WithParamInterface<CallRow> {
protected:
    void call(const CallRow& c) {
        nextCall();
        setCallContext();
        pushArguments(c.arguments);
        scilabDoubleSetOutputCount(c.outputs);
        run(c.function);
    }
    // The outputs a good call assigns: none for the functions that only
    // hand something to the host.
    static int assigned(const CallRow& c) { return c.reply.empty() ? 0 : c.outputs; }
};

// The bytes the handler writes, decoded with the table, give its fields in
// order with the arguments' values, and the table's fields account for
// every byte written (the block behind them is as the fake platform filled it).
TEST_P(EveryCall, RequestDecodesWithTheTableToItsArguments) {
    const CallRow& c = GetParam();
    const OwnWorkingDirectory here;  // setReport's file
    platform.replyWith(kReplyOk, c.reply);
    call(c);
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    EXPECT_EQ(scilabDoubleAssignedCount(), assigned(c));
    ASSERT_EQ(platform.requests.size(), 1u) << "the handler sent nothing";

    const std::vector<std::byte>& block = platform.requests[0];
    const hostend::DecodedRequest decoded = hostend::decodeRequest(block, std::size_t(kCallCompounds));
    ASSERT_TRUE(decoded.complete);
    EXPECT_EQ(decoded.code, static_cast<std::int32_t>(c.code));
    std::vector<FieldValue> values;
    for (const hostend::DecodedField& f : decoded.fields) values.push_back(f.value);
    EXPECT_EQ(values, c.request);
    for (std::size_t i = decoded.length; i < block.size(); ++i)
        ASSERT_EQ(block[i], std::byte{0xAA}) << "byte " << i << " written behind the table's last field";
}

// The host's text is printed as it came (format characters included),
// without the function's name, whatever non-zero status it stands behind;
// nothing is assigned. An empty text would be an error without a message:
// it gets one of ours. A failure text without its NUL in the block is a
// reply that runs past the block.
TEST_P(EveryCall, HostFailureTextStandsAloneAndNothingIsAssigned) {
    const CallRow& c = GetParam();
    const OwnWorkingDirectory here;
    const std::string name(c.function, c.function + std::wcslen(c.function));
    const std::tuple<std::int32_t, std::string, std::string> failures[] = {
        {3, c.hostFailure, c.hostFailure + "\n"},
        {-2, "100% %s %d", "100% %s %d\n"},
        {1, "", name + ": the unit operation reported a failure without a message\n"}};
    for (const auto& [status, text, shown] : failures) {
        SCOPED_TRACE(text);
        platform.replyWith(status, textBytes(text));
        const int sent = requestsSent();
        call(c);
        EXPECT_EQ(requestsSent(), sent + 1);
        EXPECT_EQ(messages(), (std::vector<Message>{error999(shown)}));
        EXPECT_EQ(scilabDoubleAssignedCount(), 0);
    }

    platform.host = [](std::vector<std::byte>& b) {
        std::fill(b.begin(), b.end(), std::byte{'x'});
        storeInt32(b.data(), kReplyFailed);
    };
    call(c);
    EXPECT_EQ(messages(), (std::vector<Message>{error999(name + ": the reply runs past the end of the shared memory block\n")}));
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);
}

// Each bad reply of the row in a block that ends right behind it.
TEST_P(EveryCall, BadRepliesAreRefusedWithNothingAssigned) {
    const CallRow& c = GetParam();
    const std::string name(c.function, c.function + std::wcslen(c.function));
    for (const BadReply& bad : c.badReplies) {
        SCOPED_TRACE(bad.name);
        std::vector<std::byte> block(kPayloadOffset);
        storeInt32(block.data(), kReplyOk);
        block.insert(block.end(), bad.payload.begin(), bad.payload.end());
        platform.block.assign(block.size(), std::byte{0xAA});
        resetModuleState(platform, dir, "H1");
        platform.host = [&block](std::vector<std::byte>& b) { b = block; };
        nextCall();
        setCallContext();
        if (bad.compounds != 0) gateway::state().compoundCount = bad.compounds;
        pushArguments(c.arguments);
        scilabDoubleSetOutputCount(c.outputs);
        run(c.function);
        const std::string text = bad.text == BadReplyText::RunsPast
                                     ? name + ": the reply runs past the end of the shared memory block\n"
                                     : name + ": internal error\n";
        EXPECT_EQ(messages(), (std::vector<Message>{error999(text)}));
        EXPECT_EQ(scilabDoubleAssignedCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, EveryCall, ::testing::ValuesIn(everyCall()), caseName<CallRow>);

// The rows cover every request of the table.
TEST(EveryCallRows, CoverEveryRequestOfTheTable) {
    std::set<RequestCode> covered;
    for (const CallRow& c : everyCall()) covered.insert(c.code);
    for (const RequestLayout& layout : kRequestLayouts)
        EXPECT_EQ(covered.count(layout.code), 1u) << layout.function << " has no row";
}

}  // namespace
}  // namespace vantorel::testing
