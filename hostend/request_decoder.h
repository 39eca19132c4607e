// A request in the block as its code and its fields, decoded by the one
// table of requests (protocol/request_table.h). Used by the block server for
// every request it takes, and by whatever answers requests from their fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "protocol/request_table.h"

namespace vantorel::hostend {

// int32, float64, float64 x N, text (its bytes, without the NUL).
using FieldValue = std::variant<std::int32_t, double, std::vector<double>, std::string>;

struct DecodedField {
    std::string_view name;  // static storage: the table's name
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
};

// Reads nothing outside block. An unknown code has no fields, and a
// setParameter whose valueKind is unknown ends right after the kind.
DecodedRequest decodeRequest(std::span<const std::byte> block, std::size_t compoundCount);

// The fields of a complete request of one code, each named as the table
// names it and checked against the table when the program is built:
// fields.text("propertyName"). A request that is not complete, or not of
// that code, has no such view (the caller answers it otherwise).
template <RequestCode Code>
class RequestFields {
public:
    explicit RequestFields(const DecodedRequest& request) : request_(request) {}

    std::int32_t int32(FieldOf<Code, FieldKind::Int32> f) const { return get<std::int32_t>(f.index); }
    double float64(FieldOf<Code, FieldKind::Float64> f) const { return get<double>(f.index); }
    std::span<const double> float64s(FieldOf<Code, FieldKind::Float64PerCompound> f) const {
        return get<std::vector<double>>(f.index);
    }
    std::string_view text(FieldOf<Code, FieldKind::Text> f) const { return get<std::string>(f.index); }
    // A tagged value; null when its tag named no kind, and the request ended there.
    const FieldValue* tagged(FieldOf<Code, FieldKind::TaggedValue> f) const {
        return f.index < request_.fields.size() ? &request_.fields[f.index].value : nullptr;
    }

private:
    // A complete request holds every field of its layout with its kind;
    // anything else is a fault of the caller, and throws.
    template <class T>
    const T& get(std::size_t index) const {
        return std::get<T>(request_.fields.at(index).value);
    }

    const DecodedRequest& request_;
};

}  // namespace vantorel::hostend
