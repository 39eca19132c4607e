#include "protocol/block_io.h"

#include <cstring>

namespace vantorel {

bool BlockAccess::copy(void* to, const void* from, std::size_t count) {
    if (count != 0) std::memcpy(to, from, count);
    return true;
}

bool BlockAccess::findNul(const void* from, std::size_t count, std::size_t& found) {
    const void* nul = count != 0 ? std::memchr(from, 0, count) : nullptr;
    found = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - static_cast<const char*>(from))
                           : count;
    return true;
}

BlockAccess& plainBlockAccess() {
    struct Plain final : BlockAccess {};
    static Plain plain;
    return plain;
}

RequestWriter::RequestWriter(std::byte* block, std::size_t blockSize, RequestCode code, BlockAccess& access)
    : RequestWriter(block, blockSize, static_cast<std::int32_t>(code), access) {}

RequestWriter::RequestWriter(std::byte* block, std::size_t blockSize, std::int32_t firstWord, BlockAccess& access)
    : block_(block), size_(blockSize), ok_(block != nullptr), access_(&access) {
    int32(firstWord);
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
    constexpr std::byte nul{0};
    put(reserve(1), &nul, 1);
    return *this;
}

RequestWriter& RequestWriter::raw(const void* bytes, std::size_t length) {
    put(reserve(length), bytes, length);
    return *this;
}

bool Float64Values::copyTo(double* into) && {
    ReplyReader* reader = reader_;
    reader_ = nullptr;
    return reader != nullptr && reader->get(into, at_, static_cast<std::size_t>(count_) * kFloat64Size);
}

ReplyReader::ReplyReader(const std::byte* block, std::size_t blockSize, BlockAccess& access)
    : block_(block),
      size_(blockSize),
      offset_(kPayloadOffset),
      ok_(block != nullptr && blockSize >= kPayloadOffset),
      access_(&access) {}

Float64Values ReplyReader::float64s(std::uint64_t count) {
    if (ok_ && count > (size_ - offset_) / kFloat64Size) ok_ = false;
    const std::byte* at = take(count * kFloat64Size);
    return at != nullptr ? Float64Values(this, at, count) : Float64Values();
}

namespace {

// A text is looked for in the block first, and only one that ends inside
// it is copied: a block without a NUL costs one scan and no memory. The
// copy is ended by a NUL of our own, so a host that writes the text
// meanwhile can shorten what Scilab sees, never lengthen it.
template <typename Buffer>
bool appendText(BlockAccess& access, const std::byte* block, std::size_t size, std::size_t& offset, bool& faulted,
                Buffer& into) {
    std::size_t length = 0;
    if (!access.findNul(block + offset, size - offset, length)) {
        faulted = true;
        return false;
    }
    if (length == size - offset) return false;
    const std::size_t filled = into.size();
    into.resize(filled + length + 1);
    if (!access.copy(into.data() + filled, block + offset, length)) {
        into.resize(filled);
        faulted = true;
        return false;
    }
    into[filled + length] = '\0';
    offset += length + 1;
    return true;
}

}  // namespace

bool ReplyReader::text(std::vector<char>& into) {
    if (!ok_) return false;
    ok_ = appendText(*access_, block_, size_, offset_, faulted_, into);
    return ok_;
}

bool ReplyReader::text(std::string& into) {
    into.clear();
    if (!ok_) return false;
    ok_ = appendText(*access_, block_, size_, offset_, faulted_, into);
    if (ok_) into.pop_back();  // the NUL
    return ok_;
}

bool readReplyStatus(const std::byte* block, std::size_t blockSize, std::int32_t& status, BlockAccess& access) {
    std::byte bytes[kInt32Size];
    if (block == nullptr || blockSize < kInt32Size || !access.copy(bytes, block, kInt32Size)) return false;
    status = loadInt32(bytes);
    return true;
}

}  // namespace vantorel
