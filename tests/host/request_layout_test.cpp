// Request lengths for every request code, each request built as the gateway
// builds it; the expected lengths are the layouts' own formulas.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <functional>
#include <string_view>
#include <vector>

#include "host/request_layout.h"
#include "hostlink/block_io.h"

namespace vantorel::host {
namespace {

struct LayoutCase {
    const char* name;
    RequestCode code;
    std::size_t compounds;
    std::function<void(RequestWriter&)> fields;
    std::size_t expectedLength;
};

RequestWriter& text(RequestWriter& w, std::string_view t) { return w.text(t.data(), t.size()); }

const std::array<double, 3> kValues{0.25, 0.5, 0.25};

const std::vector<LayoutCase> kCases = {
    {"unit name", RequestCode::GetUnitOperationName, 3, [](RequestWriter&) {}, 4},
    {"feed count", RequestCode::GetNumberOfFeeds, 3, [](RequestWriter&) {}, 4},
    {"product count", RequestCode::GetNumberOfProducts, 3, [](RequestWriter&) {}, 4},
    {"log message", RequestCode::LogMessage, 0, [](RequestWriter& w) { text(w, "hello"); }, 4 + 6},
    {"empty log message", RequestCode::LogMessage, 0, [](RequestWriter& w) { text(w, ""); }, 5},
    {"get parameter", RequestCode::GetParameter, 0, [](RequestWriter& w) { text(w, "ratio"); }, 10},
    {"set real parameter", RequestCode::SetParameter, 0,
     [](RequestWriter& w) { text(w, "ratio").int32(0).float64(3.0); }, 9 + 5 + 8},
    {"set integer parameter", RequestCode::SetParameter, 0,
     [](RequestWriter& w) { text(w, "ratio").int32(1).int32(-5); }, 9 + 5 + 4},
    {"set boolean parameter", RequestCode::SetParameter, 0,
     [](RequestWriter& w) { text(w, "ratio").int32(2).int32(1); }, 9 + 5 + 4},
    {"set text parameter", RequestCode::SetParameter, 0,
     [](RequestWriter& w) { text(w, "ratio").int32(3); text(w, "abc"); }, 9 + 5 + 4},
    {"set parameter of unknown kind ends at the kind", RequestCode::SetParameter, 0,
     [](RequestWriter& w) { text(w, "ratio").int32(7); }, 9 + 5},
    {"report", RequestCode::SetReport, 0, [](RequestWriter& w) { text(w, "title"); }, 10},
    {"feed property", RequestCode::GetFeedProp, 3, [](RequestWriter& w) { text(w.int32(2), "flow"); }, 9 + 4},
    {"feed property, empty name", RequestCode::GetFeedProp, 3, [](RequestWriter& w) { text(w.int32(2), ""); }, 9},
    {"feed equilibrium", RequestCode::GetFeedEquilibrium, 3, [](RequestWriter& w) { w.int32(1); }, 8},
    {"product", RequestCode::SetProduct, 3,
     [](RequestWriter& w) {
         w.int32(1).float64(2.0).float64s(kValues.data(), 3).float64(300.0).float64(1e5);
         text(text(w, "T"), "P");
     },
     34 + 8 * 3 + 2},
    {"product, one compound", RequestCode::SetProduct, 1,
     [](RequestWriter& w) {
         w.int32(1).float64(2.0).float64s(kValues.data(), 1).float64(300.0).float64(1e5);
         text(text(w, ""), "");
     },
     34 + 8},
    {"compound constant", RequestCode::GetCompoundConstant, 3, [](RequestWriter& w) { text(w, "mw"); }, 5 + 2},
    {"T-dependent property", RequestCode::GetTDependentProperty, 3,
     [](RequestWriter& w) { text(w.float64(300.0), "cp"); }, 13 + 2},
    {"P-dependent property", RequestCode::GetPDependentProperty, 3,
     [](RequestWriter& w) { text(w.float64(1e5), "tsat"); }, 13 + 4},
    {"single-phase property", RequestCode::GetSinglePhaseProperty, 3,
     [](RequestWriter& w) { text(text(w.float64(300).float64(1e5).float64s(kValues.data(), 3), "h"), "vapor"); },
     22 + 8 * 3 + 1 + 5},
    {"two-phase property", RequestCode::GetTwoPhaseProperty, 2,
     [](RequestWriter& w) {
         w.float64(300).float64(1e5).float64s(kValues.data(), 2).float64s(kValues.data(), 2);
         text(text(text(w, "k"), "vapor"), "liquid");
     },
     23 + 16 * 2 + 1 + 5 + 6},
    {"unit of measure", RequestCode::GetPropertyUnitOfMeasure, 3, [](RequestWriter& w) { text(w, "cp"); }, 5 + 2},
    {"equilibrium", RequestCode::GetEquilibrium, 2,
     [](RequestWriter& w) { text(text(w.float64s(kValues.data(), 2).float64(300).float64(1e5), "T"), "P"); },
     22 + 8 * 2 + 2},
    {"equilibrium, no compounds", RequestCode::GetEquilibrium, 0,
     [](RequestWriter& w) { text(text(w.float64(300).float64(1e5), "T"), "P"); }, 22 + 2},
    {"equilibrium property", RequestCode::GetEquilibriumProperty, 3,
     [](RequestWriter& w) {
         w.float64s(kValues.data(), 3).float64(300).float64(1e5);
         text(text(text(w, ""), ""), "");
     },
     23 + 8 * 3},
    {"unknown code", static_cast<RequestCode>(99), 3, [](RequestWriter&) {}, 4},
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class RequestLayout : public ::testing::TestWithParam<LayoutCase> {};

// Every request is measured exactly, in a block whose other bytes hold no
// NUL; cut one byte short, its last field no longer fits and it is refused.
TEST_P(RequestLayout, MeasuresTheRequestAndRefusesItCutShort) {
    const LayoutCase& c = GetParam();
    std::vector<std::byte> block(256, std::byte{0xAB});
    RequestWriter writer(block.data(), block.size(), c.code);
    c.fields(writer);
    ASSERT_TRUE(writer.ok());
    ASSERT_EQ(writer.length(), c.expectedLength) << "the case itself is built wrong";

    EXPECT_EQ(requestLength(block, c.compounds), c.expectedLength);
    EXPECT_EQ(requestLength(std::span(block).first(c.expectedLength), c.compounds), c.expectedLength);
    EXPECT_EQ(requestLength(std::span(block).first(c.expectedLength - 1), c.compounds), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(AllCodes, RequestLayout, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST(RequestLayoutBounds, HugeCompoundCountDoesNotWrapAround) {
    std::vector<std::byte> block(64, std::byte{0});
    RequestWriter(block.data(), block.size(), RequestCode::GetEquilibrium);
    // 2^61 values of 8 bytes would wrap a size_t product around to 0.
    EXPECT_EQ(requestLength(block, std::size_t{1} << 61), std::nullopt);
    EXPECT_EQ(requestLength(block, SIZE_MAX), std::nullopt);
}

}  // namespace
}  // namespace vantorel::host
