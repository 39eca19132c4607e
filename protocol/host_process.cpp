#include "protocol/host_process.h"

#include <charconv>

namespace vantorel {
namespace {

template <typename T>
bool parseDecimal(std::string_view text, T& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;  // no sign, no blank
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string formatHostProcessLine(const HostProcess& process) {
    return std::to_string(process.pid) + " " + std::to_string(process.startTime);
}

std::optional<HostProcess> parseHostProcessLine(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    HostProcess process;
    if (!parseDecimal(line.substr(0, space), process.pid) || process.pid < 1 ||
        !parseDecimal(line.substr(space + 1), process.startTime))
        return std::nullopt;
    return process;
}

}  // namespace vantorel
