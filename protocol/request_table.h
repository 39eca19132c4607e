// The one table of the requests: each request's code, the script function
// that sends it, and its fields in block order with their kinds. A request
// carries no length of its own: its code says which fields follow, and the
// script context's compound count says how many values a per-compound array
// holds. The handlers write their requests through it (a typed field list
// per code, protocol/request_fields.h), a unit test holds each handler's
// bytes against it, and the host decodes with it. The replies have their
// table beside it (protocol/reply_table.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "protocol/block.h"
#include "protocol/wire.h"

namespace vantorel {

// The kinds of the fields of requests and replies (protocol/reply_table.h).
enum class FieldKind {
    Int32,
    Float64,
    Float64PerCompound,
    Text,
    // A parameter's value: its kind follows the valueKind just before it.
    TaggedValue,
    // Replies only. float64 x K, K by the valueShape just before it (reply
    // 10's shapes 3 and 4: two results of K each).
    ShapedValues,
    // float64 x N when the textFlag just before it is 0, text x N otherwise.
    NumbersOrTexts,
    // int32 x P, float64 x P, float64 x (P x N), P the phaseCount before them.
    Int32PerPhase,
    Float64PerPhase,
    Float64PerPhaseCompound,
};

struct FieldLayout {
    std::string_view name;
    FieldKind kind;
};

struct RequestLayout {
    RequestCode code;
    std::string_view function;  // the script function that sends it
    std::span<const FieldLayout> fields;
};

namespace request_fields {

using enum FieldKind;

inline constexpr FieldLayout kGetFeedProp[] = {{"feedIndex", Int32}, {"propertyName", Text}};
inline constexpr FieldLayout kSetProduct[] = {
    {"productIndex", Int32}, {"productValue", Float64}, {"composition", Float64PerCompound},
    {"specValue1", Float64}, {"specValue2", Float64},   {"specName1", Text},
    {"specName2", Text}};
inline constexpr FieldLayout kSetReport[] = {{"title", Text}};
inline constexpr FieldLayout kGetParameter[] = {{"parameterName", Text}};
inline constexpr FieldLayout kSetParameter[] = {
    {"parameterName", Text}, {"valueKind", Int32}, {"value", TaggedValue}};
inline constexpr FieldLayout kGetCompoundConstant[] = {{"constantName", Text}};
inline constexpr FieldLayout kGetTDependentProperty[] = {{"temperature", Float64}, {"propertyName", Text}};
inline constexpr FieldLayout kGetPDependentProperty[] = {{"pressure", Float64}, {"propertyName", Text}};
inline constexpr FieldLayout kGetSinglePhaseProperty[] = {
    {"stateValue1", Float64}, {"stateValue2", Float64}, {"moleFractions", Float64PerCompound},
    {"propertyName", Text},   {"phaseLabel", Text}};
inline constexpr FieldLayout kGetTwoPhaseProperty[] = {
    {"stateValue1", Float64},  {"stateValue2", Float64}, {"moleFractions1", Float64PerCompound},
    {"moleFractions2", Float64PerCompound}, {"propertyName", Text}, {"phaseLabel1", Text},
    {"phaseLabel2", Text}};
inline constexpr FieldLayout kGetPropertyUnitOfMeasure[] = {{"propertyName", Text}};
inline constexpr FieldLayout kGetFeedEquilibrium[] = {{"feedIndex", Int32}};
inline constexpr FieldLayout kGetEquilibrium[] = {
    {"composition", Float64PerCompound}, {"specValue1", Float64}, {"specValue2", Float64},
    {"specName1", Text}, {"specName2", Text}};
inline constexpr FieldLayout kGetEquilibriumProperty[] = {
    {"composition", Float64PerCompound}, {"specValue1", Float64}, {"specValue2", Float64},
    {"specName1", Text}, {"specName2", Text}, {"propertyName", Text}};
inline constexpr FieldLayout kLogMessage[] = {{"message", Text}};

}  // namespace request_fields

// Every request, in the order of its code.
inline constexpr RequestLayout kRequestLayouts[] = {
    {RequestCode::GetFeedProp, "getFeedProp", request_fields::kGetFeedProp},
    {RequestCode::SetProduct, "setProduct", request_fields::kSetProduct},
    {RequestCode::SetReport, "setReport", request_fields::kSetReport},
    {RequestCode::GetParameter, "getParameter", request_fields::kGetParameter},
    {RequestCode::SetParameter, "setParameter", request_fields::kSetParameter},
    {RequestCode::GetCompoundConstant, "getCompoundConstant", request_fields::kGetCompoundConstant},
    {RequestCode::GetTDependentProperty, "getTDependentProperty", request_fields::kGetTDependentProperty},
    {RequestCode::GetPDependentProperty, "getPDependentProperty", request_fields::kGetPDependentProperty},
    {RequestCode::GetSinglePhaseProperty, "getSinglePhaseProperty", request_fields::kGetSinglePhaseProperty},
    {RequestCode::GetTwoPhaseProperty, "getTwoPhaseProperty", request_fields::kGetTwoPhaseProperty},
    {RequestCode::GetPropertyUnitOfMeasure, "getPropertyUnitOfMeasure", request_fields::kGetPropertyUnitOfMeasure},
    {RequestCode::GetUnitOperationName, "getUnitOperationName", {}},
    {RequestCode::GetNumberOfFeeds, "getNumberOfFeeds", {}},
    {RequestCode::GetNumberOfProducts, "getNumberOfProducts", {}},
    {RequestCode::GetFeedEquilibrium, "getFeedEquilibrium", request_fields::kGetFeedEquilibrium},
    {RequestCode::GetEquilibrium, "getEquilibrium", request_fields::kGetEquilibrium},
    {RequestCode::GetEquilibriumProperty, "getEquilibriumProperty", request_fields::kGetEquilibriumProperty},
    {RequestCode::LogMessage, "logMessage", request_fields::kLogMessage},
};

// The layout of a code; null for a code no request has.
constexpr const RequestLayout* requestLayout(std::int32_t code) {
    for (const RequestLayout& layout : kRequestLayouts)
        if (static_cast<std::int32_t>(layout.code) == code) return &layout;
    return nullptr;
}

// The kind of setParameter's value for its valueKind, in valueKind order.
inline constexpr FieldKind kParameterValueFieldKinds[] = {FieldKind::Float64, FieldKind::Int32, FieldKind::Int32,
                                                          FieldKind::Text};
static_assert(std::size(kParameterValueFieldKinds) == kValueKindCount);

namespace detail {
// Reached only while a field is looked up at compile time: a name the table
// does not hold, or one of another kind, stops the build here.
inline void fieldNotInTheTable() {}

// Code's row in the table, looked up at compile time only (constexpr, not
// consteval: Clang refuses an immediate call in a variable template's
// initializer). Lookups go by index into the table itself: GCC's
// sanitizers put a null check on each access through a pointer or
// reference, which a constant expression may not hold.
constexpr std::size_t requestRow(RequestCode code) {
    for (std::size_t r = 0; r < std::size(kRequestLayouts); ++r)
        if (kRequestLayouts[r].code == code) return r;
    fieldNotInTheTable();
    return 0;
}

// The position of the field of that name among fields, of one of Kinds
// (of any kind when none are given).
template <FieldKind... Kinds>
consteval std::size_t fieldIndex(std::span<const FieldLayout> fields, std::string_view name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name && (sizeof...(Kinds) == 0 || ((fields[i].kind == Kinds) || ...))) return i;
    fieldNotInTheTable();
    return 0;
}
}  // namespace detail

// A field of the request with that code, of that kind, named as in the
// table: its position there. Made from a name at compile time only, so a
// name the table lacks (or has with another kind) does not build.
// The fields of the request with that code, at compile time.
template <RequestCode Code>
inline constexpr std::span<const FieldLayout> kRequestFields = kRequestLayouts[detail::requestRow(Code)].fields;

// A field of the request with that code, of that kind, named as in the
// table: its position there. Made from a name at compile time only, so a
// name the table lacks (or has with another kind) does not build.
template <RequestCode Code, FieldKind Kind>
struct FieldOf {
    std::size_t index;

    consteval FieldOf(const char* name) : index(detail::fieldIndex<Kind>(kRequestFields<Code>, name)) {}
};

}  // namespace vantorel
