// A child program in a process group of its own, watched until it ends, is
// interrupted (interruption.h) or runs out of time; then the whole group is
// ended, so that nothing it started outlives the run.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace vantorel::host {

struct ChildCommand {
    std::vector<std::string> argv;               // argv[0]: the program's path
    std::string directory;                       // its current directory
    std::vector<std::string> environment;        // NAME=VALUE: set or replaced in ours
    int output = -1;                             // its standard output: ours when -1
    int errors = -1;                             // its error output: ours when -1
};

enum class ChildEnding {
    Ended,        // it exited, or a signal of someone else's ended it
    Interrupted,  // this program was interrupted, and ended it
    TimedOut,     // it ran longer than allowed, and was ended
};

struct ChildExit {
    ChildEnding ending = ChildEnding::Ended;
    int waitStatus = 0;
};

// Starts the child with /dev/null as its input; a failure when it cannot be.
// A program that cannot be executed exits with 127. The process returned
// leads the group and keeps the program (child_process.cpp), ending as it
// ends; should this process die first, the whole group is killed.
Result<pid_t> startChild(const ChildCommand& command);

// Waits for the child; on an interruption or at the time-out its group is
// killed, and once it has ended, whatever is left of its group.
// A failure when the child cannot be waited for.
Result<ChildExit> superviseChild(pid_t pid, std::optional<std::chrono::milliseconds> timeout);

// The child exited with 127 (ChildEnding::Ended): its program could not be executed.
bool couldNotExecute(const ChildExit& exit);

// Whether the child has ended; it stays unreaped (superviseChild reaps it).
bool childHasEnded(pid_t pid);

}  // namespace vantorel::host
