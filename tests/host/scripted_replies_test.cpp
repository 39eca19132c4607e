// The reply script: each line form to the bytes it writes, and malformed
// lines to errors that name their line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/serve/scripted_replies.h"
#include "protocol/block.h"

namespace vantorel::host {
namespace {

// Expected reply bytes, built field by field with the block's encodings.
struct Bytes {
    std::vector<std::byte> v;
    Bytes& i32(std::int32_t x) {
        v.resize(v.size() + kInt32Size);
        storeInt32(v.data() + v.size() - kInt32Size, x);
        return *this;
    }
    Bytes& f64(double x) {
        v.resize(v.size() + kFloat64Size);
        storeFloat64(v.data() + v.size() - kFloat64Size, x);
        return *this;
    }
    Bytes& raw(std::string_view s) {
        for (char c : s) v.push_back(static_cast<std::byte>(c));
        return *this;
    }
    Bytes& text(std::string_view s) { return raw(s).raw(std::string_view("\0", 1)); }
};

struct LineCase {
    const char* line;
    std::vector<std::byte> bytes;
    std::uint32_t delayMs = 0;
    bool twice = false;
    std::uint32_t repeat = 1;
};

const double kInf = std::numeric_limits<double>::infinity();

const std::vector<LineCase> kLines = {
    {"ok", Bytes().i32(0).v},
    {"ok i32 3", Bytes().i32(0).i32(3).v},
    {"ok i32 -2147483648 i32 2147483647", Bytes().i32(0).i32(INT32_MIN).i32(INT32_MAX).v},
    {"ok f64 1.5 f64 -2e-3 f64 +7", Bytes().i32(0).f64(1.5).f64(-2e-3).f64(7).v},
    {"ok f64 inf f64 -inf", Bytes().i32(0).f64(kInf).f64(-kInf).v},
    {"ok f64s 0.25 +0.75 -inf i32 2", Bytes().i32(0).f64(0.25).f64(0.75).f64(-kInf).i32(2).v},
    {"ok f64s text \"x\" f64s 1e5", Bytes().i32(0).text("x").f64(1e5).v},
    {"ok i32 1 f64s", Bytes().i32(0).i32(1).v},
    {"ok text \"Flash drum\"", Bytes().i32(0).text("Flash drum").v},
    {"ok text \"\"", Bytes().i32(0).text("").v},
    {R"(ok text "a\\b\"c\n\r\t\x41\xff\x00z")", Bytes().i32(0).text(std::string_view("a\\b\"c\n\r\tA\xff\0z", 12)).v},
    {"ok text \"mol/s\" i32 1", Bytes().i32(0).text("mol/s").i32(1).v},
    {"ok hex 00FFa0", Bytes().i32(0).raw(std::string_view("\x00\xff\xa0", 3)).v},
    {"fail 1 \"no such parameter\"", Bytes().i32(1).text("no such parameter").v},
    {"fail -7 \"\"", Bytes().i32(-7).text("").v},
    {"reply 3 i32 9 text \"x\"", Bytes().i32(3).i32(9).text("x").v},
    {"reply 0", Bytes().i32(0).v},
    {"delay 250 ok i32 5", Bytes().i32(0).i32(5).v, 250},
    {"twice ok", Bytes().i32(0).v, 0, true},
    {"delay 10 twice fail 2 \"late\"", Bytes().i32(2).text("late").v, 10, true},
    {"  \tok\ti32   4  ", Bytes().i32(0).i32(4).v},
    {"repeat 200000 ok i32 2", Bytes().i32(0).i32(2).v, 0, false, 200000},
    {"repeat 1 ok", Bytes().i32(0).v},
    {"repeat 2 delay 5 twice fail 1 \"x\"", Bytes().i32(1).text("x").v, 5, true, 2},
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.line; }

class ReplyLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReplyLine, GivesItsBytes) {
    const LineCase& c = GetParam();
    const ReplyScript script = parseReplyScript(c.line);
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.replies.size(), 1u);
    const ScriptedReply& reply = script.replies[0];
    EXPECT_EQ(reply.bytes, c.bytes);
    EXPECT_EQ(reply.delayMs, c.delayMs);
    EXPECT_EQ(reply.twice, c.twice);
    EXPECT_EQ(reply.repeat, c.repeat);
    EXPECT_FALSE(reply.never);
    EXPECT_FALSE(reply.fill);
}

