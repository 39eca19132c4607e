// Every text of the gateway that a script user can see: the frame's formats,
// the argument readers' messages and the handlers' own. Formats take the
// script function's name first; "%d" receives an argument position. The host
// link's texts (attach, call cycle) are in hostlink/messages.h.
#pragma once

namespace vantorel::msg {

// Frame formats.
inline constexpr char kNamedFailure[] = "%s: %s\n";
inline constexpr char kPlainFailure[] = "%s\n";
inline constexpr char kInternalError[] = "%s: internal error\n";
inline constexpr char kRequestTooLarge[] = "%s: the request does not fit in the shared memory block\n";
inline constexpr char kReplyOutsideBlock[] = "%s: the reply runs past the end of the shared memory block\n";
// The host failed the call and gave no text.
inline constexpr char kHostFailedWithoutText[] = "%s: the unit operation reported a failure without a message\n";
inline constexpr char kOutOfMemory[] = "%s: not enough memory\n";
// Any exception but an allocation failure that a handler let escape.
inline constexpr char kUnexpectedException[] = "%s: unexpected failure inside the gateway; the call was abandoned\n";
inline constexpr char kPhaseIndexOutOfRange[] =
    "%s: the reply names phase %d, but vantorelInit declared %d phase names\n";
inline constexpr char kNegativePhaseCount[] = "%s: the reply gives a negative number of phases (%d)\n";

// Argument readers.
inline constexpr char kStringExpected[] = "%s: wrong type for input argument %d: a string was expected\n";
inline constexpr char kSingleStringExpected[] = "%s: expected string for argument %d\n";
inline constexpr char kUnexpectedType[] = "%s: unexpected data type for input argument %d\n";
inline constexpr char kComplexNotReal[] = "%s: unexpected complex data for input argument %d; real data expected\n";
inline constexpr char kScalarExpected[] = "%s: expected a scalar for input argument %d\n";
inline constexpr char kIntegerExpected[] = "%s: wrong type for input argument %d: an integer was expected\n";
inline constexpr char kComplexNotInteger[] =
    "%s: unexpected complex data for input argument %d; integer data expected\n";
inline constexpr char kUnknownPrecision[] = "%s: unknown/unsupported integer precision input argument %d\n";
inline constexpr char kStringVectorExpected[] = "%s: wrong type for input argument %d: a string vector was expected\n";
inline constexpr char kNotAnInteger[] = "%s: input argument %d is not a number\n";
inline constexpr char kOutsideInt32[] = "%s: input argument %d lies outside the int32 range\n";
inline constexpr char kNegativeCompoundCount[] = "%s: the number of compounds (input argument %d) must not be negative\n";

// Composition size messages (variant A carries its argument number as text,
// variant B the compound count and a plural letter).
inline constexpr char kCompositionSize1[] = "%s: invalid number of values for argument 1\n";
inline constexpr char kCompositionSize2[] = "%s: invalid number of values for argument 2\n";
inline constexpr char kCompositionSize3[] = "%s: invalid number of values for argument 3\n";
inline constexpr char kMoleFractionLength[] = "%s: unexpected length of mole fraction array, expected %d element%c\n";
inline constexpr char kMoleFraction1Length[] =
    "%s: unexpected length of mole fraction 1 array, expected %d element%c\n";
inline constexpr char kMoleFraction2Length[] =
    "%s: unexpected length of mole fraction 2 array, expected %d element%c\n";

// setParameter's value (argument 2).
inline constexpr char kBooleanScalarExpected[] = "%s: expected scalar for argument %d\n";
inline constexpr char kParameterValueExpected[] =
    "%s: wrong type for input argument 2: an integer, real, bool or string value was expected\n";

// setReport.
inline constexpr char kReportVectorExpected[] = "%s: expected vector string for argument 2\n";
inline constexpr char kReportFileNotOpened[] = "%s: failed to open temporary report file for writing\n";
// "%s" after the name: the system's reason (a full disk, a file too large).
inline constexpr char kReportFileNotWritten[] = "%s: failed to write the temporary report file: %s\n";
inline constexpr char kReportFileNotPlaced[] = "%s: failed to put the report file in place: %s\n";

}  // namespace vantorel::msg
