// Every text that a script user can see, in one place. Formats take the
// script function's name first; "%d" receives an argument position.
#pragma once

namespace vantorel::msg {

// Attach and script-context failures, kept in the initialisation error.
inline constexpr char kNoIdFile[] = "Internal error: Failed to open ID file";
inline constexpr char kNoMapping[] =
    "Internal error: failed to open shared memory object to communicate with unit operation";
inline constexpr char kNoView[] =
    "Internal error: failed to map shared memory object to communicate with unit operation";
inline constexpr char kNoEvents[] =
    "Internal error: failed to create events for communication with unit operation";
inline constexpr char kInitFailed[] = "Failed to initialize script DLL";

// The call cycle.
inline constexpr char kTimeoutText[] = "Cape-Open interface is not responding.";
inline constexpr char kTimeoutCaption[] = "Vantorel Unit Operation:";
inline constexpr char kCanceledOnTimeout[] = "Function call canceled on time-out";
inline constexpr char kSignalFailed[] = "Internal error: failed to signal the unit operation";
inline constexpr char kWaitFailed[] = "Internal error: failed to wait for the reply of the unit operation";

// Frame formats.
inline constexpr char kNamedFailure[] = "%s: %s\n";
inline constexpr char kPlainFailure[] = "%s\n";
inline constexpr char kInternalError[] = "%s: internal error\n";
inline constexpr char kRequestTooLarge[] = "%s: the request does not fit in the shared memory block\n";
inline constexpr char kReplyOutsideBlock[] = "%s: the reply runs past the end of the shared memory block\n";
inline constexpr char kOutOfMemory[] = "%s: not enough memory\n";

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

}  // namespace vantorel::msg
