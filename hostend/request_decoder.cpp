#include "hostend/request_decoder.h"

#include <cstring>

#include "protocol/block.h"

namespace vantorel::hostend {
namespace {

enum class FieldKind {
    Int32,
    Float64,
    Float64PerCompound,
    Text,
    // setParameter's value: its kind follows the int32 tag decoded just before it.
    TaggedValue,
};

struct FieldLayout {
    std::string_view name;
    FieldKind kind;
};

struct RequestLayout {
    RequestCode code;
    std::span<const FieldLayout> fields;
};

using enum FieldKind;

constexpr FieldLayout kGetFeedProp[] = {{"feedIndex", Int32}, {"propertyName", Text}};
constexpr FieldLayout kSetProduct[] = {{"productIndex", Int32}, {"productValue", Float64},
                                       {"composition", Float64PerCompound}, {"specValue1", Float64},
                                       {"specValue2", Float64}, {"specName1", Text}, {"specName2", Text}};
constexpr FieldLayout kSetReport[] = {{"title", Text}};
constexpr FieldLayout kGetParameter[] = {{"parameterName", Text}};
constexpr FieldLayout kSetParameter[] = {{"parameterName", Text}, {"valueKind", Int32}, {"value", TaggedValue}};
constexpr FieldLayout kGetCompoundConstant[] = {{"constantName", Text}};
constexpr FieldLayout kGetTDependentProperty[] = {{"temperature", Float64}, {"propertyName", Text}};
constexpr FieldLayout kGetPDependentProperty[] = {{"pressure", Float64}, {"propertyName", Text}};
constexpr FieldLayout kGetSinglePhaseProperty[] = {{"stateValue1", Float64}, {"stateValue2", Float64},
                                                   {"moleFractions", Float64PerCompound},
                                                   {"propertyName", Text}, {"phaseLabel", Text}};
constexpr FieldLayout kGetTwoPhaseProperty[] = {{"stateValue1", Float64}, {"stateValue2", Float64},
                                                {"moleFractions1", Float64PerCompound},
                                                {"moleFractions2", Float64PerCompound}, {"propertyName", Text},
                                                {"phaseLabel1", Text}, {"phaseLabel2", Text}};
constexpr FieldLayout kGetPropertyUnitOfMeasure[] = {{"propertyName", Text}};
constexpr FieldLayout kGetFeedEquilibrium[] = {{"feedIndex", Int32}};
constexpr FieldLayout kGetEquilibrium[] = {{"composition", Float64PerCompound}, {"specValue1", Float64},
                                           {"specValue2", Float64}, {"specName1", Text}, {"specName2", Text}};
constexpr FieldLayout kGetEquilibriumProperty[] = {{"composition", Float64PerCompound}, {"specValue1", Float64},
                                                   {"specValue2", Float64}, {"specName1", Text},
                                                   {"specName2", Text}, {"propertyName", Text}};
constexpr FieldLayout kLogMessage[] = {{"message", Text}};

// Codes not listed (getUnitOperationName, getNumberOfFeeds,
// getNumberOfProducts, unknown codes) have no fields.
constexpr RequestLayout kLayouts[] = {
    {RequestCode::GetFeedProp, kGetFeedProp},
    {RequestCode::SetProduct, kSetProduct},
    {RequestCode::SetReport, kSetReport},
    {RequestCode::GetParameter, kGetParameter},
    {RequestCode::SetParameter, kSetParameter},
    {RequestCode::GetCompoundConstant, kGetCompoundConstant},
    {RequestCode::GetTDependentProperty, kGetTDependentProperty},
    {RequestCode::GetPDependentProperty, kGetPDependentProperty},
    {RequestCode::GetSinglePhaseProperty, kGetSinglePhaseProperty},
    {RequestCode::GetTwoPhaseProperty, kGetTwoPhaseProperty},
    {RequestCode::GetPropertyUnitOfMeasure, kGetPropertyUnitOfMeasure},
    {RequestCode::GetFeedEquilibrium, kGetFeedEquilibrium},
    {RequestCode::GetEquilibrium, kGetEquilibrium},
    {RequestCode::GetEquilibriumProperty, kGetEquilibriumProperty},
    {RequestCode::LogMessage, kLogMessage},
};

// setParameter's value by its valueKind: real, integer, boolean (0/1), text.
constexpr FieldKind kParameterValueKinds[] = {Float64, Int32, Int32, Text};

std::span<const FieldLayout> fieldsOf(std::int32_t code) {
    for (const RequestLayout& layout : kLayouts)
        if (static_cast<std::int32_t>(layout.code) == code) return layout.fields;
    return {};
}

// The kind the tag (the field decoded last) gives; nullopt for an unknown
// tag, where the request ends.
std::optional<FieldKind> taggedKind(const std::vector<DecodedField>& decoded) {
    const std::int32_t* kind = decoded.empty() ? nullptr : std::get_if<std::int32_t>(&decoded.back().value);
    if (kind == nullptr || *kind < 0 || *kind >= static_cast<std::int32_t>(std::size(kParameterValueKinds)))
        return std::nullopt;
    return kParameterValueKinds[*kind];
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
            case TaggedValue: break;
        }
        return std::nullopt;
    }

    std::size_t offset() const { return offset_; }

private:
    std::span<const std::byte> block_;
    std::size_t compoundCount_;
    std::size_t offset_ = kPayloadOffset;
};

template <class T>
const T* valueOf(const DecodedRequest& request, std::string_view name) {
    const DecodedField* f = request.field(name);
    return f != nullptr ? std::get_if<T>(&f->value) : nullptr;
}

}  // namespace

const DecodedField* DecodedRequest::field(std::string_view name) const {
    for (const DecodedField& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

std::optional<std::int32_t> DecodedRequest::int32(std::string_view name) const {
    const auto* v = valueOf<std::int32_t>(*this, name);
    return v ? std::optional(*v) : std::nullopt;
}

std::optional<double> DecodedRequest::float64(std::string_view name) const {
    const auto* v = valueOf<double>(*this, name);
    return v ? std::optional(*v) : std::nullopt;
}

std::optional<std::span<const double>> DecodedRequest::float64s(std::string_view name) const {
    const auto* v = valueOf<std::vector<double>>(*this, name);
    return v ? std::optional<std::span<const double>>(*v) : std::nullopt;
}

std::optional<std::string_view> DecodedRequest::text(std::string_view name) const {
    const auto* v = valueOf<std::string>(*this, name);
    return v ? std::optional<std::string_view>(*v) : std::nullopt;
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
