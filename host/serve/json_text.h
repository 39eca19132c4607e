// The pieces of JSON the record file writes, kept free of any JSON library
// so that the host builds the same everywhere, mingw-w64 included.
#pragma once

#include <string>
#include <string_view>

namespace vantorel::host {

// bytes as a JSON string: printable ASCII other than " and \ stands for
// itself, every other byte is \u00XX, so a reader gets one character per
// byte whatever the bytes' encoding was.
void appendJsonString(std::string& out, std::string_view bytes);

// The shortest number that reads back to the same double; NaN and the
// infinities, which JSON has no number for, as "nan", "inf" and "-inf".
void appendJsonNumber(std::string& out, double value);

}  // namespace vantorel::host
