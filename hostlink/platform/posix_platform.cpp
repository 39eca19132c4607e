// POSIX platform: the host's block is the shared memory object "/" + ID, its
// events the named semaphores "/" + ID + "_in" and "/" + ID + "_out", its
// process the one /proc names by the ID file's second line.
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "hostlink/platform/bus_guard.h"
#include "hostlink/platform/guarded_access.h"
#include "hostlink/platform/platform.h"
#include "hostlink/platform/terminal_prompt.h"
#include "waits/process_stat.h"
#include "waits/semaphore_wait.h"

namespace vantorel::platform {
namespace {

std::string objectName(const std::string& name) { return "/" + name; }

// Objects of another user are not the host's, whatever their mode says:
// anyone may create a name in /dev/shm before the host does.
bool ours(const struct stat& st) { return st.st_uid == geteuid(); }

// glibc keeps a named semaphore in the file sem.NAME under /dev/shm and maps
// it without looking at its size: an empty file there makes the first
// sem_post or sem_wait raise SIGBUS. Only a file of ours that can hold a
// semaphore is handed to sem_open. (/dev/shm is sticky: nobody else can put
// another file in its place before it is opened.)
bool semaphoreFileHoldsASemaphore(const std::string& name) {
    struct stat st {};
    const std::string path = "/dev/shm/sem." + name;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ours(st) &&
           static_cast<std::uintmax_t>(st.st_size) >= sizeof(sem_t);
}

sem_t* asSemaphore(Handle h) { return reinterpret_cast<sem_t*>(h.value); }

// File descriptors are stored one up, so that descriptor 0 is not "null".
int asFd(Handle h) { return static_cast<int>(h.value - 1); }

// Every access to the block is one the guard knows.
class GuardedAccess final : public BlockAccess {
public:
    bool copy(void* to, const void* from, std::size_t count) override { return guarded::copy(to, from, count); }
    bool findNul(const void* from, std::size_t count, std::size_t& found) override {
        return guarded::findNul(from, count, found);
    }
};

// The guard's flag that any semaphore has been replaced, taken once (the
// guard is loaded before us).
const std::atomic<bool>& anySemaphoreBroken = bus_guard::anyBrokenFlag();

// Whether the guard has replaced the page of this semaphore: mostly one
// load of the guard's flag.
inline bool semaphoreBroken(sem_t* semaphore) {
    return anySemaphoreBroken.load(std::memory_order_relaxed) && bus_guard::broken(semaphore);
}

class PosixPlatform final : public Platform {
public:
    Handle openMapping(const std::string& name) override {
        const int fd = shm_open(objectName(name).c_str(), O_RDWR, 0);
        if (fd < 0) return {};
        struct stat st {};
        if (fstat(fd, &st) != 0 || !ours(st)) {
            close(fd);
            return {};
        }
        return Handle{fd + 1};
    }

    View mapView(Handle mapping) override {
        struct stat st {};
        if (fstat(asFd(mapping), &st) != 0 || st.st_size <= 0) return {};
        const auto size = static_cast<std::size_t>(st.st_size);
        void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, asFd(mapping), 0);
        if (base == MAP_FAILED) return {};
        bus_guard::watchBlock(base, size, guarded::accesses());
        return {static_cast<std::byte*>(base), size};
    }

    void unmapView(View view) override {
        bus_guard::forgetBlock(view.base);
        munmap(view.base, view.size);
    }
    void closeMapping(Handle mapping) override { close(asFd(mapping)); }

    bool viewStillBacked(Handle mapping, View view) override {
        struct stat st {};
        return fstat(asFd(mapping), &st) == 0 && st.st_size >= 0 &&
               static_cast<std::uintmax_t>(st.st_size) >= view.size;
    }

    BlockAccess& blockAccess() override {
        static GuardedAccess guarded;
        return guarded;
    }

    Handle openEvent(const std::string& name) override {
        if (!semaphoreFileHoldsASemaphore(name)) return {};
        sem_t* sem = sem_open(objectName(name).c_str(), 0);
        if (sem == SEM_FAILED) return {};
        bus_guard::watchSemaphore(sem);
        return Handle{reinterpret_cast<std::intptr_t>(sem)};
    }

    void closeEvent(Handle event) override {
        bus_guard::forgetSemaphore(asSemaphore(event));
        sem_close(asSemaphore(event));
    }

    // A semaphore whose file the host truncated has been replaced by one
    // that goes nowhere: what was done on it fails.
    bool setEvent(Handle event) override {
        return sem_post(asSemaphore(event)) == 0 && !semaphoreBroken(asSemaphore(event));
    }

    bool eventsBroken() override { return bus_guard::anyBroken(); }

    WaitResult wait(Handle event, std::uint32_t timeoutMs) override {
        const SemaphoreWait result = waitSemaphore(asSemaphore(event), timeoutMs);
        if (semaphoreBroken(asSemaphore(event))) return WaitResult::Failed;
        switch (result) {
            case SemaphoreWait::Signalled: return WaitResult::Signalled;
            case SemaphoreWait::TimedOut: return WaitResult::TimedOut;
            case SemaphoreWait::Failed: break;
        }
        return WaitResult::Failed;
    }

    TimeoutAnswer askRetryOrCancel(const char* text, const char* caption) override {
        return askOnTerminal("/dev/tty", text, caption);
    }

    HostState hostState(const HostProcess& process) override {
        const ProcessStat stat = readProcessStat("/proc/" + std::to_string(process.pid) + "/stat");
        switch (stat.state) {
        case ProcessStat::State::Running:
            // Another process that got the id since.
            return stat.startTime == process.startTime ? HostState::Running : HostState::Ended;
        case ProcessStat::State::Ended:
            return HostState::Ended;
        case ProcessStat::State::Unknown:
            break;
        }
        return HostState::Unknown;
    }

    // POSIX names are case-sensitive: the file deleted is the one written.
    void deleteReportFile() override { unlink(kReportFileName); }
};

}  // namespace

Platform& systemPlatform() {
    static PosixPlatform platform;
    return platform;
}

std::FILE* openIdFile(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    std::FILE* file = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "r") : nullptr;
    if (file == nullptr) close(fd);
    return file;
}

ReportDraft createReportDraft() {
    ReportDraft draft;
    // mkostemp creates it exclusively (O_EXCL), mode 0600: the host runs as the same user.
    std::string name = std::string(kReportFileName) + ".XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return draft;
    draft.file = fdopen(fd, "wb");
    if (draft.file == nullptr) {
        close(fd);
        unlink(name.c_str());
        return draft;
    }
    draft.name = std::move(name);
    return draft;
}

Placement placeReportDraft(const std::string& draftName) {
    // A file the user made read-only, a link, a FIFO or a directory under
    // the name is left as it stands; a hard link keeps its other names.
    struct stat st {};
    if (lstat(kReportFileName, &st) == 0 && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0)) {
        unlink(draftName.c_str());
        return Placement::NameTaken;
    }
    if (rename(draftName.c_str(), kReportFileName) == 0) return Placement::Placed;
    const int error = errno;
    unlink(draftName.c_str());
    errno = error;
    return Placement::Failed;
}

void removeReportDraft(const std::string& draftName) { unlink(draftName.c_str()); }

}  // namespace vantorel::platform
