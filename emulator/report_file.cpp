#include "emulator/report_file.h"

#include <fstream>
#include <iterator>

#include "protocol/wire.h"

namespace vantorel::emulator {

std::vector<std::string> splitReportLines(std::string_view bytes) {
    constexpr std::string_view kLineEnd = "\r\n";
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find(kLineEnd);
        lines.emplace_back(bytes.substr(0, end));
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + kLineEnd.size());
    }
    return lines;
}

model::Result<std::vector<std::string>> readReportLines(const std::filesystem::path& workingDirectory) {
    std::ifstream file(workingDirectory / kReportFileName, std::ios::binary);
    if (!file)
        return model::fail("setReport: the report file " + std::string(kReportFileName) +
                           " is not in Scilab's working directory " + workingDirectory.string());
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return model::fail("setReport: the report file " + std::string(kReportFileName) + " could not be read");
    return splitReportLines(bytes);
}

}  // namespace vantorel::emulator
