// What a host asks of the processes around it, from the platform layer:
// whether a process runs, whether the host an ID file names still lives,
// and which processes have the block mapped (the Scilab sessions of
// emulate). POSIX: /proc; Win32: process handles (and no attached list).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/host_process.h"

namespace vantorel::hostend {

// Whether a process of that id runs now, whatever its start time (and
// when that cannot be told).
bool processRunsNow(std::int32_t pid);

// Whether the process an ID file's second line names still runs, with that start time.
bool hostLives(const HostProcess& process);

// The processes attached to the block named name; nullopt where that cannot be told.
std::optional<std::vector<HostProcess>> blockUsers(const std::string& name);

}  // namespace vantorel::hostend
