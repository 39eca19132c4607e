// Bounded access to the shared block: the request writer and the reply reader
// that every handler uses, so no handler computes an offset by hand and
// nothing is ever read or written outside the block.
//
// Both keep a sticky failure flag: once a field would cross the end of the
// block, or the block cannot be touched, nothing more is written or read
// and the handler checks ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/block.h"

namespace vantorel {

// How the writer and the reader reach the block's bytes. Plain access
// copies; the gateway's POSIX access guards each copy, so that a host that
// shrinks its block under it makes the access fail instead of raising
// SIGBUS. Every byte of the block goes through one of these two.
class BlockAccess {
public:
    // Copies count bytes; false when the block could not be touched.
    virtual bool copy(void* to, const void* from, std::size_t count);
    // Where the first NUL among count bytes stands (found: its offset, or
    // count when there is none), without copying anything.
    virtual bool findNul(const void* from, std::size_t count, std::size_t& found);

protected:
    ~BlockAccess() = default;
};

BlockAccess& plainBlockAccess();

// The small fields' readers and writers are defined below, in the header:
// every call of a script function goes through a few of them.

class RequestWriter {
public:
    RequestWriter() = default;
    // Starts a request: the code at offset 0, the cursor at offset 4.
    RequestWriter(std::byte* block, std::size_t blockSize, RequestCode code,
                  BlockAccess& access = plainBlockAccess());

    inline RequestWriter& int32(std::int32_t value);
    inline RequestWriter& float64(double value);
    // count float64 values taken from memory in host order (Scilab's storage).
    RequestWriter& float64s(const double* values, std::size_t count);
    // The bytes of a text followed by one NUL.
    RequestWriter& text(const char* bytes, std::size_t length);
    RequestWriter& text(std::string_view bytes) { return text(bytes.data(), bytes.size()); }
    RequestWriter& raw(const void* bytes, std::size_t length);

    bool ok() const { return ok_; }
    // Whether a write failed because the block could not be touched.
    bool faulted() const { return faulted_; }
    // Bytes the request occupies so far, request code included.
    std::size_t length() const { return offset_; }

protected:
    // Any first word: a request code, or a reply's status.
    RequestWriter(std::byte* block, std::size_t blockSize, std::int32_t firstWord, BlockAccess& access);

private:
    inline std::byte* reserve(std::size_t count);
    inline void put(std::byte* at, const void* bytes, std::size_t count);

    std::byte* block_ = nullptr;
    std::size_t size_ = 0;
    std::size_t offset_ = 0;
    bool ok_ = false;
    bool faulted_ = false;
    BlockAccess* access_ = &plainBlockAccess();
};

// The host's side of the same fields: a reply from offset 0, its status
// first and its payload from offset 4.
class ReplyWriter : public RequestWriter {
public:
    ReplyWriter(std::byte* block, std::size_t blockSize, std::int32_t status)
        : RequestWriter(block, blockSize, status, plainBlockAccess()) {}
};

class ReplyReader;

// count float64 values the reader has moved past and not read yet. Their
// one use is one copy out of the block.
class Float64Values {
public:
    Float64Values() = default;
    explicit operator bool() const { return reader_ != nullptr; }
    std::uint64_t count() const { return count_; }
    // Copies them into into (room for count), host order; false when the
    // block could not be read.
    bool copyTo(double* into) &&;

private:
    friend class ReplyReader;
    Float64Values(ReplyReader* reader, const std::byte* at, std::uint64_t count)
        : reader_(reader), at_(at), count_(count) {}
    ReplyReader* reader_ = nullptr;
    const std::byte* at_ = nullptr;
    std::uint64_t count_ = 0;
};

// The one way to a reply's bytes. Each field is read once, by value or as
// one copy, and the cursor moves past it: a host that writes the block
// after it has signalled can change nothing that was read, checked and
// then used.
class ReplyReader {
public:
    ReplyReader() = default;
    // A cursor at offset 4, where every reply payload begins.
    ReplyReader(const std::byte* block, std::size_t blockSize, BlockAccess& access = plainBlockAccess());

    inline std::int32_t int32();
    inline double float64();
    // The next count float64 values, or none when they would run past the block.
    Float64Values float64s(std::uint64_t count);
    // The text at the cursor appended to into with its NUL; false, into as
    // it was, when no NUL ends it inside the block.
    bool text(std::vector<char>& into);
    // The text's bytes alone, in place of into's content.
    bool text(std::string& into);

    bool ok() const { return ok_; }
    // Reads nothing more, as after a field that ran past the block.
    void stop() { ok_ = false; }
    // Whether a read failed because the block could not be touched.
    bool faulted() const { return faulted_; }
    std::size_t offset() const { return offset_; }
    // Bytes between the cursor and the end of the block; 0 once failed.
    std::size_t remaining() const { return ok_ ? size_ - offset_ : 0; }

private:
    friend class Float64Values;
    inline const std::byte* take(std::uint64_t count);
    inline bool get(void* to, const std::byte* from, std::size_t count);

    const std::byte* block_ = nullptr;
    std::size_t size_ = 0;
    std::size_t offset_ = 0;
    bool ok_ = false;
    bool faulted_ = false;
    BlockAccess* access_ = &plainBlockAccess();
};

// The reply status at offset 0, or false when the block cannot hold it or
// cannot be read.
bool readReplyStatus(const std::byte* block, std::size_t blockSize, std::int32_t& status,
                     BlockAccess& access = plainBlockAccess());

inline std::byte* RequestWriter::reserve(std::size_t count) {
    if (!ok_ || count > size_ - offset_) {
        ok_ = false;
        return nullptr;
    }
    std::byte* at = block_ + offset_;
    offset_ += count;
    return at;
}

inline void RequestWriter::put(std::byte* at, const void* bytes, std::size_t count) {
    if (at != nullptr && count != 0 && !access_->copy(at, bytes, count)) ok_ = false, faulted_ = true;
}

inline RequestWriter& RequestWriter::int32(std::int32_t value) {
    std::byte bytes[kInt32Size];
    storeInt32(bytes, value);
    put(reserve(kInt32Size), bytes, kInt32Size);
    return *this;
}

inline RequestWriter& RequestWriter::float64(double value) {
    std::byte bytes[kFloat64Size];
    storeFloat64(bytes, value);
    put(reserve(kFloat64Size), bytes, kFloat64Size);
    return *this;
}

inline const std::byte* ReplyReader::take(std::uint64_t count) {
    if (!ok_ || count > size_ - offset_) {
        ok_ = false;
        return nullptr;
    }
    const std::byte* at = block_ + offset_;
    offset_ += static_cast<std::size_t>(count);
    return at;
}

inline bool ReplyReader::get(void* to, const std::byte* from, std::size_t count) {
    if (count == 0 || access_->copy(to, from, count)) return true;
    ok_ = false;
    faulted_ = true;
    return false;
}

inline std::int32_t ReplyReader::int32() {
    std::byte bytes[kInt32Size];
    const std::byte* at = take(kInt32Size);
    return at != nullptr && get(bytes, at, kInt32Size) ? loadInt32(bytes) : 0;
}

inline double ReplyReader::float64() {
    std::byte bytes[kFloat64Size];
    const std::byte* at = take(kFloat64Size);
    return at != nullptr && get(bytes, at, kFloat64Size) ? loadFloat64(bytes) : 0.0;
}

}  // namespace vantorel
