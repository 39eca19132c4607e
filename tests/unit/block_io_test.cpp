// The bounded request writer and reply reader at the edge of the block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "protocol/block_io.h"
#include "protocol/reply_table.h"

namespace vantorel {
namespace {

constexpr std::byte kGuard{0xAA};

// A block of `size` usable bytes followed by guard bytes that must stay.
struct GuardedBlock {
    explicit GuardedBlock(std::size_t size) : size(size), bytes(size + 16, kGuard) {}
    std::byte* data() { return bytes.data(); }
    bool guardIntact() const {
        for (std::size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != kGuard) return false;
        return true;
    }
    std::size_t size;
    std::vector<std::byte> bytes;
};

struct WriterCase {
    const char* name;
    std::size_t blockSize;
    std::function<void(RequestWriter&)> write;
    bool ok;
    std::size_t length;  // when ok
};

class RequestWriterEdge : public ::testing::TestWithParam<WriterCase> {};

const std::string kTen = "0123456789";
const double kValues[3] = {1.0, 2.0, 3.0};

TEST_P(RequestWriterEdge, WritesOnlyInsideTheBlock) {
    const WriterCase& c = GetParam();
    GuardedBlock block(c.blockSize);
    RequestWriter writer(block.data(), block.size, RequestCode::LogMessage);
    c.write(writer);
    EXPECT_EQ(writer.ok(), c.ok);
    if (c.ok) {
        EXPECT_EQ(writer.length(), c.length);
    }
    EXPECT_TRUE(block.guardIntact());
    // Once failed, nothing more is written.
    if (!c.ok) {
        const std::size_t before = writer.length();
        writer.int32(1).text("x", 1);
        EXPECT_EQ(writer.length(), before);
        EXPECT_FALSE(writer.ok());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestWriterEdge,
    ::testing::Values(
        WriterCase{"Int32FillsTheBlockExactly", 8, [](RequestWriter& w) { w.int32(7); }, true, 8},
        WriterCase{"Int32OneByteTooMany", 7, [](RequestWriter& w) { w.int32(7); }, false, 0},
        WriterCase{"Float64FillsTheBlockExactly", 12, [](RequestWriter& w) { w.float64(2.0); }, true, 12},
        WriterCase{"Float64OneByteTooMany", 11, [](RequestWriter& w) { w.float64(2.0); }, false, 0},
        WriterCase{"TextAndNulFillTheBlock", 15, [](RequestWriter& w) { w.text(kTen.data(), 10); }, true, 15},
        WriterCase{"TextWhoseNulIsFirstBytePastTheEnd", 14, [](RequestWriter& w) { w.text(kTen.data(), 10); },
                   false, 0},
        WriterCase{"EmptyTextIsOneNul", 5, [](RequestWriter& w) { w.text("", 0); }, true, 5},
        WriterCase{"EmptyTextWithNoRoomForItsNul", 4, [](RequestWriter& w) { w.text("", 0); }, false, 0},
        WriterCase{"RawFillsTheBlockExactly", 14, [](RequestWriter& w) { w.raw(kTen.data(), 10); }, true, 14},
        WriterCase{"RawOneByteTooMany", 13, [](RequestWriter& w) { w.raw(kTen.data(), 10); }, false, 0},
        WriterCase{"Float64sFillTheBlockExactly", 28, [](RequestWriter& w) { w.float64s(kValues, 3); }, true, 28},
        WriterCase{"Float64sOneByteTooMany", 27, [](RequestWriter& w) { w.float64s(kValues, 3); }, false, 0},
        // count * 8 wraps around to a small number; it must still be refused.
        WriterCase{"Float64sCountThatOverflowsTheSize", 64,
                   [](RequestWriter& w) { w.float64s(kValues, std::numeric_limits<std::size_t>::max() / 8 + 1); },
                   false, 0},
        WriterCase{"Float64sLargestCount", 64,
                   [](RequestWriter& w) { w.float64s(kValues, std::numeric_limits<std::size_t>::max()); }, false, 0},
        WriterCase{"CodeAloneDoesNotFit", 3, [](RequestWriter&) {}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequestWriter, PacksFieldsBackToBackFromOffsetZero) {
    GuardedBlock block(32);
    RequestWriter writer(block.data(), block.size, RequestCode::GetFeedProp);
    writer.text("ab", 2).int32(-2).float64(0.5);
    ASSERT_TRUE(writer.ok());
    EXPECT_EQ(loadInt32(block.data()), 1);
    EXPECT_EQ(std::memcmp(block.data() + 4, "ab", 3), 0);
    EXPECT_EQ(loadInt32(block.data() + 7), -2);  // right after the NUL, unaligned
    EXPECT_EQ(loadFloat64(block.data() + 11), 0.5);
    EXPECT_EQ(writer.length(), 19u);
    EXPECT_EQ(block.bytes[19], kGuard);  // the rest keeps what it held
}

TEST(RequestWriter, NullBlockFails) {
    RequestWriter writer(nullptr, 64, RequestCode::GetNumberOfFeeds);
    EXPECT_FALSE(writer.ok());
}

std::string& ignored() {
    static std::string text;
    return text;
}

// A block whose payload is length bytes of 'q', ended by a NUL or not.
std::vector<std::uint8_t> longText(std::size_t length, bool nul) {
    std::vector<std::uint8_t> block(4 + length, 'q');
    std::fill_n(block.begin(), 4, 0);
    if (nul) block.push_back(0);
    return block;
}

struct ReaderCase {
    const char* name;
    std::vector<std::uint8_t> block;  // the whole block, offset 0 first
    std::function<bool(ReplyReader&)> read;  // true when the values read are right
    bool ok;
};

class ReplyReaderEdge : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReplyReaderEdge, ReadsOnlyInsideTheBlock) {
    const ReaderCase& c = GetParam();
    // Exactly the block's bytes on the heap, so a read past it is caught by
    // sanitizers as well as by the reader's result.
    std::vector<std::byte> block(c.block.size());
    std::memcpy(block.data(), c.block.data(), c.block.size());
    ReplyReader reader(block.data(), block.size());
    EXPECT_TRUE(c.read(reader));
    EXPECT_EQ(reader.ok(), c.ok);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyReaderEdge,
    ::testing::Values(
        ReaderCase{"Int32EndsAtTheEnd", {0, 0, 0, 0, 5, 0, 0, 0}, [](ReplyReader& r) { return r.int32() == 5; }, true},
        ReaderCase{"Int32OneBytePastTheEnd", {0, 0, 0, 0, 5, 0, 0}, [](ReplyReader& r) { return r.int32() == 0; },
                   false},
        ReaderCase{"Float64OneBytePastTheEnd", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                   [](ReplyReader& r) { r.float64(); return true; }, false},
        ReaderCase{"TextWithNulAsLastByte", {0, 0, 0, 0, 'a', 'b', 0},
                   [](ReplyReader& r) {
                       std::string t;
                       return r.text(t) && t == "ab" && r.offset() == 7;
                   },
                   true},
        ReaderCase{"TextWithoutNulInsideTheBlock", {0, 0, 0, 0, 'a', 'b', 'c'},
                   [](ReplyReader& r) { return !r.text(ignored()); }, false},
        ReaderCase{"TextAtTheVeryEnd", {0, 0, 0, 0}, [](ReplyReader& r) { return !r.text(ignored()); }, false},
        // Texts are appended, each with its NUL, to what the buffer holds.
        ReaderCase{"TextsAppendWithTheirNuls", {0, 0, 0, 0, 'a', 0, 0, 'b', 'c', 0},
                   [](ReplyReader& r) {
                       std::vector<char> into = {'x'};
                       return r.text(into) && r.text(into) && r.text(into) &&
                              into == std::vector<char>{'x', 'a', 0, 0, 'b', 'c', 0} && r.remaining() == 0;
                   },
                   true},
        // A text longer than the reader's first chunks, ended by the block's last byte.
        ReaderCase{"LongTextEndingAtTheLastByte", longText(70000, true),
                   [](ReplyReader& r) {
                       std::string t;
                       return r.text(t) && t == std::string(70000, 'q') && r.remaining() == 0;
                   },
                   true},
        ReaderCase{"LongTextWithoutNul", longText(70000, false),
                   [](ReplyReader& r) {
                       std::vector<char> into = {'x'};
                       return !r.text(into) && into == std::vector<char>{'x'};
                   },
                   false},
        ReaderCase{"SecondTextRunsPastTheEnd", {0, 0, 0, 0, 'a', 0, 'b'},
                   [](ReplyReader& r) { return r.text(ignored()) && !r.text(ignored()); }, false},
        ReaderCase{"Float64sFitExactly", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0},
                   [](ReplyReader& r) {
                       double values[2] = {};
                       Float64Values run = r.float64s(2);
                       return run && run.count() == 2 && std::move(run).copyTo(values) && values[0] == 1.0 &&
                              values[1] == 0.0;
                   },
                   true},
        ReaderCase{"Float64sOneBytePastTheEnd", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                   [](ReplyReader& r) { return !r.float64s(2); }, false},
        // A count whose byte size wraps around must not pass the bound.
        ReaderCase{"Float64sHugeCount", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                   [](ReplyReader& r) {
                       return !r.float64s(std::uint64_t(1) << 61) &&
                              !r.float64s(std::numeric_limits<std::uint64_t>::max());
                   },
                   false},
        ReaderCase{"FailureIsSticky", {0, 0, 0, 0, 1, 0},
                   [](ReplyReader& r) { return r.int32() == 0 && !r.text(ignored()); }, false},
        ReaderCase{"BlockShorterThanTheStatus", {0, 0, 0}, [](ReplyReader& r) { return !r.text(ignored()); },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyStatus, NeedsFourBytes) {
    std::vector<std::byte> block(4);
    storeInt32(block.data(), -3);
    std::int32_t status = 0;
    ASSERT_TRUE(readReplyStatus(block.data(), 4, status));
    EXPECT_EQ(status, -3);
    EXPECT_FALSE(readReplyStatus(block.data(), 3, status));
    EXPECT_FALSE(readReplyStatus(nullptr, 4, status));
}

// The equilibrium reply read through the table: each field by its name in
// the table's order, a field reached again to read on, and a field reached
// out of that order reads nothing more.
TEST(TableReply, FieldsAreReachedInTheTablesOrder) {
    std::vector<std::byte> block(4 + 4 + 2 * 4 + 2 * 8);
    storeInt32(block.data() + 4, 2);
    storeInt32(block.data() + 8, 1);
    storeInt32(block.data() + 12, 2);
    storeFloat64(block.data() + 16, 0.25);
    using Equilibrium = TableReply<RequestCode::GetEquilibrium>;

    ReplyReader inOrder(block.data(), block.size());
    Equilibrium reply(&inOrder);
    EXPECT_EQ(reply.int32("phaseCount"), 2);
    EXPECT_EQ(reply.at("phaseIndex").int32(), 1);
    EXPECT_EQ(reply.at("phaseIndex").int32(), 2);
    EXPECT_EQ(reply.at("phaseValues").float64(), 0.25);
    EXPECT_TRUE(inOrder.ok());

    ReplyReader skipping(block.data(), block.size());
    Equilibrium skipped(&skipping);
    EXPECT_EQ(skipped.int32("phaseCount"), 2);
    skipped.at("phaseValues").float64();
    EXPECT_FALSE(skipping.ok()) << "phaseIndex was passed over";

    ReplyReader goingBack(block.data(), block.size());
    Equilibrium back(&goingBack);
    back.int32("phaseCount");
    back.at("phaseIndex");
    back.at("phaseValues");
    back.at("phaseCount");
    EXPECT_FALSE(goingBack.ok()) << "phaseCount was reached again after another field";
}

}  // namespace
}  // namespace vantorel
