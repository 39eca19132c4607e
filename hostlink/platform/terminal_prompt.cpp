#include "hostlink/platform/terminal_prompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace vantorel::platform {
namespace {

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One line of input, or false at end of input or on error.
bool readLine(int fd, std::string& line) {
    line.clear();
    for (char c;;) {
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return !line.empty();
        if (c == '\n' || c == '\r') return true;
        line.push_back(c);
    }
}

}  // namespace

TimeoutAnswer askOnTerminal(const char* ttyPath, const char* text, const char* caption) {
    const int fd = open(ttyPath, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return TimeoutAnswer::Cancel;

    termios saved{};
    const bool haveModes = tcgetattr(fd, &saved) == 0;
    if (haveModes) {
        termios lineMode = saved;
        lineMode.c_lflag |= ICANON | ECHO;
        lineMode.c_iflag |= ICRNL;
        tcsetattr(fd, TCSANOW, &lineMode);
        tcflush(fd, TCIFLUSH);  // keys typed while waiting are no answer
    }

    TimeoutAnswer answer = TimeoutAnswer::Cancel;
    std::string line;
    if (writeAll(fd, std::string("\n") + caption + " " + text + "\n")) {
        while (writeAll(fd, "[R]etry or [C]ancel? ") && readLine(fd, line)) {
            const char key = line.empty() ? '\0' : line[0];
            if (key == 'r' || key == 'R') {
                answer = TimeoutAnswer::Retry;
                break;
            }
            if (key == 'c' || key == 'C') break;
        }
    }

    if (haveModes) tcsetattr(fd, TCSANOW, &saved);
    close(fd);
    return answer;
}

}  // namespace vantorel::platform
