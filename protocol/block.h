// The shared block's encodings and the table of request codes.
//
// Every request starts with an int32 request code at offset 0, every reply
// with an int32 status at offset 0; payloads start at offset 4. int32 and
// float64 are little-endian, texts are bytes ended by one NUL, and fields are
// packed back to back with no alignment, so every field is copied in and out
// (memcpy), never read or written through a cast pointer.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "protocol/wire.h"

namespace vantorel {

enum class RequestCode : std::int32_t {
    GetFeedProp = 1,
    SetProduct = 2,
    SetReport = 3,
    GetParameter = 4,
    SetParameter = 5,
    GetCompoundConstant = 6,
    GetTDependentProperty = 7,
    GetPDependentProperty = 8,
    GetSinglePhaseProperty = 9,
    GetTwoPhaseProperty = 10,
    GetPropertyUnitOfMeasure = 11,
    GetUnitOperationName = 12,
    GetNumberOfFeeds = 13,
    GetNumberOfProducts = 14,
    GetFeedEquilibrium = 15,
    GetEquilibrium = 16,
    GetEquilibriumProperty = 17,
    LogMessage = 18,
};

constexpr std::size_t kInt32Size = 4;
constexpr std::size_t kFloat64Size = 8;
// Offset of the first payload field of every request and reply.
constexpr std::size_t kPayloadOffset = 4;

// On a little-endian machine (every target we build for) each is one move
// through a copy; elsewhere the bytes are put in order one by one.
inline void storeInt32(std::byte* at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &bits, sizeof bits);
    } else {
        for (int i = 0; i < 4; ++i) at[i] = static_cast<std::byte>(bits >> (8 * i));
    }
}

inline std::int32_t loadInt32(const std::byte* at) {
    std::uint32_t bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bits, at, sizeof bits);
    } else {
        for (int i = 0; i < 4; ++i) bits |= std::uint32_t(std::to_integer<std::uint8_t>(at[i])) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

inline void storeFloat64(std::byte* at, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &bits, sizeof bits);
    } else {
        for (int i = 0; i < 8; ++i) at[i] = static_cast<std::byte>(bits >> (8 * i));
    }
}

inline double loadFloat64(const std::byte* at) {
    std::uint64_t bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bits, at, sizeof bits);
    } else {
        for (int i = 0; i < 8; ++i) bits |= std::uint64_t(std::to_integer<std::uint8_t>(at[i])) << (8 * i);
    }
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace vantorel
