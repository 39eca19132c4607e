// A file's whole text read or written, with a failure that names the file;
// and text written whole to a descriptor.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace vantorel::host {

Result<std::string> readFileText(const std::filesystem::path& file);

// Replaces the file's content.
Status writeFileText(const std::filesystem::path& file, const std::string& text);

// Writes all of text to fd, again after an interrupted write; false once a write fails.
bool writeAll(int fd, std::string_view text);

}  // namespace vantorel::host
