// Win32 host objects: a page-file-backed mapping named by the ID and two
// auto-reset events, not signalled at first, named ID + "_in" and ID + "_out".
// An auto-reset event is cleared by the wait that takes it, so each signal
// answers exactly one wait.
#include <windows.h>

#include <fstream>

#include "hostend/platform/host_platform.h"
#include "waits/event_wait_win32.h"

namespace vantorel::hostend {
namespace {

class Win32HostObjects final : public HostObjects {
public:
    ~Win32HostObjects() override {
        if (view_ != nullptr) UnmapViewOfFile(view_);
        for (HANDLE h : {mapping_, requestEvent_, replyEvent_})
            if (h != nullptr) CloseHandle(h);
    }

    std::byte* block() override { return view_; }
    std::size_t blockSize() const override { return size_; }

    HostWait waitRequest(std::uint32_t timeoutMs) override {
        switch (platform::waitEvent(requestEvent_, timeoutMs)) {
        case WAIT_OBJECT_0:
            return HostWait::Signalled;
        case WAIT_TIMEOUT:
            return HostWait::TimedOut;
        default:
            return HostWait::Failed;
        }
    }

    bool signalReply() override { return SetEvent(replyEvent_) != 0; }

    HANDLE mapping_ = nullptr;
    HANDLE requestEvent_ = nullptr;
    HANDLE replyEvent_ = nullptr;
    std::byte* view_ = nullptr;
    std::size_t size_ = 0;
};

std::string lastErrorText(const char* what) {
    return std::string(what) + " failed, error " + std::to_string(GetLastError());
}

// A fresh auto-reset, unsignalled event; a failure when it exists already.
Result<HANDLE> createFreshEvent(const std::string& name) {
    HANDLE h = CreateEventA(nullptr, FALSE, FALSE, name.c_str());
    if (h == nullptr) return fail(lastErrorText("CreateEventA"));
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(h);
        return fail("event " + name + " exists already");
    }
    return h;
}

}  // namespace

Result<std::unique_ptr<HostObjects>> createHostObjects(const std::string& name, std::size_t blockSize) {
    auto objects = std::make_unique<Win32HostObjects>();
    const auto size64 = static_cast<unsigned long long>(blockSize);
    objects->mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                           static_cast<DWORD>(size64 >> 32), static_cast<DWORD>(size64),
                                           name.c_str());
    if (objects->mapping_ == nullptr) return fail(lastErrorText("CreateFileMappingA"));
    // Another host owns this name: leave its mapping alone.
    if (GetLastError() == ERROR_ALREADY_EXISTS) return fail("mapping " + name + " exists already");
    objects->view_ = static_cast<std::byte*>(MapViewOfFile(objects->mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (objects->view_ == nullptr) return fail(lastErrorText("MapViewOfFile"));
    objects->size_ = blockSize;
    Result<HANDLE> request = createFreshEvent(name + kRequestEventSuffix);
    if (!request) return request.failure();
    objects->requestEvent_ = *request;
    Result<HANDLE> reply = createFreshEvent(name + kReplyEventSuffix);
    if (!reply) return reply.failure();
    objects->replyEvent_ = *reply;
    return std::unique_ptr<HostObjects>(std::move(objects));
}

namespace {

// A process's creation time in 100 ns ticks: with its id, it names the
// process even once the id has been given to another.
std::optional<std::uint64_t> creationTime(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
    return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

// The line lets another host see that this one still serves the directory;
// the Windows gateway reads only the first line, and keeps its one wait.
std::optional<HostProcess> thisHostProcess() {
    const std::optional<std::uint64_t> created = creationTime(GetCurrentProcess());
    if (!created) return std::nullopt;
    return HostProcess{static_cast<std::int32_t>(GetCurrentProcessId()), *created};
}

bool hostProcessLives(const HostProcess& process) {
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(process.pid));
    if (handle == nullptr) return false;
    const bool lives = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT && creationTime(handle) == process.startTime;
    CloseHandle(handle);
    return lives;
}

bool processRuns(std::int32_t pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    // No such process (any more); one we may not open runs.
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    const bool runs = WaitForSingleObject(process, 0) != WAIT_OBJECT_0;
    CloseHandle(process);
    return runs;
}

std::optional<std::vector<HostProcess>> processesAttached(const std::string&) { return std::nullopt; }

bool hostProcessEnded(const HostProcess&) { return false; }

std::vector<std::string> standingObjectIds() { return {}; }

void removeHostObjects(const std::string&) {}

Status writeIdFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    file.close();
    if (!file) return fail("cannot write the ID file " + path.string());
    return {};
}

}  // namespace vantorel::hostend
