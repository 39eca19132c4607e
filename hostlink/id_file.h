#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "protocol/host_process.h"

namespace vantorel {

struct IdFileContent {
    std::string id;
    // The host's process, when the name's line ends in LF and the next line
    // is exactly "PID START" (see protocol/host_process.h).
    std::optional<HostProcess> host;
};

// The ID text: the leading run of bytes 0x20..0x7F of the file's first line.
// Reading stops at end of file, at a failed read, or at the first byte that
// is below 32 taken as a signed 8-bit value (control bytes and 0x80..0xFF).
IdFileContent readIdFile(std::FILE* file);

}  // namespace vantorel
