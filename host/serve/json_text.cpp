#include "host/serve/json_text.h"

#include <cmath>

#include "common/exact_number.h"

namespace vantorel::host {

void appendJsonString(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b <= 0x7E && c != '"' && c != '\\') {
            out.push_back(c);
        } else {
            out += "\\u00";
            out.push_back(kDigits[b >> 4]);
            out.push_back(kDigits[b & 0xF]);
        }
    }
    out.push_back('"');
}

void appendJsonNumber(std::string& out, double value) {
    if (std::isnan(value)) return appendJsonString(out, "nan");
    if (std::isinf(value)) return appendJsonString(out, value > 0 ? "inf" : "-inf");
    out += exactNumberText(value);
}

}  // namespace vantorel::host
