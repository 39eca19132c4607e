// The one table of the replies, beside the table of requests: for each
// request code, the fields of its successful reply in block order behind
// the status word. The host writes its replies through it (emulator/reply.h)
// and the gateway reads them through it (TableReply below), each field
// named as here and checked against this table when the program is built.
// A failed reply is the status and one text, whatever the code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/block_io.h"
#include "protocol/request_table.h"

namespace vantorel {

struct ReplyLayout {
    RequestCode code;
    std::span<const FieldLayout> fields;  // none: the status alone
};

namespace reply_fields {

using enum FieldKind;

// Property replies: how the values stand, then the values.
inline constexpr FieldLayout kShaped[] = {{"valueShape", Int32}, {"values", ShapedValues}};
inline constexpr FieldLayout kGetParameter[] = {{"valueKind", Int32}, {"value", TaggedValue}};
inline constexpr FieldLayout kGetCompoundConstant[] = {{"textFlag", Int32}, {"values", NumbersOrTexts}};
inline constexpr FieldLayout kPerCompound[] = {{"values", Float64PerCompound}};
inline constexpr FieldLayout kGetPropertyUnitOfMeasure[] = {{"unit", Text}};
inline constexpr FieldLayout kGetUnitOperationName[] = {{"unitOperationName", Text}};
inline constexpr FieldLayout kGetNumberOfFeeds[] = {{"feedCount", Int32}};
inline constexpr FieldLayout kGetNumberOfProducts[] = {{"productCount", Int32}};
// Requests 15 and 16: the phases present, a value per phase, the values by
// compound then by phase, and two values of the state as a whole.
inline constexpr FieldLayout kEquilibrium[] = {
    {"phaseCount", Int32},           {"phaseIndex", Int32PerPhase},
    {"phaseValues", Float64PerPhase}, {"phaseCompoundValues", Float64PerPhaseCompound},
    {"singleValue1", Float64},       {"singleValue2", Float64}};
inline constexpr FieldLayout kGetEquilibriumProperty[] = {{"value", Float64}};

}  // namespace reply_fields

// Every reply, in the order of its request's code.
inline constexpr ReplyLayout kReplyLayouts[] = {
    {RequestCode::GetFeedProp, reply_fields::kShaped},
    {RequestCode::SetProduct, {}},
    {RequestCode::SetReport, {}},
    {RequestCode::GetParameter, reply_fields::kGetParameter},
    {RequestCode::SetParameter, {}},
    {RequestCode::GetCompoundConstant, reply_fields::kGetCompoundConstant},
    {RequestCode::GetTDependentProperty, reply_fields::kPerCompound},
    {RequestCode::GetPDependentProperty, reply_fields::kPerCompound},
    {RequestCode::GetSinglePhaseProperty, reply_fields::kShaped},
    {RequestCode::GetTwoPhaseProperty, reply_fields::kShaped},
    {RequestCode::GetPropertyUnitOfMeasure, reply_fields::kGetPropertyUnitOfMeasure},
    {RequestCode::GetUnitOperationName, reply_fields::kGetUnitOperationName},
    {RequestCode::GetNumberOfFeeds, reply_fields::kGetNumberOfFeeds},
    {RequestCode::GetNumberOfProducts, reply_fields::kGetNumberOfProducts},
    {RequestCode::GetFeedEquilibrium, reply_fields::kEquilibrium},
    {RequestCode::GetEquilibrium, reply_fields::kEquilibrium},
    {RequestCode::GetEquilibriumProperty, reply_fields::kGetEquilibriumProperty},
    {RequestCode::LogMessage, {}},
};
static_assert(std::size(kReplyLayouts) == std::size(kRequestLayouts));

// The layout of a code's reply; null for a code no request has.
constexpr const ReplyLayout* replyLayout(std::int32_t code) {
    for (const ReplyLayout& layout : kReplyLayouts)
        if (static_cast<std::int32_t>(layout.code) == code) return &layout;
    return nullptr;
}

namespace detail {
constexpr std::size_t replyRow(RequestCode code) {
    for (std::size_t r = 0; r < std::size(kReplyLayouts); ++r)
        if (kReplyLayouts[r].code == code) return r;
    fieldNotInTheTable();
    return 0;
}
}  // namespace detail

// The fields of the reply to Code, at compile time.
template <RequestCode Code>
inline constexpr std::span<const FieldLayout> kReplyFields = kReplyLayouts[detail::replyRow(Code)].fields;

// A field of the reply to Code named as in the table, of one of Kinds (of
// any kind when none are given): its position there. Made from a name at
// compile time only.
template <RequestCode Code, FieldKind... Kinds>
struct ReplyFieldOf {
    std::size_t index;

    consteval ReplyFieldOf(const char* name) : index(detail::fieldIndex<Kinds...>(kReplyFields<Code>, name)) {}
};

// A reply to Code read through the table: each field is reached by its
// name, in the table's order; a field may be reached again to go on
// reading its values (the two results of reply 10, an equilibrium
// reply's phase positions one by one). A field reached out of that order
// stops the reader, which then reads nothing, so such a slip fails every
// call that makes it. Falsy when the call failed.
template <RequestCode Code>
class TableReply {
public:
    TableReply() = default;
    explicit TableReply(ReplyReader* reader) : reader_(reader) {}

    explicit operator bool() const { return reader_ != nullptr; }

    ReplyReader& at(ReplyFieldOf<Code> f) { return at(f.index); }
    // A field looked up with its kind.
    template <FieldKind... Kinds>
    ReplyReader& at(ReplyFieldOf<Code, Kinds...> f) {
        return at(f.index);
    }
    std::int32_t int32(ReplyFieldOf<Code, FieldKind::Int32> f) { return at({f.index}).int32(); }
    // The reader as it stands, for its state (ok, faulted, remaining).
    const ReplyReader& reader() const { return *reader_; }

private:
    ReplyReader& at(std::size_t index) {
        if (index != position_ && index + 1 != position_) reader_->stop();
        position_ = index + 1;
        return *reader_;
    }

    ReplyReader* reader_ = nullptr;
    std::size_t position_ = 0;
};

}  // namespace vantorel
