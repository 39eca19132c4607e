// getUnitOperationName, getNumberOfFeeds, getNumberOfProducts and logMessage:
// the bytes each request puts in the block and the results of each reply.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gateway_fixture.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;

class UnitQueries : public GatewayTest {};

struct CountCase {
    const wchar_t* function;
    std::int32_t requestCode;
    std::int32_t value;
};

class CountQuery : public GatewayTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountQuery, SendsItsCodeAndReturnsTheCountAsInt32) {
    const CountCase& c = GetParam();
    platform.replyWith(0, int32Bytes(c.value));
    run(c.function);
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(platform.requests.size(), 1u);
    EXPECT_EQ(loadInt32(platform.requests[0].data()), c.requestCode);
    EXPECT_EQ(platform.requests[0][4], std::byte{0xAA});  // the code alone
    ASSERT_EQ(scilabDoubleAssigned(1), 1);
    EXPECT_EQ(scilabDoubleVarType(1), sci_ints);
    EXPECT_EQ(scilabDoubleVarPrecision(1), SCI_INT32);
    EXPECT_EQ(scilabDoubleVarRows(1), 1);
    EXPECT_EQ(scilabDoubleVarCols(1), 1);
    EXPECT_EQ(*static_cast<const int*>(scilabDoubleVarIntegers(1)), c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, CountQuery,
                         ::testing::Values(CountCase{L"getNumberOfFeeds", 13, 2}, CountCase{L"getNumberOfFeeds", 13, -4},
                                           CountCase{L"getNumberOfProducts", 14, 0},
                                           CountCase{L"getNumberOfProducts", 14, INT32_MAX}));

TEST_F(UnitQueries, UnitOperationNameIsOneString) {
    for (const std::string name : {"Flash drum", "", "Ko\xc5\x82o 1;2\t3"}) {
        nextCall();
        platform.replyWith(0, textBytes(name));
        run(L"getUnitOperationName");
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(loadInt32(platform.requests.back().data()), 12);
        ASSERT_EQ(scilabDoubleAssigned(1), 1);
        EXPECT_EQ(scilabDoubleVarType(1), sci_strings);
        EXPECT_EQ(sd::strings(1), std::vector<std::string>{name});
    }
}

// ----------------------------------------------------------------- logMessage

struct CutCase {
    std::size_t length;       // of the script's text
    std::size_t keptLength;   // of its bytes at offset 4
    bool marked;              // "..." follows them
};

class LogMessageCut : public GatewayTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(LogMessageCut, SendsTheTextWholeOrCutWithAMark) {
    const CutCase& c = GetParam();
    std::string text(c.length, ' ');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    platform.replyWith(0);
    sd::pushString(text);
    run(L"logMessage");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);
    ASSERT_EQ(platform.requests.size(), 1u);
    const std::vector<std::byte>& request = platform.requests[0];
    EXPECT_EQ(loadInt32(request.data()), 18);
    EXPECT_EQ(std::memcmp(request.data() + 4, text.data(), c.keptLength), 0);
    std::size_t end = 4 + c.keptLength;
    if (c.marked) {
        EXPECT_EQ(std::memcmp(request.data() + end, "...", 3), 0);
        end += 3;
    }
    EXPECT_EQ(request[end], std::byte{0});
    EXPECT_EQ(request[end + 1], std::byte{0xAA});  // nothing written behind the NUL
}

INSTANTIATE_TEST_SUITE_P(Lengths, LogMessageCut,
                         ::testing::Values(CutCase{0, 0, false}, CutCase{1, 1, false}, CutCase{2039, 2039, false},
                                           CutCase{2040, 2030, true}, CutCase{5000, 2030, true}));

TEST_F(UnitQueries, CutMessageEndsAtOffset2037) {
    platform.replyWith(0);
    sd::pushString(std::string(2040, 'x'));
    run(L"logMessage");
    ASSERT_EQ(platform.requests.size(), 1u);
    const std::vector<std::byte>& r = platform.requests[0];
    EXPECT_EQ(r[2033], std::byte{'x'});
    EXPECT_EQ(r[2034], std::byte{'.'});
    EXPECT_EQ(r[2036], std::byte{'.'});
    EXPECT_EQ(r[2037], std::byte{0});
}

TEST_F(UnitQueries, LogMessageArgumentMessages) {
    const struct {
        void (*push)();
        const char* message;
    } cases[] = {
        {[] { sd::pushStrings(1, 2, {"a", "b"}); }, "logMessage: expected string for argument 1\n"},
        {[] { sd::pushDouble(1); }, "logMessage: wrong type for input argument 1: a string was expected\n"},
    };
    for (const auto& c : cases) {
        nextCall();
        c.push();
        run(L"logMessage");
        EXPECT_EQ(messages(), (std::vector<Message>{error999(c.message)}));
    }
    EXPECT_EQ(requestsSent(), 0);
}

}  // namespace
}  // namespace vantorel::testing
