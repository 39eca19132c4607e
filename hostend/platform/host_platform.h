// What the host needs of the operating system: it creates the named shared
// block and the two named events that the gateway opens, and serves them.
// POSIX and Win32 implementations, chosen at build time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "protocol/host_process.h"
#include "protocol/wire.h"

namespace vantorel::hostend {

enum class HostWait { Signalled, TimedOut, Failed };

// The host's objects for one ID: block "ID", events "ID_in" and "ID_out".
class HostObjects {
public:
    virtual ~HostObjects() = default;  // closes and removes the objects
    virtual std::byte* block() = 0;
    virtual std::size_t blockSize() const = 0;
    // Waits for the gateway's request event.
    virtual HostWait waitRequest(std::uint32_t timeoutMs) = 0;
    // Sets the reply event once.
    virtual bool signalReply() = 0;
};

// Creates a fresh set of objects under name, or says why not (the name is
// taken, or creation failed). POSIX: shm "/name", semaphores
// "/name_in" and "/name_out", mode 0600, value 0, O_CREAT | O_EXCL.
// Win32: CreateFileMappingA(name) and two auto-reset, unsignalled events.
Result<std::unique_ptr<HostObjects>> createHostObjects(const std::string& name, std::size_t blockSize);

// This process as the ID file's second line names it, so that a gateway
// (POSIX) can tell when it has ended and another host that this directory is
// served. POSIX: its start time from /proc; Win32: its creation time.
std::optional<HostProcess> thisHostProcess();

// Whether the process an ID file's second line names still runs (with the
// start time it names, so that a reused id does not count).
bool hostProcessLives(const HostProcess& process);

// Whether that process has ended for certain (gone, a zombie, or its id
// given to a process started since): what may be removed as the leftovers
// of a host. /proc that cannot be read says neither. Win32: never.
bool hostProcessEnded(const HostProcess& process);

// The IDs whose objects stand on this machine, each once. POSIX: the names
// under /dev/shm of a block, or of an event without its suffix; a host
// killed before its clean-up leaves them there until the machine restarts.
// Win32: none (its objects go with their last handle).
std::vector<std::string> standingObjectIds();

// Removes whichever of the block and the two events of name stand.
void removeHostObjects(const std::string& name);

// Whether a process of that id runs now, whatever its start time (and
// when that cannot be told): the process emulate --stop-with waits for.
bool processRuns(std::int32_t pid);

// The processes that have the block named name mapped: the gateways
// attached to it (POSIX: this user's processes whose /proc/PID/maps holds
// /dev/shm/name). nullopt where that cannot be told (Win32).
std::optional<std::vector<HostProcess>> processesAttached(const std::string& name);

// Writes the ID file afresh. POSIX: whatever stood under its name is
// removed first, and the new file is readable and writable by this user
// only (0600, whatever the umask). Win32: the file is overwritten.
Status writeIdFile(const std::filesystem::path& path, const std::string& content);

}  // namespace vantorel::hostend
