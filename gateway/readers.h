// The argument readers: the system's checks on script arguments, in their
// exact order, with their messages. Each reports its own failure (Scierror
// or printError) and returns false; the handler then returns at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gateway/frame.h"
#include "gateway/messages.h"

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

// The steps the readers are made of, for handlers whose argument has a
// reader of its own (setParameter's value, setReport's lines). Each reports
// its failure; position goes into the messages.
namespace step {
bool address(Frame& frame, int position, int*& address);
// A SciErr that is not an error passes; an error is printed.
bool apiOk(Frame& frame, SciErr error);
// Whether the variable has two dimensions at most: Scilab reports only the
// first two of a hypermatrix's, so a 1 x 1 x 2 would pass for a scalar.
bool flat(Frame& frame, int* address);
// The variable at address (rows x cols as the API gave them) is 1 x 1,
// else the message with the position.
bool scalar(Frame& frame, int position, int* address, int rows, int cols,
            const char* message = msg::kScalarExpected);
// A string matrix known to be one: its dimensions, then 1x1 or the message.
bool singleStringShape(Frame& frame, int position, int* address);
// The text of a 1x1 string matrix into a scratch buffer.
bool stringText(Frame& frame, int* address, ScratchText& into);
// An integer matrix of any of the eight precisions, 1x1, converted to int32.
bool integerScalar(Frame& frame, int position, int* address, std::int32_t& value);
// A double matrix of type code 1 that is not complex: its data.
const double* realMatrix(Frame& frame, int position, int* address, const char* complexMessage, int& rows,
                         int& cols);
}  // namespace step

}  // namespace vantorel::gateway
