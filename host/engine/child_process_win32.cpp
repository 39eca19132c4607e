// The child on Win32: started suspended, put in a job object of its own
// that ends every process in it when its last handle closes
// (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE), and only then let run, so that
// neither the child nor anything it starts can outlive this program, even
// one that is killed. The job stands for the POSIX process group: at the
// end, whatever is left in it is ended. The child's id names it here; the
// handles to it and its job are kept until superviseChild has seen it end.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "host/engine/child_process.h"
#include "host/engine/interruption.h"
#include "host/engine/windows_command_line.h"

namespace vantorel::host {
namespace {

using Clock = std::chrono::steady_clock;

// How often the interruption is looked at while the child runs.
constexpr DWORD kLookMs = 50;

struct Child {
    HANDLE process;
    HANDLE job;
};

std::mutex childrenMutex;
std::map<pid_t, Child> children;

// Handles are made inheritable only while one child is created, so that a
// child started beside it (parallel runs) cannot hold another's pipe.
std::mutex startMutex;

std::string lastError() {
    const DWORD code = GetLastError();
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string said = text ? text : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == '.')) said.pop_back();
    return said;
}

// Environment names are compared without case, as Windows does.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), int(a.size()), b.data(),
                                                  int(b.size())) == CSTR_EQUAL;
}

// Ours with the changes: NAME=VALUE strings, each ended by a NUL, the block by another.
std::string environmentBlock(const std::vector<std::string>& changes) {
    std::string block;
    char* ours = GetEnvironmentStringsA();
    for (const char* entry = ours; entry && *entry; entry += std::strlen(entry) + 1) {
        const std::string text = entry;
        // Entries such as "=C:=C:\\dir" (a drive's current directory) have an empty name before their '='.
        const std::string name = text.substr(0, text.find('=', 1));
        bool replaced = false;
        for (const std::string& change : changes) replaced = replaced || sameName(change.substr(0, change.find('=')), name);
        if (!replaced) block.append(text).push_back('\0');
    }
    if (ours) FreeEnvironmentStringsA(ours);
    for (const std::string& change : changes) block.append(change).push_back('\0');
    block.push_back('\0');
    return block;
}

// An inheritable copy of handle for the child, or none when it has none.
HANDLE inheritableCopy(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

HANDLE standardHandle(int fd, DWORD ours) {
    return fd >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(fd)) : GetStdHandle(ours);
}

HANDLE killingJob() {
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (job == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

std::optional<Child> childOf(pid_t pid) {
    std::lock_guard lock(childrenMutex);
    const auto found = children.find(pid);
    if (found == children.end()) return std::nullopt;
    return found->second;
}

}  // namespace

Result<pid_t> startChild(const ChildCommand& command) {
    const Result<std::string> line = windowsCommandLine(command.argv);
    if (!line) return line.failure();
    std::string mutableLine = *line;
    std::string environment = environmentBlock(command.environment);
    const std::string program = command.argv.front();

    HANDLE job = killingJob();
    if (job == nullptr) return fail("cannot start " + program + ": no job object: " + lastError());

    PROCESS_INFORMATION started{};
    BOOL created = FALSE;
    DWORD createError = 0;
    {
        std::lock_guard lock(startMutex);
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                   nullptr);
        HANDLE output = inheritableCopy(standardHandle(command.output, STD_OUTPUT_HANDLE));
        HANDLE errors = inheritableCopy(standardHandle(command.errors, STD_ERROR_HANDLE));
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input == INVALID_HANDLE_VALUE ? nullptr : input;
        startup.hStdOutput = output;
        startup.hStdError = errors;
        // The program is named, not searched for; a group of its own, as
        // on POSIX, so that a console's Ctrl-C is ours to act on.
        created = CreateProcessA(program.c_str(), mutableLine.data(), nullptr, nullptr, TRUE,
                                 CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP, environment.data(),
                                 command.directory.empty() ? nullptr : command.directory.c_str(), &startup, &started);
        createError = GetLastError();
        for (HANDLE h : {startup.hStdInput, output, errors})
            if (h != nullptr) CloseHandle(h);
    }
    if (!created) {
        CloseHandle(job);
        SetLastError(createError);
        return fail("cannot run " + program + ": " + lastError());
    }
    if (!AssignProcessToJobObject(job, started.hProcess)) {
        const std::string why = lastError();
        TerminateProcess(started.hProcess, 1);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        CloseHandle(job);
        return fail("cannot start " + program + " in a job object (which ends it with this program): " + why);
    }
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    const pid_t pid = static_cast<pid_t>(started.dwProcessId);
    std::lock_guard lock(childrenMutex);
    children[pid] = {started.hProcess, job};
    return pid;
}

Result<ChildExit> superviseChild(pid_t pid, std::optional<std::chrono::milliseconds> timeout) {
    const std::optional<Child> child = childOf(pid);
    if (!child) return fail("lost Scilab: no such child process");
    const std::optional<Clock::time_point> deadline =
        timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
    ChildExit exit;
    for (;;) {
        DWORD wait = kLookMs;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            wait = static_cast<DWORD>(std::max<long long>(0, std::min<long long>(wait, left)));
        }
        if (WaitForSingleObject(child->process, wait) == WAIT_OBJECT_0) break;
        if (interruptionSignal() != 0) exit.ending = ChildEnding::Interrupted;
        else if (deadline && Clock::now() >= *deadline) exit.ending = ChildEnding::TimedOut;
        if (exit.ending != ChildEnding::Ended) break;
    }
    // Whatever is left in the job goes with it, the child too when we end it.
    if (!TerminateJobObject(child->job, 1)) TerminateProcess(child->process, 1);
    WaitForSingleObject(child->process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child->process, &code);
    exit.waitStatus = static_cast<int>(code);
    CloseHandle(child->job);
    CloseHandle(child->process);
    std::lock_guard lock(childrenMutex);
    children.erase(pid);
    return exit;
}

// A program that cannot be run is a failure of startChild here.
bool couldNotExecute(const ChildExit&) { return false; }

bool childHasEnded(pid_t pid) {
    const std::optional<Child> child = childOf(pid);
    return !child || WaitForSingleObject(child->process, 0) == WAIT_OBJECT_0;
}

}  // namespace vantorel::host
