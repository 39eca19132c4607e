// Requests built by tests, held against the one table of requests: each
// field written must be the table's next field of that kind, and a request
// must hold all of its fields. raw() writes bytes the table does not
// describe (a malformed request), and the request is then not checked.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/block_io.h"
#include "protocol/request_table.h"

namespace vantorel::testing {

class TableWriter {
public:
    TableWriter(std::byte* block, std::size_t size, RequestCode code)
        : writer_(block, size, code), layout_(requestLayout(static_cast<std::int32_t>(code))) {}

    TableWriter& int32(std::int32_t value) {
        expect(FieldKind::Int32);
        if (taggedNext_) next_ = tagFor(value);
        writer_.int32(value);
        return *this;
    }
    TableWriter& float64(double value) {
        expect(FieldKind::Float64);
        writer_.float64(value);
        return *this;
    }
    TableWriter& float64s(const double* values, std::size_t count) {
        expect(FieldKind::Float64PerCompound);
        writer_.float64s(values, count);
        return *this;
    }
    TableWriter& text(std::string_view bytes) {
        expect(FieldKind::Text);
        writer_.text(bytes);
        return *this;
    }
    TableWriter& raw(const void* bytes, std::size_t length) {
        unchecked_ = true;
        writer_.raw(bytes, length);
        return *this;
    }

    // Every field of the table written (a setParameter with an unknown
    // valueKind ends after it, as the table says).
    void finish() const {
        if (unchecked_ || layout_ == nullptr) return;
        EXPECT_TRUE(ended_ || position_ == layout_->fields.size())
            << layout_->function << ": " << layout_->fields.size() - position_ << " fields of the table not written";
    }

    const RequestWriter& writer() const { return writer_; }

private:
    void expect(FieldKind kind) {
        if (unchecked_) return;
        if (layout_ == nullptr) {
            ADD_FAILURE() << "a request code the table does not have";
            unchecked_ = true;
            return;
        }
        if (ended_ || position_ >= layout_->fields.size()) {
            ADD_FAILURE() << layout_->function << ": more fields than the table has";
            unchecked_ = true;
            return;
        }
        const FieldLayout& field = layout_->fields[position_];
        const FieldKind wanted = field.kind == FieldKind::TaggedValue ? next_ : field.kind;
        EXPECT_EQ(static_cast<int>(wanted), static_cast<int>(kind))
            << layout_->function << ": field " << field.name << " is of another kind";
        ++position_;
        taggedNext_ = position_ < layout_->fields.size() && layout_->fields[position_].kind == FieldKind::TaggedValue;
    }

    // The kind a valueKind gives its value; an unknown one ends the request.
    FieldKind tagFor(std::int32_t valueKind) {
        if (valueKind >= 0 && static_cast<std::size_t>(valueKind) < std::size(kParameterValueFieldKinds))
            return kParameterValueFieldKinds[valueKind];
        ended_ = true;
        return FieldKind::TaggedValue;
    }

    RequestWriter writer_;
    const RequestLayout* layout_;
    std::size_t position_ = 0;
    bool taggedNext_ = false;
    FieldKind next_ = FieldKind::TaggedValue;
    bool ended_ = false;
    bool unchecked_ = false;
};

}  // namespace vantorel::testing
