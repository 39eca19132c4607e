// The one table of every call the gateway makes: for each function (and a
// row more for each kind of value a function passes or gets), a good call
// as the script makes it, the request's fields as the table of requests
// decodes them, the host's good reply, the host's failure text for it, and
// replies that cannot be read. The script context is two compounds and the
// phases "vapour" and "liquid".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "block_bytes.h"
#include "gateway/module_state.h"
#include "gateway/scilab_api.h"
#include "hostend/request_decoder.h"
#include "protocol/block.h"
#include "protocol/wire.h"
#include "script_arguments.h"

namespace vantorel::testing {

inline constexpr std::int32_t kCallCompounds = 2;
inline const std::vector<std::string> kCallPhases = {"vapour", "liquid"};

// What a reply that cannot be read gives.
enum class BadReplyText { RunsPast, InternalError };

// A reply whose block ends right behind payload (status 0 in front), read
// with compounds compounds in the context (0: the row's two).
struct BadReply {
    const char* name;
    std::vector<std::byte> payload;
    BadReplyText text = BadReplyText::RunsPast;
    std::int32_t compounds = 0;
};

struct CallRow {
    const char* name;
    const wchar_t* function;
    RequestCode code;
    std::vector<Push> arguments;
    int outputs;                             // asked for; the setters assign none
    std::vector<hostend::FieldValue> request;  // as the table of requests decodes it
    std::vector<std::byte> reply;            // the good reply's payload
    std::string hostFailure;                 // a failure text the host may give
    std::vector<BadReply> badReplies;
};

inline void PrintTo(const CallRow& c, std::ostream* os) { *os << c.name; }

inline Push strings(int rows, int cols, std::vector<std::string> texts) {
    return [=] { scilab_double::pushStrings(rows, cols, texts); };
}
inline Push integer32(std::int32_t value) {
    return [=] { scilab_double::pushInteger<std::int32_t>(SCI_INT32, value); };
}
inline Push boolean(bool value) {
    return [=] { scilab_double::pushBoolean(value); };
}

inline std::vector<std::byte> filled(std::size_t count, char c) { return std::vector<std::byte>(count, std::byte(c)); }
// The bytes of a text without a NUL.
inline std::vector<std::byte> chars(std::string_view text) {
    std::vector<std::byte> bytes;
    for (char c : text) bytes.push_back(std::byte(c));
    return bytes;
}

inline const std::vector<CallRow>& everyCall() {
    using V = std::vector<double>;
    const std::vector<Push> flash = {row({0.5, 0.5}), text("temperature"), number(350), text("pressure"), number(1e5)};
    const std::vector<Push> withProperty = {text("enthalpy"), row({0.5, 0.5}), text("temperature"), number(350),
                                            text("pressure"), number(1e5)};
    const std::vector<Push> singlePhase = {text("enthalpy"), text("vapour"), number(350), number(1e5), row({0.5, 0.5})};
    const std::vector<Push> twoPhase = {text("kvalue"), text("vapour"), text("liquid"), number(350), number(1e5),
                                        row({0.4, 0.6}), row({0.6, 0.4})};
    // Two phases, named 2 and 1; a value each; a value per compound and phase; two more.
    const std::vector<std::byte> equilibrium =
        Payload().i32(2).i32s({2, 1}).f64s({.4, .6}).f64s({1, 2, 3, 4}).f64s({300, 1e5}).bytes;
    const V four = {1, 2, 3, 4};
    // getParameter's name "p" makes a request of 6 bytes, which each block holds.
    const std::vector<std::byte> filler(16, std::byte{0x55});
    static const std::vector<CallRow> all = {
        {"getFeedProp", L"getFeedProp", RequestCode::GetFeedProp, {number(2), text("temperature")}, 1,
         {2, "temperature"}, Payload().i32(1).f64s({1, 2}).bytes, "Feed 9 is not connected",
         // A 2 x 2 matrix with three values before the block ends.
         {{"MatrixCut", Payload().i32(2).f64s({1, 2, 3}).bytes}}},
        {"getFeedPropMatrix", L"getFeedProp", RequestCode::GetFeedProp, {number(1), text("k")}, 1, {1, "k"},
         Payload().i32(2).f64s(four).bytes, "Feed 9 is not connected", {}},
        {"setProduct", L"setProduct", RequestCode::SetProduct,
         {number(1), number(0.5), row({0.25, 0.75}), text("temperature"), number(350), text("pressure"), number(1e5)},
         1, {1, 0.5, V{0.25, 0.75}, 350.0, 1e5, "temperature", "pressure"}, {}, "Product 1 is closed", {}},
        {"setReport", L"setReport", RequestCode::SetReport, {text("Column"), strings(1, 2, {"first", "second"})}, 1,
         {"Column"}, {}, "the report of %s is refused", {}},
        {"getParameterReal", L"getParameter", RequestCode::GetParameter, {text("p")}, 1, {"p"},
         Payload().i32(kValueReal).f64s({2.5}).bytes, "Unknown parameter dP",
         {{"KindSeven", Payload().i32(7).append(filler).bytes, BadReplyText::InternalError},
          {"KindMinusOne", Payload().i32(-1).append(filler).bytes, BadReplyText::InternalError},
          {"KindFour", Payload().i32(4).append(filler).bytes, BadReplyText::InternalError},
          {"KindCut", chars("\x01\x02")},
          {"RealCut", Payload().i32(kValueReal).append(chars("abc")).bytes},
          {"IntegerCut", Payload().i32(kValueInteger).append(chars("ab")).bytes},
          {"BooleanMissing", Payload().i32(kValueBoolean).bytes},
          {"TextWithoutNul", Payload().i32(kValueText).append(chars("abc")).bytes}}},
        {"getParameterInteger", L"getParameter", RequestCode::GetParameter, {text("p")}, 1, {"p"},
         Payload().i32(kValueInteger).i32(12).bytes, "Unknown parameter dP", {}},
        {"getParameterBoolean", L"getParameter", RequestCode::GetParameter, {text("p")}, 1, {"p"},
         Payload().i32(kValueBoolean).i32(1).bytes, "Unknown parameter dP", {}},
        {"getParameterText", L"getParameter", RequestCode::GetParameter, {text("p")}, 1, {"p"},
         Payload().i32(kValueText).text("T-101").bytes, "Unknown parameter dP", {}},
        {"setParameterReal", L"setParameter", RequestCode::SetParameter, {text("Duty"), number(2.5)}, 1,
         {"Duty", kValueReal, 2.5}, {}, "Unknown parameter dP", {}},
        {"setParameterInteger", L"setParameter", RequestCode::SetParameter, {text("Stages"), integer32(3)}, 1,
         {"Stages", kValueInteger, 3}, {}, "Unknown parameter dP", {}},
        {"setParameterBoolean", L"setParameter", RequestCode::SetParameter, {text("Adiabatic"), boolean(true)}, 1,
         {"Adiabatic", kValueBoolean, 1}, {}, "Unknown parameter dP", {}},
        {"setParameterText", L"setParameter", RequestCode::SetParameter, {text("Tag"), text("T-101")}, 1,
         {"Tag", kValueText, "T-101"}, {}, "Unknown parameter dP", {}},
        {"getCompoundConstantNumbers", L"getCompoundConstant", RequestCode::GetCompoundConstant,
         {text("molecularWeight")}, 1, {"molecularWeight"}, Payload().i32(0).f64s({78.1, 18.0}).bytes,
         "Unknown property %s",
         // Three numbers end the block; four compounds want four.
         {{"NumbersCut", Payload().i32(0).f64s({1, 2, 3}).bytes, BadReplyText::RunsPast, 4}}},
        {"getCompoundConstantTexts", L"getCompoundConstant", RequestCode::GetCompoundConstant,
         {text("casRegistryNumber")}, 1, {"casRegistryNumber"}, Payload().i32(1).text("71-43-2").text("").bytes,
         "Unknown property %s",
         // Two texts fit, the third has no NUL before the end.
         {{"TextWithoutNul", Payload().i32(1).text("ab").text("cd").append(filled(16, 'z')).bytes,
           BadReplyText::RunsPast, 3},
          // More texts than bytes left.
          {"MoreTextsThanBytes", Payload().i32(1).append(filled(24, '\0')).bytes, BadReplyText::RunsPast, 25}}},
        {"getTDependentProperty", L"getTDependentProperty", RequestCode::GetTDependentProperty,
         {text("vaporPressure"), number(350)}, 1, {350.0, "vaporPressure"}, Payload().f64s({1, 2}).bytes,
         "Unknown property %s", {{"ValuesCut", Payload().f64s({1, 2, 3}).bytes, BadReplyText::RunsPast, 4}}},
        {"getPDependentProperty", L"getPDependentProperty", RequestCode::GetPDependentProperty,
         {text("boilingPoint"), number(1e5)}, 1, {1e5, "boilingPoint"}, Payload().f64s({353.2, 373.1}).bytes,
         "Unknown property %s", {{"ValuesCut", Payload().f64s({1, 2, 3}).bytes, BadReplyText::RunsPast, 4}}},
        {"getSinglePhaseProperty", L"getSinglePhaseProperty", RequestCode::GetSinglePhaseProperty, singlePhase, 1,
         {350.0, 1e5, V{0.5, 0.5}, "enthalpy", "vapour"}, Payload().i32(0).f64s({-7}).bytes,
         "Phase 'solid' is not present", {}},
        {"getTwoPhaseProperty", L"getTwoPhaseProperty", RequestCode::GetTwoPhaseProperty, twoPhase, 2,
         {350.0, 1e5, V{0.4, 0.6}, V{0.6, 0.4}, "kvalue", "vapour", "liquid"},
         Payload().i32(kShapeTwoSquare).f64s(four).f64s(four).bytes, "Phase 'solid' is not present", {}},
        {"getPropertyUnitOfMeasure", L"getPropertyUnitOfMeasure", RequestCode::GetPropertyUnitOfMeasure,
         {text("enthalpy")}, 1, {"enthalpy"}, Payload().text("J/mol").bytes, "Unknown property %s",
         {{"UnitWithoutNul", filled(28, 'K')}}},
        {"getUnitOperationName", L"getUnitOperationName", RequestCode::GetUnitOperationName, {}, 1, {},
         Payload().text("Flash drum").bytes, "no unit operation %s", {{"NameWithoutNul", chars("Flash")}}},
        {"getNumberOfFeeds", L"getNumberOfFeeds", RequestCode::GetNumberOfFeeds, {}, 1, {}, Payload().i32(2).bytes,
         "Feed 3 does not exist", {{"CountCut", chars(std::string_view("\x03\x00\x00", 3))}}},
        {"getNumberOfProducts", L"getNumberOfProducts", RequestCode::GetNumberOfProducts, {}, 1, {},
         Payload().i32(1).bytes, "no products %d", {{"CountMissing", {}}}},
        {"getFeedEquilibrium", L"getFeedEquilibrium", RequestCode::GetFeedEquilibrium, {number(1)}, 5, {1},
         equilibrium, "Flash failed: 100% %s",
         // Two phases, one position before the block ends.
         {{"PositionsCut", Payload().i32(2).i32(1).bytes}}},
        {"getEquilibrium", L"getEquilibrium", RequestCode::GetEquilibrium, flash, 5,
         {V{0.5, 0.5}, 350.0, 1e5, "temperature", "pressure"}, equilibrium, "Flash failed: 100% %s", {}},
        {"getEquilibriumProperty", L"getEquilibriumProperty", RequestCode::GetEquilibriumProperty, withProperty, 1,
         {V{0.5, 0.5}, 350.0, 1e5, "temperature", "pressure", "enthalpy"}, Payload().f64s({-5}).bytes,
         "Flash failed: 100% %s", {}},
        {"logMessage", L"logMessage", RequestCode::LogMessage, {text("hello")}, 1, {"hello"}, {}, "log is full", {}},
    };
    return all;
}

// The row of that name; the test fails without one.
inline const CallRow& callRow(const std::string& name) {
    for (const CallRow& row : everyCall())
        if (row.name == name) return row;
    ADD_FAILURE() << "no row " << name;
    return everyCall().front();
}

// The script context of the table.
inline void setCallContext() {
    gateway::state().compoundCount = kCallCompounds;
    gateway::state().phaseNames = kCallPhases;
}

}  // namespace vantorel::testing