INSTANTIATE_TEST_SUITE_P(Forms, ReplyLine, ::testing::ValuesIn(kLines));

TEST(ReplyScript, NanKeepsItsBits) {
    const ReplyScript script = parseReplyScript("ok f64 nan f64 -nan");
    ASSERT_EQ(script.error, "");
    const std::vector<std::byte>& bytes = script.replies[0].bytes;
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_TRUE(std::isnan(loadFloat64(bytes.data() + 4)));
    EXPECT_FALSE(std::signbit(loadFloat64(bytes.data() + 4)));
    EXPECT_TRUE(std::isnan(loadFloat64(bytes.data() + 12)));
    EXPECT_TRUE(std::signbit(loadFloat64(bytes.data() + 12)));
}

TEST(ReplyScript, SkipsBlankAndCommentLinesAndKeepsLineNumbers) {
    const ReplyScript script = parseReplyScript("# replies\r\n\r\nok i32 1\r\n   # indented\n\nnever\nfail 1 \"x\"");
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.replies.size(), 3u);
    EXPECT_EQ(script.replies[0].line, 3);
    EXPECT_EQ(script.replies[0].bytes, Bytes().i32(0).i32(1).v);  // CR is not part of the line
    EXPECT_EQ(script.replies[1].line, 6);
    EXPECT_TRUE(script.replies[1].never);
    EXPECT_EQ(script.replies[2].line, 7);
}

TEST(ReplyScript, RepeatClosesTheScript) {
    const ReplyScript script = parseReplyScript("ok i32 1\nnever\n  repeat \r\n\n# the end\n");
    ASSERT_EQ(script.error, "");
    EXPECT_TRUE(script.repeats);
    ASSERT_EQ(script.replies.size(), 2u);
    EXPECT_TRUE(script.replies[1].never);
    EXPECT_FALSE(parseReplyScript("ok i32 1").repeats);
}

struct MalformedCase {
    const char* script;
    const char* error;  // the message must start with this
};

const std::vector<MalformedCase> kMalformed = {
    {"ok\n\n# c\nok i32 x", "line 4: i32 must be an int32"},
    {"ok i32 2147483648", "line 1: i32 must be an int32"},
    {"ok i32", "line 1: i32 must be an int32"},
    {"ok f64 1.5x", "line 1: f64 needs a number"},
    {"ok f64s 1 2 three", "line 1: f64s needs a number, not \"three\""},
    {"ok f64s 1 hex", "line 1: hex needs an even number of hex digits"},
    {"ok text abc", "line 1: a text must be in double quotes"},
    {"ok text \"abc", "line 1: text has no closing quote"},
    {"ok text \"abc\\\"", "line 1: text has no closing quote"},
    {"ok text \"a\\q\"", "line 1: unknown escape \\q"},
    {"ok text \"\\x4\"", "line 1: \\x needs two hex digits"},
    {"ok text \"a\"i32 1", "line 1: a closing quote must be followed by a blank"},
    {"ok hex abc", "line 1: hex needs an even number of hex digits"},
    {"ok hex zz", "line 1: hex needs hex digits"},
    {"ok fill 4142", "line 1: fill needs one byte"},
    {"ok fill 41 i32 1", "line 1: fill must be the last field"},
    {"ok float 1", "line 1: unknown field \"float\""},
    {"answer 1", "line 1: unknown reply \"answer\""},
    {"fail 1", "line 1: a text must be in double quotes"},
    {"fail x \"t\"", "line 1: fail status must be an int32"},
    {"fail 1 \"t\" i32 2", "line 1: fail takes a status and one text only"},
    {"reply ok", "line 1: reply status must be an int32"},
    {"never i32 1", "line 1: never takes no fields"},
    {"delay 5 never", "line 1: a reply that never comes takes no delay or twice"},
    {"twice never", "line 1: a reply that never comes takes no delay or twice"},
    {"delay ok", "line 1: delay must be a number of milliseconds"},
    {"delay -5 ok", "line 1: delay must be a number of milliseconds"},
    {"twice", "line 1: a reply is missing"},
    {"twice delay 5 ok", "line 1: unknown reply \"delay\""},
    {"repeat 0 ok", "line 1: repeat must be a count of at least 1, not \"0\""},
    {"repeat -1 ok", "line 1: repeat must be a count of at least 1, not \"-1\""},
    {"repeat 4294967296 ok", "line 1: repeat must be a count of at least 1"},
    {"repeat ok", "line 1: repeat must be a count of at least 1, not \"ok\""},
    {"repeat 3", "line 1: a reply is missing"},
    {"delay 5 repeat 2 ok", "line 1: unknown reply \"repeat\""},
    {"ok\nok\nok\nfail 1 \"unterminated", "line 4: text has no closing quote"},
    {"# nothing yet\nrepeat", "line 2: repeat needs a reply above it"},
    {"ok\nrepeat 3", "line 2: a reply is missing"},  // repeat COUNT begins a reply line
    {"ok\nrepeat\nok i32 2", "line 3: only blank and comment lines may follow repeat"},
    {"ok\nrepeat\nrepeat", "line 3: only blank and comment lines may follow repeat"},
    {"delay 5 repeat", "line 1: unknown reply \"repeat\""},
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.script; }

