#include "host/check/junit_report.h"

#include <cstdio>
#include <ctime>

namespace vantorel::host {
namespace {

// The length of the valid UTF-8 sequence at text[i], or 0.
std::size_t utf8Length(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                         : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Overlong forms and the surrogates are not UTF-8 either.
    if (lead == 0xE0 && byte(i + 1) < 0xA0) return 0;
    if (lead == 0xED && byte(i + 1) >= 0xA0) return 0;
    if (lead == 0xF0 && byte(i + 1) < 0x90) return 0;
    if (lead == 0xF4 && byte(i + 1) >= 0x90) return 0;
    return length;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8Length(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            ++i;
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\t': case '\n': case '\r': out += static_cast<char>(c); break;
        default:
            if (c < 0x20) out += "\xEF\xBF\xBD";
            else out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

}  // namespace

std::string junitXml(const std::string& suiteName, const std::vector<CaseReport>& cases) {
    std::size_t failures = 0, errors = 0;
    double total = 0;
    for (const CaseReport& c : cases) {
        failures += c.verdict == CaseReport::Verdict::failed;
        errors += c.verdict == CaseReport::Verdict::error;
        total += c.seconds;
    }
    const std::string counts = " tests=\"" + std::to_string(cases.size()) + "\" failures=\"" + std::to_string(failures) +
                               "\" errors=\"" + std::to_string(errors) + "\"";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<testsuites name=\"" + escaped(suiteName) + "\"" + counts + " time=\"" + seconds(total) + "\">\n";
    xml += "  <testsuite name=\"" + escaped(suiteName) + "\"" + counts + " skipped=\"0\" time=\"" + seconds(total) +
           "\" timestamp=\"" + now() + "\">\n";
    for (const CaseReport& c : cases) {
        xml += "    <testcase name=\"" + escaped(c.name) + "\" classname=\"" + escaped(c.suite) + "\" time=\"" +
               seconds(c.seconds) + "\"";
        switch (c.verdict) {
        case CaseReport::Verdict::passed: xml += "/>\n"; continue;
        case CaseReport::Verdict::failed:
            xml += ">\n      <failure message=\"" + escaped(c.message) + "\" type=\"difference\">" + escaped(c.details) +
                   "</failure>\n";
            break;
        case CaseReport::Verdict::error:
            xml += ">\n      <error message=\"" + escaped(c.message) + "\" type=\"error\">" + escaped(c.message) +
                   "</error>\n";
            break;
        }
        xml += "    </testcase>\n";
    }
    xml += "  </testsuite>\n</testsuites>\n";
    return xml;
}

}  // namespace vantorel::host
