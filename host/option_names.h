// The words of the command line that other code writes too: the job file
// of sweep --emit-jobs spells run's command lines with them.
#pragma once

namespace vantorel::host {

inline constexpr char kRunCommand[] = "run";
inline constexpr char kSetOption[] = "--set";
inline constexpr char kScilabOption[] = "--scilab";
inline constexpr char kGatewayOption[] = "--gateway";
inline constexpr char kResultsOption[] = "--results";

}  // namespace vantorel::host
