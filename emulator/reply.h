// A reply as values: its status and fields, built by the answers through
// the table of replies (protocol/reply_table.h) and written into the block
// in one place, bounded by the block.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "protocol/reply_table.h"
#include "protocol/wire.h"

namespace vantorel::emulator {

// int32, float64, float64 x K, int32 x K, text, text x K.
using ReplyValue = std::variant<std::int32_t, double, std::vector<double>, std::vector<std::int32_t>, std::string,
                                std::vector<std::string>>;

struct Reply {
    std::int32_t status = kReplyOk;
    std::vector<ReplyValue> fields;  // in block order; a failure's one text
};

Reply failure(std::string text);

namespace detail {

template <FieldKind Kind, class Arg>
consteval bool replyFieldTakes() {
    using T = std::remove_cvref_t<Arg>;
    switch (Kind) {
    case FieldKind::Int32: return std::is_same_v<T, std::int32_t>;
    case FieldKind::Float64: return std::is_same_v<T, double>;
    case FieldKind::Float64PerCompound:
    case FieldKind::ShapedValues:
    case FieldKind::Float64PerPhase:
    case FieldKind::Float64PerPhaseCompound: return std::is_same_v<T, std::vector<double>>;
    case FieldKind::Text: return std::is_same_v<T, std::string>;
    case FieldKind::Int32PerPhase: return std::is_same_v<T, std::vector<std::int32_t>>;
    case FieldKind::NumbersOrTexts:
        return std::is_same_v<T, std::vector<double>> || std::is_same_v<T, std::vector<std::string>>;
    case FieldKind::TaggedValue:
        return std::is_same_v<T, double> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::string>;
    }
    return false;
}

template <RequestCode Code, std::size_t I, class Arg>
consteval bool replyFieldFits() {
    static_assert(replyFieldTakes<kReplyFields<Code>[I].kind, Arg>(),
                  "this value is not of the kind of its field in the table of replies");
    return true;
}

}  // namespace detail

// The successful reply to Code: one value for each field of its row in the
// table of replies, each of its field's kind, checked when the program is
// built.
template <RequestCode Code, class... Args>
Reply replyOf(Args&&... values) {
    static_assert(sizeof...(Args) == kReplyFields<Code>.size(),
                  "one value for each field of the reply's row in the table of replies");
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        static_assert((detail::replyFieldFits<Code, I, Args>() && ...));
    }(std::index_sequence_for<Args...>{});
    Reply reply;
    (reply.fields.emplace_back(std::forward<Args>(values)), ...);
    return reply;
}

// A property reply (requests 1, 9, 10): valueShape 0 and the one value.
template <RequestCode Code>
Reply scalarReply(double value) {
    return replyOf<Code>(std::int32_t{kShapeScalar}, std::vector<double>{value});
}
// valueShape 1 and one value per compound.
template <RequestCode Code>
Reply perCompoundReply(std::vector<double> values) {
    return replyOf<Code>(std::int32_t{kShapePerCompound}, std::move(values));
}

// Writes the reply from offset 0. One that does not fit is replaced by a
// failure saying so; a failure text longer than the block is cut to fit.
void writeReply(const Reply& reply, std::span<std::byte> block);

}  // namespace vantorel::emulator
