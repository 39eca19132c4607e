#include "hostend/request_decoder.h"

#include <cstring>
#include <optional>

#include "protocol/block.h"

namespace vantorel::hostend {
namespace {

using enum FieldKind;

std::span<const FieldLayout> fieldsOf(std::int32_t code) {
    const RequestLayout* layout = requestLayout(code);
    return layout != nullptr ? layout->fields : std::span<const FieldLayout>();
}

// The kind the tag (the field decoded last) gives; nullopt for an unknown
// tag, where the request ends.
std::optional<FieldKind> taggedKind(const std::vector<DecodedField>& decoded) {
    const std::int32_t* kind = decoded.empty() ? nullptr : std::get_if<std::int32_t>(&decoded.back().value);
    if (kind == nullptr || *kind < 0 || *kind >= static_cast<std::int32_t>(std::size(kParameterValueFieldKinds)))
        return std::nullopt;
    return kParameterValueFieldKinds[*kind];
}

// Takes fields from offset 4 on; a field that does not fit is not taken.
class FieldReader {
public:
    FieldReader(std::span<const std::byte> block, std::size_t compoundCount)
        : block_(block), compoundCount_(compoundCount) {}

    std::optional<FieldValue> read(FieldKind kind) {
        const std::byte* at = block_.data() + offset_;
        const std::size_t left = block_.size() - offset_;
        switch (kind) {
            case Int32:
                if (left < kInt32Size) return std::nullopt;
                offset_ += kInt32Size;
                return loadInt32(at);
            case Float64:
                if (left < kFloat64Size) return std::nullopt;
                offset_ += kFloat64Size;
                return loadFloat64(at);
            case Float64PerCompound: {
                // Divided, not multiplied: a huge count must not wrap around.
                if (compoundCount_ > left / kFloat64Size) return std::nullopt;
                std::vector<double> values(compoundCount_);
                for (std::size_t i = 0; i < compoundCount_; ++i) values[i] = loadFloat64(at + i * kFloat64Size);
                offset_ += compoundCount_ * kFloat64Size;
                return values;
            }
            case Text: {
                const void* nul = std::memchr(at, 0, left);
                if (nul == nullptr) return std::nullopt;
                const auto count = static_cast<std::size_t>(static_cast<const std::byte*>(nul) - at);
                offset_ += count + 1;
                return std::string(reinterpret_cast<const char*>(at), count);
            }
            // Reply kinds, and the tagged value, which the caller resolves.
            default: break;
        }
        return std::nullopt;
    }

    std::size_t offset() const { return offset_; }

private:
    std::span<const std::byte> block_;
    std::size_t compoundCount_;
    std::size_t offset_ = kPayloadOffset;
};

}  // namespace

const DecodedField* DecodedRequest::field(std::string_view name) const {
    for (const DecodedField& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

DecodedRequest decodeRequest(std::span<const std::byte> block, std::size_t compoundCount) {
    DecodedRequest request;
    if (block.size() < kInt32Size) return request;
    request.code = loadInt32(block.data());
    FieldReader reader(block, compoundCount);
    request.length = reader.offset();
    for (const FieldLayout& layout : fieldsOf(request.code)) {
        FieldKind kind = layout.kind;
        if (kind == TaggedValue) {
            const std::optional<FieldKind> tagged = taggedKind(request.fields);
            if (!tagged) break;
            kind = *tagged;
        }
        std::optional<FieldValue> value = reader.read(kind);
        if (!value) return request;
        request.fields.push_back({layout.name, std::move(*value)});
        request.length = reader.offset();
    }
    request.complete = true;
    return request;
}

}  // namespace vantorel::hostend
