// A file's whole text read or written, with a failure that names the file;
// and text written whole to a descriptor.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace vantorel::host {

Result<std::string> readFileText(const std::filesystem::path& file);

// Replaces the file's content: written to a file of its own beside it, then
// renamed into place (the file's mode kept); a pipe or device is written as
// it is.
Status writeFileText(const std::filesystem::path& file, const std::string& text);

// Whether file could be written (its folder exists and takes files, or it
// is a file that takes writes), so that a bad path is refused before any
// work; a failure that names the file.
Status checkWritable(const std::filesystem::path& file);

// Writes all of text to fd, again after an interrupted write; false once a write fails.
bool writeAll(int fd, std::string_view text);

}  // namespace vantorel::host
