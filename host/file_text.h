// A file's whole text read or written, with a failure that names the file.
#pragma once

#include <filesystem>
#include <string>

#include "common/result.h"

namespace vantorel::host {

Result<std::string> readFileText(const std::filesystem::path& file);

// Replaces the file's content.
Status writeFileText(const std::filesystem::path& file, const std::string& text);

}  // namespace vantorel::host
