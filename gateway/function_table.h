// The nineteen script functions: their names, argument counts and request
// codes, in the order in which the gateway entry compares names.
#pragma once

#include <cstddef>

#include "protocol/block.h"

namespace vantorel::gateway {

struct Counts {
    int min;
    int max;
};

struct FunctionRow {
    const wchar_t* name;
    Counts in;
    Counts out;
    RequestCode code;  // unused by vantorelInit, which sends nothing
    // The output count is checked once the reply says how many results there are.
    bool outputsCheckedAfterReply = false;
};

namespace fn {
inline constexpr FunctionRow vantorelInit{L"vantorelInit", {2, 2}, {1, 1}, RequestCode{0}};
inline constexpr FunctionRow getFeedProp{L"getFeedProp", {2, 2}, {1, 1}, RequestCode::GetFeedProp};
inline constexpr FunctionRow setProduct{L"setProduct", {7, 7}, {1, 1}, RequestCode::SetProduct};
inline constexpr FunctionRow setReport{L"setReport", {2, 2}, {1, 1}, RequestCode::SetReport};
inline constexpr FunctionRow getParameter{L"getParameter", {1, 1}, {1, 1}, RequestCode::GetParameter};
inline constexpr FunctionRow setParameter{L"setParameter", {2, 2}, {1, 1}, RequestCode::SetParameter};
inline constexpr FunctionRow logMessage{L"logMessage", {1, 1}, {1, 1}, RequestCode::LogMessage};
inline constexpr FunctionRow getCompoundConstant{L"getCompoundConstant", {1, 1}, {1, 1},
                                                 RequestCode::GetCompoundConstant};
inline constexpr FunctionRow getTDependentProperty{L"getTDependentProperty", {2, 2}, {1, 1},
                                                   RequestCode::GetTDependentProperty};
inline constexpr FunctionRow getPDependentProperty{L"getPDependentProperty", {2, 2}, {1, 1},
                                                   RequestCode::GetPDependentProperty};
inline constexpr FunctionRow getSinglePhaseProperty{L"getSinglePhaseProperty", {5, 5}, {1, 1},
                                                    RequestCode::GetSinglePhaseProperty};
inline constexpr FunctionRow getTwoPhaseProperty{L"getTwoPhaseProperty", {7, 7}, {1, 2},
                                                 RequestCode::GetTwoPhaseProperty, true};
inline constexpr FunctionRow getPropertyUnitOfMeasure{L"getPropertyUnitOfMeasure", {1, 1}, {1, 1},
                                                      RequestCode::GetPropertyUnitOfMeasure};
inline constexpr FunctionRow getUnitOperationName{L"getUnitOperationName", {0, 0}, {1, 1},
                                                  RequestCode::GetUnitOperationName};
inline constexpr FunctionRow getNumberOfFeeds{L"getNumberOfFeeds", {0, 0}, {1, 1}, RequestCode::GetNumberOfFeeds};
inline constexpr FunctionRow getNumberOfProducts{L"getNumberOfProducts", {0, 0}, {1, 1},
                                                 RequestCode::GetNumberOfProducts};
inline constexpr FunctionRow getFeedEquilibrium{L"getFeedEquilibrium", {1, 1}, {1, 5},
                                                RequestCode::GetFeedEquilibrium};
inline constexpr FunctionRow getEquilibrium{L"getEquilibrium", {5, 5}, {1, 5}, RequestCode::GetEquilibrium};
inline constexpr FunctionRow getEquilibriumProperty{L"getEquilibriumProperty", {6, 6}, {1, 1},
                                                    RequestCode::GetEquilibriumProperty};
}  // namespace fn

using Handler = int (*)(char* fname, void* ctx);

struct Registration {
    const FunctionRow* row;
    Handler handler;
};

constexpr std::size_t kFunctionCount = 19;
// Defined beside the gateway entry, with each row's handler.
extern const Registration kFunctionTable[kFunctionCount];

}  // namespace vantorel::gateway
