// Win32 platform: the host's block is the file mapping named by the ID text,
// its events the named events ID + "_in" and ID + "_out". <windows.h> stays
// in this file: it clashes with Scilab's headers.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <string>

#include "hostlink/platform/platform.h"
#include "waits/event_wait_win32.h"

namespace vantorel::platform {
namespace {

constexpr DWORD kMapReadWrite = FILE_MAP_READ | FILE_MAP_WRITE;  // 6
constexpr DWORD kEventAllAccess = 0x1F0003;
constexpr UINT kRetryCancelError = MB_RETRYCANCEL | MB_ICONERROR;  // 0x15

HANDLE asHandle(Handle h) { return reinterpret_cast<HANDLE>(h.value); }
Handle fromHandle(HANDLE h) { return Handle{reinterpret_cast<std::intptr_t>(h)}; }

class Win32Platform final : public Platform {
public:
    Handle openMapping(const std::string& name) override {
        return fromHandle(OpenFileMappingA(kMapReadWrite, FALSE, name.c_str()));
    }

    View mapView(Handle mapping) override {
        void* base = MapViewOfFile(asHandle(mapping), kMapReadWrite, 0, 0, 0);
        if (base == nullptr) return {};
        // Windows tells only the view's size in whole pages; that is the bound.
        MEMORY_BASIC_INFORMATION info{};
        if (VirtualQuery(base, &info, sizeof info) == 0) {
            UnmapViewOfFile(base);
            return {};
        }
        return {static_cast<std::byte*>(base), info.RegionSize};
    }

    void unmapView(View view) override { UnmapViewOfFile(view.base); }
    void closeMapping(Handle mapping) override { CloseHandle(asHandle(mapping)); }
    // A section cannot shrink under the views mapped from it.
    bool viewStillBacked(Handle, View) override { return true; }

    Handle openEvent(const std::string& name) override {
        return fromHandle(OpenEventA(kEventAllAccess, FALSE, name.c_str()));
    }

    void closeEvent(Handle event) override { CloseHandle(asHandle(event)); }
    bool setEvent(Handle event) override { return SetEvent(asHandle(event)) != 0; }

    WaitResult wait(Handle event, std::uint32_t timeoutMs) override {
        switch (waitEvent(asHandle(event), timeoutMs)) {
        case WAIT_OBJECT_0:
            return WaitResult::Signalled;
        case WAIT_TIMEOUT:
            return WaitResult::TimedOut;
        default:
            // WAIT_FAILED, and WAIT_ABANDONED (events are never abandoned):
            // taking either for a reply would read our own request back.
            return WaitResult::Failed;
        }
    }

    TimeoutAnswer askRetryOrCancel(const char* text, const char* caption) override {
        // With no display MessageBoxA fails and returns 0: that is Cancel too.
        return MessageBoxA(nullptr, text, caption, kRetryCancelError) == IDRETRY ? TimeoutAnswer::Retry
                                                                                : TimeoutAnswer::Cancel;
    }

    // Our Windows host names no process: the wait stays one wait, as ever.
    HostState hostState(const HostProcess&) override { return HostState::Unknown; }

    // The Windows file system ignores case: "report.txt" is the file written.
    void deleteReportFile() override { DeleteFileA(kReportDeleteNameWin32); }
};

}  // namespace

Platform& systemPlatform() {
    static Win32Platform platform;
    return platform;
}

std::FILE* openIdFile(const char* path) { return std::fopen(path, "r"); }

ReportDraft createReportDraft() {
    ReportDraft draft;
    // CREATE_NEW: a name of the gateway's own, never one that stands already.
    for (unsigned attempt = 0; attempt < 100 && draft.file == nullptr; ++attempt) {
        std::string name = std::string(kReportFileName) + "." + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(GetTickCount() + attempt) + ".tmp";
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            break;
        }
        const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_BINARY | _O_WRONLY);
        if (fd < 0) {
            CloseHandle(file);
        } else if ((draft.file = _fdopen(fd, "wb")) == nullptr) {
            _close(fd);
        }
        if (draft.file == nullptr) {
            DeleteFileA(name.c_str());
            break;
        }
        draft.name = std::move(name);
    }
    return draft;
}

// MoveFileExA does not replace a read-only file, a directory or a file
// that is open elsewhere: those stay as they are.
Placement placeReportDraft(const std::string& draftName) {
    if (MoveFileExA(draftName.c_str(), kReportFileName, MOVEFILE_REPLACE_EXISTING)) return Placement::Placed;
    const DWORD error = GetLastError();
    DeleteFileA(draftName.c_str());
    if (error == ERROR_ACCESS_DENIED) return Placement::NameTaken;
    errno = error == ERROR_DISK_FULL ? ENOSPC : EIO;
    return Placement::Failed;
}

void removeReportDraft(const std::string& draftName) { DeleteFileA(draftName.c_str()); }

}  // namespace vantorel::platform
