// The host process as the ID file's second line names it: "PID START", the
// process id and its start time (POSIX: in clock ticks since boot, field 22
// of /proc/PID/stat; Win32: its creation time in 100 ns ticks), so that a
// gateway can tell when the host has ended, and another host that the
// directory is still served, even if its id has been given to another
// process since.
//
// Our host writes the line after the name's newline; the ID text stops at
// that newline, so a gateway that does not know the line never sees it (the
// Windows gateway does not look at it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

struct HostProcess {
    std::int32_t pid = 0;
    std::uint64_t startTime = 0;
    bool operator==(const HostProcess&) const = default;
};

// "PID START": two decimal numbers and one space, nothing else.
std::string formatHostProcessLine(const HostProcess& process);
// The line without its line break; nullopt for anything but the exact form
// with a pid of at least 1.
std::optional<HostProcess> parseHostProcessLine(std::string_view line);

}  // namespace vantorel
