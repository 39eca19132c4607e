// The report file setReport leaves in Scilab's working directory: binary,
// one line per report line, each ended by CR LF.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"

namespace vantorel::emulator {

// The lines without their CR LF. Text after the last CR LF is a last line;
// a lone CR or LF stays part of its line.
std::vector<std::string> splitReportLines(std::string_view bytes);

// The report file's lines; a failure when it cannot be read.
model::Result<std::vector<std::string>> readReportLines(const std::filesystem::path& workingDirectory);

}  // namespace vantorel::emulator
