// A program and its arguments as one Windows command line, quoted so that
// the program's CommandLineToArgvW (and the C runtime's parser, which
// follows the same rules) gives back exactly these arguments: a path with
// spaces, quotes or trailing backslashes cannot split into more arguments
// or change the command. Plain text, so that it is tested on every platform.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"

namespace vantorel::host {

// argv[0] is the program's path: quoted whole, without escapes (the parser
// takes it up to the next quote); a path holding a quote, which no Windows
// file name can, is refused, as is an empty argv.
Result<std::string> windowsCommandLine(const std::vector<std::string>& argv);

}  // namespace vantorel::host
