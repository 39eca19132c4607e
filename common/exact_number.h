// Numbers in files that are read back (CSV, job files, results, expected
// files, records): the shortest text that reads back to the same double,
// so that a value written and read again is the value, to the last bit.
#pragma once

#include <charconv>
#include <string>

namespace vantorel {

// "93333.33333333333", "368.15", "1e-14"; "nan", "inf" and "-inf" for the
// values no decimal number stands for.
inline std::string exactNumberText(double value) {
    char text[32];  // the longest shortest form, "-2.2250738585072014e-308", is 24
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, ec == std::errc() ? end : text);
}

}  // namespace vantorel
