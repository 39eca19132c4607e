// The command line of vantorel-host, read by CLI11 with the subcommands and
// options the program's faces register (face.h). It prints nothing: it
// gives the face chosen, its options filled in, the help text asked for, or
// the usage error with the help of the command that was misused.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/face.h"

namespace vantorel::host {

struct HelpText {
    std::string text;  // for stdout
};

struct UsageError {
    std::string message;
    std::string help;  // of the command that was misused, for stderr after the message
};

// The face points into the faces given to parseCommandLine.
using CommandLine = std::variant<Face*, HelpText, UsageError>;

// The arguments after the program's name.
CommandLine parseCommandLine(std::span<const std::string_view> args, const std::vector<std::unique_ptr<Face>>& faces);

}  // namespace vantorel::host
