#include "protocol/block_io.h"

#include <cstring>

namespace vantorel {

RequestWriter::RequestWriter(std::byte* block, std::size_t blockSize, RequestCode code)
    : RequestWriter(block, blockSize, static_cast<std::int32_t>(code)) {}

RequestWriter::RequestWriter(std::byte* block, std::size_t blockSize, std::int32_t firstWord)
    : block_(block), size_(blockSize), ok_(block != nullptr) {
    int32(firstWord);
}

std::byte* RequestWriter::reserve(std::size_t count) {
    if (!ok_ || count > size_ - offset_) {
        ok_ = false;
        return nullptr;
    }
    std::byte* at = block_ + offset_;
    offset_ += count;
    return at;
}

RequestWriter& RequestWriter::int32(std::int32_t value) {
    if (std::byte* at = reserve(kInt32Size)) storeInt32(at, value);
    return *this;
}

RequestWriter& RequestWriter::float64(double value) {
    if (std::byte* at = reserve(kFloat64Size)) storeFloat64(at, value);
    return *this;
}

RequestWriter& RequestWriter::float64s(const double* values, std::size_t count) {
    if (count > (size_ - offset_) / kFloat64Size) {
        ok_ = false;
        return *this;
    }
    return raw(values, count * kFloat64Size);
}

RequestWriter& RequestWriter::text(const char* bytes, std::size_t length) {
    if (length >= size_ - offset_) {  // leaves no room for the NUL
        ok_ = false;
        return *this;
    }
    raw(bytes, length);
    if (std::byte* at = reserve(1)) *at = std::byte{0};
    return *this;
}

RequestWriter& RequestWriter::raw(const void* bytes, std::size_t length) {
    if (std::byte* at = reserve(length); at != nullptr && length != 0) std::memcpy(at, bytes, length);
    return *this;
}

ReplyReader::ReplyReader(const std::byte* block, std::size_t blockSize)
    : block_(block), size_(blockSize), offset_(kPayloadOffset), ok_(block != nullptr && blockSize >= kPayloadOffset) {}

const std::byte* ReplyReader::take(std::uint64_t count) {
    if (!ok_ || count > size_ - offset_) {
        ok_ = false;
        return nullptr;
    }
    const std::byte* at = block_ + offset_;
    offset_ += static_cast<std::size_t>(count);
    return at;
}

std::int32_t ReplyReader::int32() {
    const std::byte* at = take(kInt32Size);
    return at ? loadInt32(at) : 0;
}

double ReplyReader::float64() {
    const std::byte* at = take(kFloat64Size);
    return at ? loadFloat64(at) : 0.0;
}

const std::byte* ReplyReader::float64s(std::uint64_t count) {
    if (ok_ && count > (size_ - offset_) / kFloat64Size) {
        ok_ = false;
        return nullptr;
    }
    return take(count * kFloat64Size);
}

const std::byte* ReplyReader::int32s(std::uint64_t count) {
    if (ok_ && count > (size_ - offset_) / kInt32Size) {
        ok_ = false;
        return nullptr;
    }
    return take(count * kInt32Size);
}

std::string_view ReplyReader::text() {
    if (!ok_) return {};
    const void* nul = std::memchr(block_ + offset_, 0, size_ - offset_);
    if (nul == nullptr) {
        ok_ = false;
        return {};
    }
    const auto* start = reinterpret_cast<const char*>(block_ + offset_);
    const auto length = static_cast<std::size_t>(static_cast<const std::byte*>(nul) - (block_ + offset_));
    take(length + 1);
    return {start, length};
}

bool readReplyStatus(const std::byte* block, std::size_t blockSize, std::int32_t& status) {
    if (block == nullptr || blockSize < kInt32Size) return false;
    status = loadInt32(block);
    return true;
}

}  // namespace vantorel
