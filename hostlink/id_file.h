#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

#include "protocol/host_process.h"

namespace vantorel {

// The longest ID the host's objects can be named by: on POSIX the reply
// semaphore's file /dev/shm/sem.ID_out must fit NAME_MAX (255), on Windows
// the reply event's name ID_out MAX_PATH (260). Reading stops behind it.
#if defined(_WIN32)
inline constexpr std::size_t kLongestId = 260 - 4;
#else
inline constexpr std::size_t kLongestId = 255 - 8;
#endif

struct IdFileContent {
    std::string id;
    // The first line runs on past kLongestId: no object can have that name.
    bool tooLong = false;
    // The host's process, when the name's line ends in LF and the next line
    // is exactly "PID START" (see protocol/host_process.h).
    std::optional<HostProcess> host;
};

// The ID text: the leading run of bytes 0x20..0x7F of the file's first line.
// Reading stops at end of file, at a failed read, or at the first byte that
// is below 32 taken as a signed 8-bit value (control bytes and 0x80..0xFF),
// or once the text is longer than kLongestId: at most kLongestId + 1 bytes
// of the name are read, whatever the file holds.
IdFileContent readIdFile(std::FILE* file);

}  // namespace vantorel
