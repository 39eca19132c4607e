// A request in the block as its code and named fields. A request carries no
// length of its own: the code says which fields follow, and the compound
// count of the script context says how many values a per-compound array
// holds. Used by the block server for every request it takes, and by
// whatever answers requests from their fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantorel::hostend {

// int32, float64, float64 x N, text (its bytes, without the NUL).
using FieldValue = std::variant<std::int32_t, double, std::vector<double>, std::string>;

struct DecodedField {
    std::string_view name;  // static storage: the layout table's name
    FieldValue value;
};

struct DecodedRequest {
    std::int32_t code = 0;
    // In block order. An incomplete request has the fields that fit in the
    // block, up to the first one that does not.
    std::vector<DecodedField> fields;
    // Bytes from offset 0 to the end of the last decoded field.
    std::size_t length = 0;
    // False when a field or a text (its NUL not found) runs past the block,
    // or the block cannot hold a request code.
    bool complete = false;

    // The field of that name; null when the request has none.
    const DecodedField* field(std::string_view name) const;
    // The value of that name; nullopt when it is missing or of another type.
    std::optional<std::int32_t> int32(std::string_view name) const;
    std::optional<double> float64(std::string_view name) const;
    std::optional<std::span<const double>> float64s(std::string_view name) const;
    std::optional<std::string_view> text(std::string_view name) const;
};

// Reads nothing outside block. An unknown code has no fields, and a
// setParameter whose valueKind is unknown ends right after the kind.
DecodedRequest decodeRequest(std::span<const std::byte> block, std::size_t compoundCount);

}  // namespace vantorel::hostend
