// How vantorel-host ends and speaks of what went wrong: one table of exit
// codes, and one way to print a diagnostic. Only the program's faces print;
// everything below them returns its errors.
#pragma once

#include <string_view>

namespace vantorel::host {

enum Exit : int {
    kExitOk = 0,      // served until told to stop; the script ran to its end (every run of a sweep)
    kExitFailed = 1,  // the script stopped on a Scilab error; serving, a record or a kept report failed
    kExitUsage = 2,   // a bad command line, unit file, reply script, expected-results file or output file;
                      // a regression case that could not run
    kExitDifferent = 3,  // results differ from the expected results (run --check, test)
};
// run and sweep stopped by a signal exit with 128 + its number, as a shell
// reports it (interruption.h).

// "vantorel-host: message" on stderr.
void printDiagnostic(std::string_view message);

// Prints the message and gives the code back, for return failWith(...).
int failWith(Exit code, std::string_view message);

}  // namespace vantorel::host
