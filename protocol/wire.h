// The constants both ends of the link agree on besides the block's
// encodings: the names of the objects and files they share, and the codes
// that stand in replies and requests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorel {

// The file in the directory where Scilab loads the gateway that names the
// host's objects.
inline constexpr char kIdFileName[] = "ID";
// The events are named after the ID: ID + suffix.
inline constexpr char kRequestEventSuffix[] = "_in";
inline constexpr char kReplyEventSuffix[] = "_out";

// The report file that setReport writes in Scilab's current directory for
// the host to read while it serves the call. POSIX names are case-sensitive:
// the gateway deletes exactly the name it wrote.
inline constexpr char kReportFileName[] = "Report.txt";
// The name the Win32 gateway deletes afterwards; Windows names are not
// case-sensitive, so it is the same file.
inline constexpr char kReportDeleteNameWin32[] = "report.txt";

// replyStatus: 0 is success; anything else is a failure, whose text follows.
inline constexpr std::int32_t kReplyOk = 0;
// The status our host answers every failure with.
inline constexpr std::int32_t kReplyFailed = 1;

// valueKind, in front of a parameter's value (getParameter's reply,
// setParameter's request).
enum ValueKind : std::int32_t { kValueReal = 0, kValueInteger = 1, kValueBoolean = 2, kValueText = 3 };
inline constexpr std::size_t kValueKindCount = 4;

// valueShape, in front of a property reply's values: one value, one per
// compound, compound x compound; getTwoPhaseProperty adds two results of
// one per compound, and two of compound x compound.
enum ValueShape : std::int32_t {
    kShapeScalar = 0,
    kShapePerCompound = 1,
    kShapeSquare = 2,
    kShapeTwoPerCompound = 3,
    kShapeTwoSquare = 4,
};

}  // namespace vantorel
