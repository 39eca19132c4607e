// The record file of the command line: one line per request, the request's
// bytes in lowercase hex, written and flushed before the reply is signalled.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace vantorel::host {

std::string lowercaseHex(std::span<const std::byte> bytes);

class RecordFile {
public:
    // Empties the file. False, with error, when it cannot be opened.
    bool open(const std::filesystem::path& path, std::string& error);
    // False when the line could not be written; the failure sticks.
    bool append(std::span<const std::byte> request);
    bool ok() const { return ok_; }

private:
    std::ofstream file_;
    std::string line_;
    bool ok_ = false;
};

}  // namespace vantorel::host
