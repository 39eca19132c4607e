// The nineteen script functions: their names, handlers, argument counts and
// request codes, in the order in which the gateway entry compares names.
//
// This is the one list of them. The handlers' declarations (handlers.h), the
// entry's registrations (entry.cpp) and the count are made from it here; the
// build reads the names from its rows for the loaders and the test suites
// (function_names.txt in the build tree), so keep each row on one line that
// starts with ROW(.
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

// vantorelInit's code: it sends no request.
inline constexpr RequestCode kNoRequest{0};

// ROW(name, handler, inputs min, max, outputs min, max, request code,
//     outputs checked after the reply)
// clang-format off
#define VANTOREL_FUNCTIONS(ROW) \
    ROW(vantorelInit, sciVantorelInit, 2, 2, 1, 1, kNoRequest, false) \
    ROW(getFeedProp, sciGetFeedProp, 2, 2, 1, 1, RequestCode::GetFeedProp, false) \
    ROW(setProduct, sciSetProduct, 7, 7, 1, 1, RequestCode::SetProduct, false) \
    ROW(setReport, sciSetReport, 2, 2, 1, 1, RequestCode::SetReport, false) \
    ROW(getParameter, sciGetParameter, 1, 1, 1, 1, RequestCode::GetParameter, false) \
    ROW(setParameter, sciSetParameter, 2, 2, 1, 1, RequestCode::SetParameter, false) \
    ROW(logMessage, sciLogMessage, 1, 1, 1, 1, RequestCode::LogMessage, false) \
    ROW(getCompoundConstant, sciGetCompoundConstant, 1, 1, 1, 1, RequestCode::GetCompoundConstant, false) \
    ROW(getTDependentProperty, sciGetTDependentProperty, 2, 2, 1, 1, RequestCode::GetTDependentProperty, false) \
    ROW(getPDependentProperty, sciGetPDependentProperty, 2, 2, 1, 1, RequestCode::GetPDependentProperty, false) \
    ROW(getSinglePhaseProperty, sciGetSinglePhaseProperty, 5, 5, 1, 1, RequestCode::GetSinglePhaseProperty, false) \
    ROW(getTwoPhaseProperty, sciGetTwoPhaseProperty, 7, 7, 1, 2, RequestCode::GetTwoPhaseProperty, true) \
    ROW(getPropertyUnitOfMeasure, sciGetPropertyUnitOfMeasure, 1, 1, 1, 1, RequestCode::GetPropertyUnitOfMeasure, false) \
    ROW(getUnitOperationName, sciGetUnitOperationName, 0, 0, 1, 1, RequestCode::GetUnitOperationName, false) \
    ROW(getNumberOfFeeds, sciGetNumberOfFeeds, 0, 0, 1, 1, RequestCode::GetNumberOfFeeds, false) \
    ROW(getNumberOfProducts, sciGetNumberOfProducts, 0, 0, 1, 1, RequestCode::GetNumberOfProducts, false) \
    ROW(getFeedEquilibrium, sciGetFeedEquilibrium, 1, 1, 1, 5, RequestCode::GetFeedEquilibrium, false) \
    ROW(getEquilibrium, sciGetEquilibrium, 5, 5, 1, 5, RequestCode::GetEquilibrium, false) \
    ROW(getEquilibriumProperty, sciGetEquilibriumProperty, 6, 6, 1, 1, RequestCode::GetEquilibriumProperty, false)
// clang-format on

// Each function's row, under the function's own name: fn::getFeedProp.
namespace fn {
#define VANTOREL_FUNCTION_ROW(name, handler, inMin, inMax, outMin, outMax, code, afterReply) \
    inline constexpr FunctionRow name{L"" #name, {inMin, inMax}, {outMin, outMax}, code, afterReply};
VANTOREL_FUNCTIONS(VANTOREL_FUNCTION_ROW)
#undef VANTOREL_FUNCTION_ROW
}  // namespace fn

using Handler = int (*)(char* fname, void* ctx);

struct Registration {
    const FunctionRow* row;
    Handler handler;
};

#define VANTOREL_COUNT_ONE(...) +1
constexpr std::size_t kFunctionCount = 0 VANTOREL_FUNCTIONS(VANTOREL_COUNT_ONE);
#undef VANTOREL_COUNT_ONE
// Defined beside the gateway entry, with each row's handler.
extern const Registration kFunctionTable[kFunctionCount];

}  // namespace vantorel::gateway
