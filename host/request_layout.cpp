#include "host/request_layout.h"

#include <cstdint>
#include <cstring>

#include "hostlink/block.h"

namespace vantorel::host {
namespace {

// Walks a request's fields from offset 4 without reading past the block;
// after the first field that does not fit it stays failed.
class RequestCursor {
public:
    explicit RequestCursor(std::span<const std::byte> block) : block_(block) {}

    RequestCursor& skip(std::size_t count) {
        if (ok_ && count <= block_.size() - offset_) offset_ += count;
        else ok_ = false;
        return *this;
    }
    RequestCursor& int32() { return skip(kInt32Size); }
    RequestCursor& float64() { return skip(kFloat64Size); }
    RequestCursor& float64s(std::size_t count) {
        if (count > (block_.size() - offset_) / kFloat64Size) ok_ = false;
        return ok_ ? skip(count * kFloat64Size) : *this;
    }
    RequestCursor& text() {
        if (!ok_) return *this;
        const void* nul = std::memchr(block_.data() + offset_, 0, block_.size() - offset_);
        if (nul == nullptr) {
            ok_ = false;
            return *this;
        }
        return skip(static_cast<const std::byte*>(nul) - (block_.data() + offset_) + 1);
    }
    // Reads the int32 it passes over; 0 when it does not fit.
    std::int32_t readInt32() {
        const std::size_t at = offset_;
        int32();
        return ok_ ? loadInt32(block_.data() + at) : 0;
    }

    std::optional<std::size_t> length() const {
        return ok_ ? std::optional<std::size_t>(offset_) : std::nullopt;
    }

private:
    std::span<const std::byte> block_;
    std::size_t offset_ = kPayloadOffset;
    bool ok_ = true;
};

// setParameter's value, laid out by the kind tag in front of it.
void skipParameterValue(RequestCursor& cursor) {
    switch (cursor.readInt32()) {
        case 0: cursor.float64(); break;
        case 1:
        case 2: cursor.int32(); break;
        case 3: cursor.text(); break;
        default: break;
    }
}

}  // namespace

std::optional<std::size_t> requestLength(std::span<const std::byte> block, std::size_t compoundCount) {
    if (block.size() < kInt32Size) return std::nullopt;
    const std::size_t n = compoundCount;
    RequestCursor c(block);
    switch (static_cast<RequestCode>(loadInt32(block.data()))) {
        case RequestCode::GetUnitOperationName:
        case RequestCode::GetNumberOfFeeds:
        case RequestCode::GetNumberOfProducts: break;
        case RequestCode::LogMessage:
        case RequestCode::GetParameter:
        case RequestCode::SetReport:
        case RequestCode::GetCompoundConstant:
        case RequestCode::GetPropertyUnitOfMeasure: c.text(); break;
        case RequestCode::SetParameter:
            c.text();
            skipParameterValue(c);
            break;
        case RequestCode::GetFeedProp: c.int32().text(); break;
        case RequestCode::GetFeedEquilibrium: c.int32(); break;
        case RequestCode::SetProduct: c.int32().float64().float64s(n).float64().float64().text().text(); break;
        case RequestCode::GetTDependentProperty:
        case RequestCode::GetPDependentProperty: c.float64().text(); break;
        case RequestCode::GetSinglePhaseProperty: c.float64().float64().float64s(n).text().text(); break;
        case RequestCode::GetTwoPhaseProperty:
            c.float64().float64().float64s(n).float64s(n).text().text().text();
            break;
        case RequestCode::GetEquilibrium: c.float64s(n).float64().float64().text().text(); break;
        case RequestCode::GetEquilibriumProperty: c.float64s(n).float64().float64().text().text().text(); break;
        default: break;
    }
    return c.length();
}

}  // namespace vantorel::host
