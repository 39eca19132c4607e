// The record file of the command line: one line per request, written and
// flushed before the reply is signalled:
//   HEX TAB JSON
// HEX is the request's bytes in lowercase hex; JSON is one object holding
// "request" (the code), then the decoded fields by name in block order, then
// "incomplete": true when the request ran past the block.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "common/result.h"
#include "hostend/request_decoder.h"

namespace vantorel::host {

std::string lowercaseHex(std::span<const std::byte> bytes);

// The JSON column: int32 as integers, float64 as numbers (see
// appendJsonNumber), float64 x N as arrays, texts as strings.
std::string requestJson(const hostend::DecodedRequest& request);

class RecordFile {
public:
    // Empties the file; a failure when it cannot be opened.
    Status open(const std::filesystem::path& path);
    // False when the line could not be written; the failure sticks.
    bool append(std::span<const std::byte> request, const hostend::DecodedRequest& decoded);
    bool ok() const { return ok_; }

private:
    std::ofstream file_;
    std::string line_;
    bool ok_ = false;
};

}  // namespace vantorel::host
