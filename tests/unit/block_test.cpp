// The block's encodings: little-endian int32 and float64 at any offset.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "protocol/block.h"

namespace vantorel {
namespace {

std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(BlockEncoding, Int32IsLittleEndianAtOddOffsets) {
    const std::int32_t values[] = {0, 1, -1, 0x12345678, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max()};
    for (std::size_t offset : {1u, 3u, 5u}) {
        for (std::int32_t value : values) {
            std::array<std::byte, 16> block{};
            block.fill(std::byte{0xEE});
            storeInt32(block.data() + offset, value);
            const auto bits = static_cast<std::uint32_t>(value);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(std::to_integer<std::uint32_t>(block[offset + i]), (bits >> (8 * i)) & 0xFF);
            EXPECT_EQ(block[offset - 1], std::byte{0xEE});
            EXPECT_EQ(block[offset + 4], std::byte{0xEE});
            EXPECT_EQ(loadInt32(block.data() + offset), value) << "offset " << offset;
        }
    }
}

TEST(BlockEncoding, Float64IsLittleEndianAtOddOffsetsAndKeepsEveryBit) {
    const double values[] = {0.0, -0.0, 1.0, -2.5, 1e-310 /* subnormal */, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), 6.02214076e23};
    for (std::size_t offset : {1u, 3u, 7u}) {
        for (double value : values) {
            std::array<std::byte, 24> block{};
            block.fill(std::byte{0xEE});
            storeFloat64(block.data() + offset, value);
            const std::uint64_t bits = bitsOf(value);
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(std::to_integer<std::uint64_t>(block[offset + i]), (bits >> (8 * i)) & 0xFF);
            EXPECT_EQ(block[offset + 8], std::byte{0xEE});
            EXPECT_EQ(bitsOf(loadFloat64(block.data() + offset)), bits) << "offset " << offset;
        }
    }
    // 1.0 as the host sees it.
    std::array<std::byte, 9> one{};
    storeFloat64(one.data() + 1, 1.0);
    EXPECT_EQ(one[7], std::byte{0xF0});
    EXPECT_EQ(one[8], std::byte{0x3F});
}

}  // namespace
}  // namespace vantorel