class MalformedScript : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedScript, NamesTheLine) {
    const ReplyScript script = parseReplyScript(GetParam().script);
    EXPECT_EQ(script.error.rfind(GetParam().error, 0), 0u) << script.error;
    EXPECT_TRUE(script.replies.empty());
}

INSTANTIATE_TEST_SUITE_P(Errors, MalformedScript, ::testing::ValuesIn(kMalformed));

// A repeated line answers its count of requests in a row, a never among
// them included, and the script then runs out as it would without repeat.
TEST(ReplyCursor, GivesEachLineItsCountThenNoReplyLeft) {
    ReplyScript script = parseReplyScript("repeat 3 ok i32 1\nok i32 2\nrepeat 2 never");
    ASSERT_EQ(script.error, "");
    ReplyCursor cursor(std::move(script.replies));
    const std::vector<std::byte> one = Bytes().i32(0).i32(1).v, two = Bytes().i32(0).i32(2).v;
    for (const std::vector<std::byte>* expected : {&one, &one, &one, &two}) EXPECT_EQ(cursor.next().bytes, *expected);
    EXPECT_TRUE(cursor.next().never);
    EXPECT_TRUE(cursor.next().never);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(cursor.next().bytes, noReplyLeft().bytes);
}

TEST(WriteReply, StaysInsideTheBlock) {
    struct Case {
        const char* line;
        std::size_t blockSize;
        bool fits;
        std::vector<std::byte> block;  // every byte of the block afterwards
    };
    const std::vector<Case> cases = {
        {"ok i32 5", 10, true, Bytes().i32(0).i32(5).raw("..").v},
        {"ok i32 5", 8, true, Bytes().i32(0).i32(5).v},
        {"ok text \"abcdef\"", 8, false, Bytes().i32(0).raw("abcd").v},
        {"ok fill 41", 8, true, Bytes().i32(0).raw("AAAA").v},
        {"fail 3 \"ab\" ", 12, true, Bytes().i32(3).text("ab").raw(".....").v},
        {"reply 2 hex 0102 fill 42", 9, true, Bytes().i32(2).raw("\x01\x02" "BBB").v},
        {"ok i32 1 i32 2 fill 43", 10, false, Bytes().i32(0).i32(1).raw(std::string_view("\x02\x00", 2)).v},
    };
    for (const Case& c : cases) {
        const ReplyScript script = parseReplyScript(c.line);
        ASSERT_EQ(script.error, "") << c.line;
        // One guard byte behind the block shows any write past its end.
        std::vector<std::byte> memory(c.blockSize + 1, std::byte{'.'});
        EXPECT_EQ(writeReply(script.replies[0], std::span(memory).first(c.blockSize)), c.fits) << c.line;
        EXPECT_EQ(std::vector(memory.begin(), memory.end() - 1), c.block) << c.line;
        EXPECT_EQ(memory.back(), std::byte{'.'}) << c.line;
    }
}

TEST(WriteReply, NoReplyLeftIsAFailureWithItsText) {
    std::vector<std::byte> block(64);
    EXPECT_TRUE(writeReply(noReplyLeft(), block));
    EXPECT_EQ(loadInt32(block.data()), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 4), "scripted host: no reply left");
}

}  // namespace
}  // namespace vantorel::host
