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

// The Windows gateway keeps its one wait: no process line.
std::optional<HostProcess> thisHostProcess() { return std::nullopt; }

bool hostProcessLives(const HostProcess&) { return false; }

std::optional<std::vector<HostProcess>> processesAttached(const std::string&) { return std::nullopt; }

Status writeIdFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    file.close();
    if (!file) return fail("cannot write the ID file " + path.string());
    return {};
}

}  // namespace vantorel::hostend
