// The operating system behind one narrow interface: the host's shared block,
// its two events and the time-out question. The host link talks only to this;
// tests swap in a fake to reach every error path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "protocol/block_io.h"
#include "protocol/host_process.h"
#include "protocol/wire.h"

namespace vantorel::platform {

// An opened mapping or event; zero means "not opened".
struct Handle {
    std::intptr_t value = 0;
    explicit operator bool() const { return value != 0; }
};

// A mapped view and the number of bytes it may touch.
struct View {
    std::byte* base = nullptr;
    std::size_t size = 0;
};

enum class WaitResult { Signalled, TimedOut, Failed };

// Whether the host process named by the ID file still runs; Unknown where
// the platform cannot tell, and then the host is never taken for ended.
enum class HostState { Running, Ended, Unknown };

enum class TimeoutAnswer { Retry, Cancel };

class Platform {
public:
    virtual ~Platform() = default;

    virtual Handle openMapping(const std::string& name) = 0;
    // The whole object, read and write; a null base on failure.
    virtual View mapView(Handle mapping) = 0;
    virtual void unmapView(View view) = 0;
    virtual void closeMapping(Handle mapping) = 0;
    // Whether the object behind mapping still holds every byte of view. A
    // POSIX host can shrink its object while it is mapped, and touching a
    // page past the object's new end raises SIGBUS.
    virtual bool viewStillBacked(Handle mapping, View view) = 0;
    // How the link touches the view's bytes: POSIX guards every access, so
    // that one the host has taken away fails (then viewStillBacked tells
    // why) instead of raising SIGBUS; a Win32 view cannot shrink.
    virtual BlockAccess& blockAccess() { return plainBlockAccess(); }

    virtual Handle openEvent(const std::string& name) = 0;
    virtual void closeEvent(Handle event) = 0;
    virtual bool setEvent(Handle event) = 0;
    // Waits up to timeoutMs (0: only looks); a signal taken here is consumed.
    virtual WaitResult wait(Handle event, std::uint32_t timeoutMs) = 0;
    // Whether the memory of an opened event has been taken away since (a
    // POSIX host that truncates a semaphore's file); its waits then fail
    // and its signals go nowhere.
    virtual bool eventsBroken() { return false; }

    // The modal time-out question; anything but an explicit Retry is Cancel.
    virtual TimeoutAnswer askRetryOrCancel(const char* text, const char* caption) = 0;

    // A process running now under process.pid is the host only when it
    // started at process.startTime; otherwise the host has ended.
    virtual HostState hostState(const HostProcess& process) = 0;

    // Deletes the report file; a failure is not looked at.
    virtual void deleteReportFile() = 0;
};

// The build's own implementation (POSIX or Win32).
Platform& systemPlatform();

// Opens the ID file for reading, or null. POSIX opens only a regular file,
// and without blocking: a FIFO under the name would otherwise hold the
// library's load for ever. Win32 opens whatever is there, as it always has.
std::FILE* openIdFile(const char* path);

// The report file is never opened under its own name. It is written as a
// new file of the gateway's own in the current directory (a draft), which
// then takes the place of kReportFileName: nothing that stands under that
// name (a hard link, a read-only file, a link, a FIFO) is written through.
struct ReportDraft {
    std::FILE* file = nullptr;  // open for binary writing; null: none could be made
    std::string name;
};
ReportDraft createReportDraft();

enum class Placement {
    Placed,
    NameTaken,  // the name stands for something that is not replaced: anything but a writable file
    Failed,     // the rename failed; errno says why
};
// Puts the closed draft in place as kReportFileName; unless it is placed,
// the draft is removed.
Placement placeReportDraft(const std::string& draftName);
void removeReportDraft(const std::string& draftName);

}  // namespace vantorel::platform
