// What Linux's /proc says of a process: whether it still runs, and its start
// time (field 22 of /proc/PID/stat). The host names itself with it in the ID
// file; the gateway watches the host with it while it waits for a reply.
#pragma once

#include <cstdint>
#include <string>

namespace vantorel::platform {

struct ProcessStat {
    enum class State {
        Running,  // it runs (or is stopped, and may run again)
        Ended,    // no such process, or it has exited and waits to be reaped
        Unknown,  // /proc could not be read or understood
    };
    State state = State::Unknown;
    std::uint64_t startTime = 0;  // valid when Running
};

// statPath: "/proc/self/stat" or "/proc/PID/stat".
ProcessStat readProcessStat(const std::string& statPath);

}  // namespace vantorel::platform
