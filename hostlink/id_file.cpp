#include "hostlink/id_file.h"

namespace vantorel {
namespace {

// Longer than any "PID START" line; a longer line is not one.
constexpr std::size_t kLongestProcessLine = 48;

std::optional<HostProcess> readHostProcessLine(std::FILE* file) {
    std::string line;
    for (int c; (c = std::fgetc(file)) != EOF && c != '\n';) {
        if (line.size() == kLongestProcessLine) return std::nullopt;
        line.push_back(static_cast<char>(c));
    }
    return parseHostProcessLine(line);
}

}  // namespace

IdFileContent readIdFile(std::FILE* file) {
    IdFileContent content;
    int c;
    while ((c = std::fgetc(file)) != EOF && static_cast<signed char>(c) >= 32) {
        if (content.id.size() == kLongestId) {
            content.tooLong = true;
            return content;
        }
        content.id.push_back(static_cast<char>(c));
    }
    // Our host ends the name's line with LF and names its process behind it.
    if (c == '\n') content.host = readHostProcessLine(file);
    return content;
}

}  // namespace vantorel
