// A request's fields written in one call, typed by the table of requests:
// one argument per field of Code's row, each of its field's kind, checked
// when the program is built, so that a field left out, added or put in
// another field's place does not build.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "protocol/block_io.h"
#include "protocol/request_table.h"

namespace vantorel {

// A text written in two parts and ended by one NUL: logMessage's cut
// message and its mark.
struct CutText {
    std::string_view kept;
    std::string_view mark;
};

// setParameter's value as its valueKind says: real, integer or boolean, or text.
struct TaggedArg {
    ValueKind kind = kValueReal;
    std::int32_t integer = 0;
    double real = 0;
    std::string_view text;
};

namespace detail {

template <FieldKind Kind, class Arg>
consteval bool requestFieldTakes() {
    using T = std::remove_cvref_t<Arg>;
    switch (Kind) {
    case FieldKind::Int32: return std::is_same_v<T, std::int32_t>;
    case FieldKind::Float64: return std::is_same_v<T, double>;
    case FieldKind::Float64PerCompound: return std::is_same_v<T, std::span<const double>>;
    case FieldKind::Text: return std::is_same_v<T, std::string_view> || std::is_same_v<T, CutText>;
    case FieldKind::TaggedValue: return std::is_same_v<T, TaggedArg>;
    default: return false;
    }
}

template <RequestCode Code, std::size_t I, class Arg>
consteval bool requestFieldFits() {
    static_assert(requestFieldTakes<kRequestFields<Code>[I].kind, Arg>(),
                  "this argument is not of the kind of its field in the table of requests");
    return true;
}

inline void putField(RequestWriter& w, std::int32_t value) { w.int32(value); }
inline void putField(RequestWriter& w, double value) { w.float64(value); }
inline void putField(RequestWriter& w, std::span<const double> values) { w.float64s(values.data(), values.size()); }
inline void putField(RequestWriter& w, std::string_view text) { w.text(text); }
inline void putField(RequestWriter& w, const CutText& text) { w.raw(text.kept.data(), text.kept.size()).text(text.mark); }
inline void putField(RequestWriter& w, const TaggedArg& value) {
    switch (value.kind) {
    case kValueReal: w.float64(value.real); break;
    case kValueInteger:
    case kValueBoolean: w.int32(value.integer); break;
    case kValueText: w.text(value.text); break;
    }
}

}  // namespace detail

template <RequestCode Code, class... Args>
void writeRequestFields(RequestWriter& writer, const Args&... args) {
    static_assert(sizeof...(Args) == kRequestFields<Code>.size(),
                  "one argument for each field of the request's row in the table of requests");
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        static_assert((detail::requestFieldFits<Code, I, Args>() && ...));
    }(std::index_sequence_for<Args...>{});
    (detail::putField(writer, args), ...);
}

}  // namespace vantorel
