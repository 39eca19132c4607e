// Each handler's request held against the one table of requests: the bytes
// the handler writes, decoded with the table, give its fields in order with
// the arguments' values, and the table's fields account for every byte
// written (the block behind them is as the fake platform filled it).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gateway_fixture.h"
#include "hostend/request_decoder.h"
#include "protocol/request_table.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;
using hostend::FieldValue;

struct HandlerRequestCase {
    const char* name;
    const wchar_t* function;
    RequestCode code;
    std::function<void()> push;     // the arguments (and the script context)
    std::vector<FieldValue> fields;  // as the table decodes them
};

void twoCompounds() {
    gateway::state().compoundCount = 2;
    gateway::state().phaseNames = {"Vapor", "Liquid"};  // for the equilibrium replies
}

const std::vector<HandlerRequestCase>& cases() {
    using V = std::vector<double>;
    static const std::vector<HandlerRequestCase> all = {
        {"getFeedProp", L"getFeedProp", RequestCode::GetFeedProp,
         [] {
             sd::pushDouble(2);
             sd::pushString("temperature");
         },
         {2, "temperature"}},
        {"setProduct", L"setProduct", RequestCode::SetProduct,
         [] {
             twoCompounds();
             sd::pushDouble(1);
             sd::pushDouble(0.5);
             sd::pushDoubles(1, 2, {0.25, 0.75});
             sd::pushString("temperature");
             sd::pushDouble(350);
             sd::pushString("pressure");
             sd::pushDouble(1e5);
         },
         {1, 0.5, V{0.25, 0.75}, 350.0, 1e5, "temperature", "pressure"}},
        {"setReport", L"setReport", RequestCode::SetReport,
         [] {
             sd::pushString("Column");
             sd::pushStrings(1, 2, {"first", "second"});
         },
         {"Column"}},
        {"getParameter", L"getParameter", RequestCode::GetParameter, [] { sd::pushString("Duty"); }, {"Duty"}},
        {"setParameterReal", L"setParameter", RequestCode::SetParameter,
         [] {
             sd::pushString("Duty");
             sd::pushDouble(2.5);
         },
         {"Duty", kValueReal, 2.5}},
        {"setParameterInteger", L"setParameter", RequestCode::SetParameter,
         [] {
             sd::pushString("Stages");
             sd::pushInteger<std::int32_t>(SCI_INT32, 3);
         },
         {"Stages", kValueInteger, 3}},
        {"setParameterBoolean", L"setParameter", RequestCode::SetParameter,
         [] {
             sd::pushString("Adiabatic");
             sd::pushBoolean(true);
         },
         {"Adiabatic", kValueBoolean, 1}},
        {"setParameterText", L"setParameter", RequestCode::SetParameter,
         [] {
             sd::pushString("Tag");
             sd::pushString("T-101");
         },
         {"Tag", kValueText, "T-101"}},
        {"getCompoundConstant", L"getCompoundConstant", RequestCode::GetCompoundConstant,
         [] { sd::pushString("molecularWeight"); }, {"molecularWeight"}},
        {"getTDependentProperty", L"getTDependentProperty", RequestCode::GetTDependentProperty,
         [] {
             sd::pushString("vaporPressure");
             sd::pushDouble(350);
         },
         {350.0, "vaporPressure"}},
        {"getPDependentProperty", L"getPDependentProperty", RequestCode::GetPDependentProperty,
         [] {
             sd::pushString("boilingPointTemperature");
             sd::pushDouble(1e5);
         },
         {1e5, "boilingPointTemperature"}},
        {"getSinglePhaseProperty", L"getSinglePhaseProperty", RequestCode::GetSinglePhaseProperty,
         [] {
             twoCompounds();
             sd::pushString("enthalpy");
             sd::pushString("Liquid");
             sd::pushDouble(350);
             sd::pushDouble(1e5);
             sd::pushDoubles(1, 2, {0.5, 0.5});
         },
         {350.0, 1e5, V{0.5, 0.5}, "enthalpy", "Liquid"}},
        {"getTwoPhaseProperty", L"getTwoPhaseProperty", RequestCode::GetTwoPhaseProperty,
         [] {
             twoCompounds();
             sd::pushString("kvalue");
             sd::pushString("Vapor");
             sd::pushString("Liquid");
             sd::pushDouble(350);
             sd::pushDouble(1e5);
             sd::pushDoubles(1, 2, {0.4, 0.6});
             sd::pushDoubles(1, 2, {0.6, 0.4});
         },
         {350.0, 1e5, V{0.4, 0.6}, V{0.6, 0.4}, "kvalue", "Vapor", "Liquid"}},
        {"getPropertyUnitOfMeasure", L"getPropertyUnitOfMeasure", RequestCode::GetPropertyUnitOfMeasure,
         [] { sd::pushString("enthalpy"); }, {"enthalpy"}},
        {"getUnitOperationName", L"getUnitOperationName", RequestCode::GetUnitOperationName, [] {}, {}},
        {"getNumberOfFeeds", L"getNumberOfFeeds", RequestCode::GetNumberOfFeeds, [] {}, {}},
        {"getNumberOfProducts", L"getNumberOfProducts", RequestCode::GetNumberOfProducts, [] {}, {}},
        {"getFeedEquilibrium", L"getFeedEquilibrium", RequestCode::GetFeedEquilibrium,
         [] {
             twoCompounds();
             sd::pushDouble(1);
         },
         {1}},
        {"getEquilibrium", L"getEquilibrium", RequestCode::GetEquilibrium,
         [] {
             twoCompounds();
             sd::pushDoubles(1, 2, {0.5, 0.5});
             sd::pushString("temperature");
             sd::pushDouble(350);
             sd::pushString("pressure");
             sd::pushDouble(1e5);
         },
         {V{0.5, 0.5}, 350.0, 1e5, "temperature", "pressure"}},
        {"getEquilibriumProperty", L"getEquilibriumProperty", RequestCode::GetEquilibriumProperty,
         [] {
             twoCompounds();
             sd::pushString("enthalpy");
             sd::pushDoubles(1, 2, {0.5, 0.5});
             sd::pushString("temperature");
             sd::pushDouble(350);
             sd::pushString("pressure");
             sd::pushDouble(1e5);
         },
         {V{0.5, 0.5}, 350.0, 1e5, "temperature", "pressure", "enthalpy"}},
        {"logMessage", L"logMessage", RequestCode::LogMessage, [] { sd::pushString("hello"); }, {"hello"}},
    };
    return all;
}

