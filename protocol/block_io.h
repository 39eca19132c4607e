// Bounded access to the shared block: the request writer and the reply reader
// that every handler uses, so no handler computes an offset by hand and
// nothing is ever read or written outside the block.
//
// Both keep a sticky failure flag: once a field would cross the end of the
// block, nothing more is written or read and the handler checks ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocol/block.h"

namespace vantorel {

class RequestWriter {
public:
    RequestWriter() = default;
    // Starts a request: the code at offset 0, the cursor at offset 4.
    RequestWriter(std::byte* block, std::size_t blockSize, RequestCode code);

    RequestWriter& int32(std::int32_t value);
    RequestWriter& float64(double value);
    // count float64 values taken from memory in host order (Scilab's storage).
    RequestWriter& float64s(const double* values, std::size_t count);
    // The bytes of a text followed by one NUL.
    RequestWriter& text(const char* bytes, std::size_t length);
    RequestWriter& text(std::string_view bytes) { return text(bytes.data(), bytes.size()); }
    RequestWriter& raw(const void* bytes, std::size_t length);

    bool ok() const { return ok_; }
    // Bytes the request occupies so far, request code included.
    std::size_t length() const { return offset_; }

protected:
    // Any first word: a request code, or a reply's status.
    RequestWriter(std::byte* block, std::size_t blockSize, std::int32_t firstWord);

private:
    std::byte* reserve(std::size_t count);

    std::byte* block_ = nullptr;
    std::size_t size_ = 0;
    std::size_t offset_ = 0;
    bool ok_ = false;
};

// The host's side of the same fields: a reply from offset 0, its status
// first and its payload from offset 4.
class ReplyWriter : public RequestWriter {
public:
    ReplyWriter(std::byte* block, std::size_t blockSize, std::int32_t status)
        : RequestWriter(block, blockSize, status) {}
};

class ReplyReader {
public:
    ReplyReader() = default;
    // A cursor at offset 4, where every reply payload begins.
    ReplyReader(const std::byte* block, std::size_t blockSize);

    std::int32_t int32();
    double float64();
    // Start of count float64 values (unaligned; copy them with memcpy), or
    // null when they would run past the block.
    const std::byte* float64s(std::uint64_t count);
    // The text at the cursor, without its NUL; a null data() when no NUL
    // ends it inside the block. The block stays shared with the host: a
    // caller copies size() bytes and never measures the text again.
    std::string_view text();

    bool ok() const { return ok_; }
    std::size_t offset() const { return offset_; }
    // Bytes between the cursor and the end of the block; 0 once failed.
    std::size_t remaining() const { return ok_ ? size_ - offset_ : 0; }
    // Moves past count int32 values and returns their start, or null.
    const std::byte* int32s(std::uint64_t count);

private:
    const std::byte* take(std::uint64_t count);

    const std::byte* block_ = nullptr;
    std::size_t size_ = 0;
    std::size_t offset_ = 0;
    bool ok_ = false;
};

// The reply status at offset 0, or false when the block cannot hold it.
bool readReplyStatus(const std::byte* block, std::size_t blockSize, std::int32_t& status);

}  // namespace vantorel
