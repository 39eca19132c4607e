// The block's bytes as tests see them: a reply payload built field by field
// for a test that plays the host, and the fields of a request it received.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "protocol/block.h"

namespace vantorel::testing {

struct Payload {
    std::vector<std::byte> bytes;

    Payload& append(const std::vector<std::byte>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    Payload& i32(std::int32_t value) { return append(int32Bytes(value)); }
    Payload& i32s(const std::vector<std::int32_t>& values) {
        for (std::int32_t v : values) i32(v);
        return *this;
    }
    Payload& f64s(const std::vector<double>& values) {
        for (double v : values) {
            std::byte at[kFloat64Size];
            storeFloat64(at, v);
            bytes.insert(bytes.end(), at, at + kFloat64Size);
        }
        return *this;
    }
    Payload& text(const std::string& t) { return append(textBytes(t)); }
};

// Doubles compared by their bits, so that -0.0 and NaN payloads count.
inline std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline std::vector<std::uint64_t> bitsOf(const double* values, std::size_t count) {
    std::vector<std::uint64_t> all;
    for (std::size_t i = 0; i < count; ++i) all.push_back(bitsOf(values[i]));
    return all;
}
inline std::vector<std::uint64_t> bitsOf(const std::vector<double>& values) {
    return bitsOf(values.data(), values.size());
}
inline std::uint64_t float64BitsAt(const std::vector<std::byte>& r, std::size_t offset) {
    return bitsOf(loadFloat64(r.data() + offset));
}

// The text at offset up to its NUL ("<no NUL>" when the block has none).
inline std::string textAt(const std::vector<std::byte>& r, std::size_t offset) {
    const void* nul = std::memchr(r.data() + offset, 0, r.size() - offset);
    if (nul == nullptr) return "<no NUL>";
    return std::string(reinterpret_cast<const char*>(r.data() + offset),
                       static_cast<const std::byte*>(nul) - (r.data() + offset));
}

}  // namespace vantorel::testing
