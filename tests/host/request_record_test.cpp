// The JSON column of the record file: text escaping, numbers that read back
// exactly, and the object a decoded request becomes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/serve/json_text.h"
#include "host/serve/request_record.h"
#include "protocol/block_io.h"

namespace vantorel::host {
namespace {

TEST(JsonText, EscapesEveryByteOutsidePrintableAscii) {
    struct Case {
        std::string bytes;
        const char* json;
    };
    const std::vector<Case> cases = {
        {"", R"("")"},
        {" Flash drum ~!", R"(" Flash drum ~!")"},
        {"say \"hi\"", R"("say \u0022hi\u0022")"},
        {"a\\b", R"("a\u005cb")"},
        {"\x01\t\n\r\x1f", R"("\u0001\u0009\u000a\u000d\u001f")"},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        {"\x7f\x80\xe9\xff", R"("\u007f\u0080\u00e9\u00ff")"},
    };
    for (const Case& c : cases) {
        std::string out = "x";
        appendJsonString(out, c.bytes);
        EXPECT_EQ(out, std::string("x") + c.json) << c.json;
    }
}

TEST(JsonText, NumbersReadBackExactlyAndNonFiniteOnesAreStrings) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* json;  // null: only reading back is checked
    };
    const std::vector<Case> cases = {
        {std::nan(""), R"("nan")"},
        {-std::nan(""), R"("nan")"},
        {kInf, R"("inf")"},
        {-kInf, R"("-inf")"},
        {0.1, "0.1"},
        {300.0, "300"},
        {-0.0, "-0"},
        {1.0 / 3.0, nullptr},
        {1e300, nullptr},
        {-2.2250738585072014e-308, nullptr},
        {std::numeric_limits<double>::denorm_min(), nullptr},
        {std::numeric_limits<double>::max(), nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        appendJsonNumber(out, c.value);
        if (c.json != nullptr) {
            EXPECT_EQ(out, c.json);
        }
        if (!std::isfinite(c.value)) continue;
        char* end = nullptr;
        const double back = std::strtod(out.c_str(), &end);
        EXPECT_EQ(*end, '\0') << out;
        EXPECT_EQ(std::memcmp(&back, &c.value, sizeof back), 0) << out;
    }
}

TEST(RequestJson, NamesTheFieldsInBlockOrder) {
    struct Case {
        const char* name;
        std::vector<std::byte> block;
        std::size_t compounds;
        const char* json;
    };
    const auto build = [](std::size_t size, RequestCode code, auto fields) {
        std::vector<std::byte> block(size, std::byte{'#'});
        RequestWriter writer(block.data(), block.size(), code);
        fields(writer);
        return block;
    };
    const double fractions[] = {0.25, std::nan("")};
    const std::vector<Case> cases = {
        {"feed property", build(64, RequestCode::GetFeedProp, [](RequestWriter& w) { w.int32(2).text("temperature", 11); }),
         0, R"({"request": 1, "feedIndex": 2, "propertyName": "temperature"})"},
        {"equilibrium", build(128, RequestCode::GetEquilibrium,
                              [&](RequestWriter& w) { w.float64s(fractions, 2).float64(-1e-3).float64(5).text("T\"", 2).text("", 0); }),
         2,
         R"({"request": 16, "composition": [0.25, "nan"], "specValue1": -0.001, "specValue2": 5, )"
         R"("specName1": "T\u0022", "specName2": ""})"},
        {"no compounds", build(64, RequestCode::GetEquilibrium,
                               [](RequestWriter& w) { w.float64(1).float64(2).text("", 0).text("", 0); }),
         0, R"({"request": 16, "composition": [], "specValue1": 1, "specValue2": 2, "specName1": "", "specName2": ""})"},
        {"boolean parameter", build(64, RequestCode::SetParameter,
                                    [](RequestWriter& w) { w.text("on", 2).int32(2).int32(1); }),
         0, R"({"request": 5, "parameterName": "on", "valueKind": 2, "value": 1})"},
        {"no fields", build(8, RequestCode::GetNumberOfFeeds, [](RequestWriter&) {}), 0, R"({"request": 13})"},
        {"incomplete", build(12, RequestCode::GetFeedProp, [](RequestWriter& w) { w.int32(-3); }), 0,
         R"({"request": 1, "feedIndex": -3, "incomplete": true})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(requestJson(hostend::decodeRequest(c.block, c.compounds)), c.json) << c.name;
    }
}

}  // namespace
}  // namespace vantorel::host