class HandlerRequest : public GatewayTest, public ::testing::WithParamInterface<HandlerRequestCase> {};

TEST_P(HandlerRequest, DecodesWithTheTableToItsArguments) {
    const HandlerRequestCase& c = GetParam();
    const OwnWorkingDirectory here;  // setReport's file
    platform.replyWith(kReplyFailed, textBytes("refused"));
    c.push();
    run(c.function);
    ASSERT_EQ(platform.requests.size(), 1u) << "the handler sent nothing";

    const std::vector<std::byte>& block = platform.requests[0];
    const auto compounds = static_cast<std::size_t>(gateway::state().compoundCount);
    const hostend::DecodedRequest decoded = hostend::decodeRequest(block, compounds);
    ASSERT_TRUE(decoded.complete);
    EXPECT_EQ(decoded.code, static_cast<std::int32_t>(c.code));
    std::vector<FieldValue> values;
    for (const hostend::DecodedField& f : decoded.fields) values.push_back(f.value);
    EXPECT_EQ(values, c.fields);
    for (std::size_t i = decoded.length; i < block.size(); ++i)
        ASSERT_EQ(block[i], std::byte{0xAA}) << "byte " << i << " written behind the table's last field";
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, HandlerRequest, ::testing::ValuesIn(cases()),
                         caseName<HandlerRequestCase>);

// The rows above cover every request of the table.
TEST(HandlerRequestCases, CoverEveryRequestOfTheTable) {
    std::set<RequestCode> covered;
    for (const HandlerRequestCase& c : cases()) covered.insert(c.code);
    for (const RequestLayout& layout : kRequestLayouts)
        EXPECT_EQ(covered.count(layout.code), 1u) << layout.function << " has no row";
}

}  // namespace
}  // namespace vantorel::testing
