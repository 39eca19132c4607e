// The request decoder against requests built as the gateway builds them:
// every layout's field names, types and values in block order, at zero and
// at two compounds, and requests that run past the block's end.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "hostend/request_decoder.h"
#include "protocol/block_io.h"
#include "tests/common/table_writer.h"

namespace vantorel::hostend {
namespace {

struct NamedValue {
    std::string name;
    FieldValue value;
    bool operator==(const NamedValue&) const = default;
};

void PrintTo(const NamedValue& field, std::ostream* os) {
    *os << field.name << '=';
    std::visit([os](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::vector<double>>) {
            *os << '[';
            for (double x : v) *os << x << ' ';
            *os << ']';
        } else {
            *os << v;
        }
    }, field.value);
}

std::vector<NamedValue> namedValues(const DecodedRequest& request) {
    std::vector<NamedValue> named;
    for (const DecodedField& f : request.fields) named.push_back({std::string(f.name), f.value});
    return named;
}

// A request written with the gateway's writer, held against the table of
// requests, and the fields it must decode to, named as the record file
// shows them.
class Request {
public:
    // By number, not by RequestCode, so that the codes are checked too.
    explicit Request(std::int32_t code)
        : code_(code), bytes_(1024), writer_(bytes_.data(), bytes_.size(), static_cast<RequestCode>(code)) {}
    Request(const Request&) = delete;

    Request& i32(const char* name, std::int32_t v) {
        writer_.int32(v);
        return add(name, v);
    }
    Request& f64(const char* name, double v) {
        writer_.float64(v);
        return add(name, v);
    }
    Request& f64s(const char* name, std::vector<double> v) {
        writer_.float64s(v.data(), v.size());
        return add(name, std::move(v));
    }
    Request& text(const char* name, std::string v) {
        writer_.text(v);
        return add(name, std::move(v));
    }

    std::vector<std::byte> bytes() const {
        writer_.finish();
        EXPECT_TRUE(writer_.writer().ok());
        return {bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(writer_.writer().length())};
    }
    const std::vector<NamedValue>& fields() const { return fields_; }
    std::int32_t code() const { return code_; }

private:
    Request& add(const char* name, FieldValue v) {
        fields_.push_back({name, std::move(v)});
        return *this;
    }

