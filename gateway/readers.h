// The argument readers: the system's checks on script arguments, in their
// exact order, with their messages. Each reports its own failure (Scierror
// or printError) and returns false; the handler then returns at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gateway/frame.h"
#include "hostlink/messages.h"

namespace vantorel::gateway {

// One 1x1 string into a scratch buffer (text and NUL).
bool readStringArg(Frame& frame, int position, ScratchText& into);

// One real 1x1 double, delivered unchanged.
bool readRealScalarArg(Frame& frame, int position, double& value);

// One integer scalar of any integer type, or a real scalar rounded half
// upwards. Writes value only on success.
bool readIntegerArg(Frame& frame, int position, std::int32_t& value);

// The size message of a composition: variant A names its argument in the
// fixed text and gets the function name alone; variant B (mole fractions)
// gets the compound count and a plural letter.
struct CompositionMessage {
    const char* format;
    bool withCount;
};
inline constexpr CompositionMessage kCompositionArg1{msg::kCompositionSize1, false};
inline constexpr CompositionMessage kCompositionArg2{msg::kCompositionSize2, false};
inline constexpr CompositionMessage kCompositionArg3{msg::kCompositionSize3, false};
inline constexpr CompositionMessage kMoleFractions{msg::kMoleFractionLength, true};
inline constexpr CompositionMessage kMoleFractions1{msg::kMoleFraction1Length, true};
inline constexpr CompositionMessage kMoleFractions2{msg::kMoleFraction2Length, true};

// A real row or column of exactly compoundCount values; points into
// Scilab's storage, or null after a reported failure.
const double* readCompositionArg(Frame& frame, int position, CompositionMessage message);

// A row or column of strings, a single string, or the empty matrix (an empty
// list), replacing the whole content of texts.
bool readStringVectorArg(Frame& frame, int position, std::vector<std::string>& texts);

}  // namespace vantorel::gateway
