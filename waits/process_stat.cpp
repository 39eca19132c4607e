#include "waits/process_stat.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

namespace vantorel::platform {
namespace {

// Fields 3 .. 22 follow the command name, which is in parentheses and may
// itself hold blanks and parentheses: they start after the last ')'.
constexpr int kStateField = 3;
constexpr int kStartTimeField = 22;

ProcessStat parseStat(std::string_view text) {
    const std::size_t close = text.rfind(')');
    if (close == std::string_view::npos) return {};
    std::string_view rest = text.substr(close + 1);
    char state = 0;
    for (int field = kStateField; field <= kStartTimeField; ++field) {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) return {};
        rest.remove_prefix(start);
        const std::string_view value = rest.substr(0, rest.find(' '));
        rest.remove_prefix(value.size());
        if (field == kStateField) {
            if (value.size() != 1) return {};
            state = value.front();
        } else if (field == kStartTimeField) {
            std::uint64_t startTime = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), startTime);
            if (ec != std::errc() || end != value.data() + value.size()) return {};
            // A zombie (Z) or a dead task (X) answers no more.
            if (state == 'Z' || state == 'X') return {ProcessStat::State::Ended, startTime};
            return {ProcessStat::State::Running, startTime};
        }
    }
    return {};
}

}  // namespace

ProcessStat readProcessStat(const std::string& statPath) {
    const int fd = open(statPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {errno == ENOENT || errno == ESRCH ? ProcessStat::State::Ended : ProcessStat::State::Unknown};
    // The whole line is far shorter than this, command name included.
    char text[1024];
    ssize_t length;
    do {
        length = read(fd, text, sizeof text);
    } while (length < 0 && errno == EINTR);
    close(fd);
    // A process reaped between open and read answers ESRCH.
    if (length < 0) return {errno == ESRCH ? ProcessStat::State::Ended : ProcessStat::State::Unknown};
    return parseStat(std::string_view(text, static_cast<std::size_t>(length)));
}

}  // namespace vantorel::platform
