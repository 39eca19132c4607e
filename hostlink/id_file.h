#pragma once

#include <cstdio>
#include <string>

namespace vantorel {

// The ID text: the leading run of bytes 0x20..0x7F of the file's first line.
// Reading stops at end of file, at a failed read, or at the first byte that
// is below 32 taken as a signed 8-bit value (control bytes and 0x80..0xFF).
std::string readIdText(std::FILE* file);

}  // namespace vantorel