    std::int32_t code_;
    std::vector<std::byte> bytes_;
    vantorel::testing::TableWriter writer_;
    std::vector<NamedValue> fields_;
};

struct LayoutCase {
    std::string name;
    std::size_t compounds;
    std::int32_t code;
    std::vector<std::byte> bytes;
    std::vector<NamedValue> fields;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// n values from first on, distinct per array so that a swap shows.
std::vector<double> values(std::size_t n, double first) {
    std::vector<double> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(first + 0.125 * static_cast<double>(i));
    return v;
}

std::vector<LayoutCase> layoutCases(std::size_t n) {
    std::vector<LayoutCase> cases;
    const auto add = [&](std::string name, const Request& r) {
        cases.push_back({name + "N" + std::to_string(n), n, r.code(), r.bytes(), r.fields()});
    };

    add("getFeedProp", Request(1).i32("feedIndex", 2).text("propertyName", "temperature"));
    add("getFeedPropEmptyName", Request(1).i32("feedIndex", -1).text("propertyName", ""));
    add("setProduct", Request(2).i32("productIndex", 1).f64("productValue", 2.5)
            .f64s("composition", values(n, 0.25)).f64("specValue1", 300.0).f64("specValue2", 1e5)
            .text("specName1", "temperature").text("specName2", "pressure"));
    add("setReport", Request(3).text("title", "Flash \x01\xff report"));
    add("getParameter", Request(4).text("parameterName", "ratio"));
    add("setParameterReal", Request(5).text("parameterName", "ratio").i32("valueKind", 0)
            .f64("value", -3.5));
    add("setParameterInteger", Request(5).text("parameterName", "stages").i32("valueKind", 1)
            .i32("value", -5));
    add("setParameterBoolean", Request(5).text("parameterName", "adiabatic").i32("valueKind", 2)
            .i32("value", 1));
    add("setParameterText", Request(5).text("parameterName", "mode").i32("valueKind", 3)
            .text("value", "abc"));
    add("setParameterUnknownKind", Request(5).text("parameterName", "x").i32("valueKind", 4));
    add("setParameterNegativeKind", Request(5).text("parameterName", "x").i32("valueKind", -1));
    add("getCompoundConstant", Request(6).text("constantName", "molecularWeight"));
    add("getTDependentProperty", Request(7).f64("temperature", 298.15)
            .text("propertyName", "idealGasHeatCapacity"));
    add("getPDependentProperty", Request(8).f64("pressure", 101325.0)
            .text("propertyName", "boilingPointTemperature"));
    add("getSinglePhaseProperty", Request(9).f64("stateValue1", 350.0)
            .f64("stateValue2", 2e5).f64s("moleFractions", values(n, 0.5)).text("propertyName", "enthalpy")
            .text("phaseLabel", "Vapor"));
    add("getTwoPhaseProperty", Request(10).f64("stateValue1", 350.0)
            .f64("stateValue2", 2e5).f64s("moleFractions1", values(n, 0.25)).f64s("moleFractions2", values(n, 0.75))
            .text("propertyName", "kvalue").text("phaseLabel1", "Vapor").text("phaseLabel2", "Liquid"));
    add("getPropertyUnitOfMeasure", Request(11).text("propertyName", "enthalpy"));
    add("getUnitOperationName", Request(12));
    add("getNumberOfFeeds", Request(13));
    add("getNumberOfProducts", Request(14));
    add("getFeedEquilibrium", Request(15).i32("feedIndex", 1));
    add("getEquilibrium", Request(16).f64s("composition", values(n, 0.375))
            .f64("specValue1", 1e5).f64("specValue2", 0.5).text("specName1", "pressure")
            .text("specName2", "vaporFraction"));
    add("getEquilibriumProperty", Request(17).f64s("composition", values(n, 0.375))
            .f64("specValue1", 300.0).f64("specValue2", 1e5).text("specName1", "temperature")
            .text("specName2", "pressure").text("propertyName", "density"));
    add("logMessage", Request(18).text("message", "hello"));
    add("unknownCode", Request(99));
    add("codeZero", Request(0));
    return cases;
}

std::vector<LayoutCase> allLayoutCases() {
    std::vector<LayoutCase> cases = layoutCases(0);
    for (LayoutCase& c : layoutCases(2)) cases.push_back(std::move(c));
    return cases;
}

class RequestLayouts : public ::testing::TestWithParam<LayoutCase> {};

// In a block whose other bytes hold no NUL, a request decodes to its own
// length and fields whether the block goes on or ends right behind it; cut
// one byte short, its last field no longer fits.
TEST_P(RequestLayouts, DecodeToTheirNamedFields) {
    const LayoutCase& c = GetParam();
    std::vector<std::byte> block(c.bytes.size() + 32, std::byte{0xAB});
    std::copy(c.bytes.begin(), c.bytes.end(), block.begin());

    for (const std::size_t size : {block.size(), c.bytes.size()}) {
        SCOPED_TRACE("block of " + std::to_string(size) + " bytes");
        const DecodedRequest decoded = decodeRequest(std::span(block).first(size), c.compounds);
        EXPECT_EQ(decoded.code, c.code);
        EXPECT_TRUE(decoded.complete);
        EXPECT_EQ(decoded.length, c.bytes.size());
        EXPECT_EQ(namedValues(decoded), c.fields);
    }

    if (c.fields.empty()) return;
    const DecodedRequest cut = decodeRequest(std::span(block).first(c.bytes.size() - 1), c.compounds);
    EXPECT_EQ(cut.code, c.code);
    EXPECT_FALSE(cut.complete);
    EXPECT_LT(cut.length, c.bytes.size());
    EXPECT_EQ(namedValues(cut), std::vector(c.fields.begin(), c.fields.end() - 1));
}

INSTANTIATE_TEST_SUITE_P(AllCodes, RequestLayouts, ::testing::ValuesIn(allLayoutCases()),
                         [](const auto& info) { return info.param.name; });

std::vector<std::byte> blockOf(std::initializer_list<std::string_view> parts) {
    std::vector<std::byte> block;
    for (const std::string_view part : parts)
        for (const char c : part) block.push_back(static_cast<std::byte>(c));
    return block;
}

// Requests that the block's end cuts off: decoded up to the field that
// does not fit, never read past the block.
TEST(RequestDecoderEdges, DecodeAsFarAsTheBlockGoes) {
    using namespace std::string_view_literals;
    struct Case {
        const char* name;
        std::vector<std::byte> block;
        std::size_t compounds;
        std::int32_t code;
        std::vector<std::string> fields;
        std::size_t length;
    };
    const std::vector<Case> cases = {
        {"int32 cut by the end", blockOf({"\x0f\0\0\0\x01\0"sv}), 0, 15, {}, 4},
        {"text without its NUL", blockOf({"\x01\0\0\0\x02\0\0\0temp"sv}), 0, 1, {"feedIndex"}, 8},
        {"float64 cut by the end", blockOf({"\x07\0\0\0\0\0\0\0\0\0\x59"sv}), 0, 7, {}, 4},
        {"array longer than the block", blockOf({"\x10\0\0\0"sv, std::string(16, '\x01')}), 3, 16, {}, 4},
        {"array whose size wraps around", blockOf({"\x10\0\0\0"sv, std::string(60, '\x01')}),
         std::size_t{1} << 61, 16, {}, 4},
        {"largest compound count", blockOf({"\x10\0\0\0"sv, std::string(60, '\x01')}), SIZE_MAX, 16, {}, 4},
        {"tag cut by the end", blockOf({"\x05\0\0\0x\0\x03\0"sv}), 0, 5, {"parameterName"}, 6},
        {"tagged text without its NUL", blockOf({"\x05\0\0\0x\0\x03\0\0\0abc"sv}), 0, 5,
         {"parameterName", "valueKind"}, 10},
        {"block too small for a code", blockOf({"\x01\0\0"sv}), 0, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedRequest decoded = decodeRequest(c.block, c.compounds);
        EXPECT_FALSE(decoded.complete);
        EXPECT_EQ(decoded.code, c.code);
        std::vector<std::string> names;
        for (const DecodedField& f : decoded.fields) names.emplace_back(f.name);
        EXPECT_EQ(names, c.fields);
        EXPECT_EQ(decoded.length, c.length);
    }
}

// The view the emulator answers from: each field by its name in the table,
// with its type; a name the table lacks does not build. A field the request
// does not hold is a fault, never a default.
TEST(RequestFields, GiveEachFieldByItsNameInTheTable) {
    std::vector<std::byte> block(128, std::byte{0xAB});
    const double composition[] = {0.25, 0.75};
    RequestWriter(block.data(), block.size(), RequestCode::SetProduct)
        .int32(2).float64(1.5).float64s(composition, 2).float64(300).float64(1e5).text("T", 1).text("P", 1);
    const DecodedRequest request = decodeRequest(block, 2);
    ASSERT_TRUE(request.complete);

    const RequestFields<RequestCode::SetProduct> fields(request);
    EXPECT_EQ(fields.int32("productIndex"), 2);
    EXPECT_EQ(fields.float64("productValue"), 1.5);
    const std::span<const double> fractions = fields.float64s("composition");
    EXPECT_EQ(std::vector(fractions.begin(), fractions.end()), std::vector<double>({0.25, 0.75}));
    EXPECT_EQ(fields.float64("specValue1"), 300.0);
    EXPECT_EQ(fields.text("specName2"), "P");
    ASSERT_NE(request.field("specValue1"), nullptr);
    EXPECT_EQ(request.field("specValue1")->value, FieldValue(300.0));
    EXPECT_EQ(request.field("propertyName"), nullptr);

    const DecodedRequest cut = decodeRequest(std::span(block).first(10), 2);
    ASSERT_FALSE(cut.complete);
    EXPECT_ANY_THROW(RequestFields<RequestCode::SetProduct>(cut).text("specName2"));
}

TEST(RequestFields, GiveNoTaggedValueWhenItsKindIsUnknown) {
    std::vector<std::byte> block(64, std::byte{0xAB});
    RequestWriter(block.data(), block.size(), RequestCode::SetParameter).text("p", 1).int32(7);
    const DecodedRequest request = decodeRequest(block, 0);
    ASSERT_TRUE(request.complete);
    const RequestFields<RequestCode::SetParameter> fields(request);
    EXPECT_EQ(fields.int32("valueKind"), 7);
    EXPECT_EQ(fields.tagged("value"), nullptr);
}

}  // namespace
}  // namespace vantorel::hostend
