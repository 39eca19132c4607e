// The constants both ends of the link agree on besides the block's
// encodings: the names of the objects and files they share.
#pragma once

namespace vantorel {

// The report file that setReport writes in Scilab's current directory for
// the host to read while it serves the call. POSIX names are case-sensitive:
// the gateway deletes exactly the name it wrote.
inline constexpr char kReportFileName[] = "Report.txt";
// The name the Win32 gateway deletes afterwards; Windows names are not
// case-sensitive, so it is the same file.
inline constexpr char kReportDeleteNameWin32[] = "report.txt";

}  // namespace vantorel
