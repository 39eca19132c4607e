// POSIX platform: the host's block is the shared memory object "/" + ID, its
// events the named semaphores "/" + ID + "_in" and "/" + ID + "_out".
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "hostlink/platform/platform.h"
#include "protocol/semaphore_wait.h"
#include "hostlink/platform/terminal_prompt.h"

namespace vantorel::platform {
namespace {

std::string objectName(const std::string& name) { return "/" + name; }

sem_t* asSemaphore(Handle h) { return reinterpret_cast<sem_t*>(h.value); }

// File descriptors are stored one up, so that descriptor 0 is not "null".
int asFd(Handle h) { return static_cast<int>(h.value - 1); }

class PosixPlatform final : public Platform {
public:
    Handle openMapping(const std::string& name) override {
        const int fd = shm_open(objectName(name).c_str(), O_RDWR, 0);
        return fd < 0 ? Handle{} : Handle{fd + 1};
    }

    View mapView(Handle mapping) override {
        struct stat st {};
        if (fstat(asFd(mapping), &st) != 0 || st.st_size <= 0) return {};
        const auto size = static_cast<std::size_t>(st.st_size);
        void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, asFd(mapping), 0);
        if (base == MAP_FAILED) return {};
        return {static_cast<std::byte*>(base), size};
    }

    void unmapView(View view) override { munmap(view.base, view.size); }
    void closeMapping(Handle mapping) override { close(asFd(mapping)); }

    Handle openEvent(const std::string& name) override {
        sem_t* sem = sem_open(objectName(name).c_str(), 0);
        return sem == SEM_FAILED ? Handle{} : Handle{reinterpret_cast<std::intptr_t>(sem)};
    }

    void closeEvent(Handle event) override { sem_close(asSemaphore(event)); }
    bool setEvent(Handle event) override { return sem_post(asSemaphore(event)) == 0; }

    WaitResult wait(Handle event, std::uint32_t timeoutMs) override {
        switch (waitSemaphore(asSemaphore(event), timeoutMs)) {
            case SemaphoreWait::Signalled: return WaitResult::Signalled;
            case SemaphoreWait::TimedOut: return WaitResult::TimedOut;
            case SemaphoreWait::Failed: break;
        }
        return WaitResult::Failed;
    }

    TimeoutAnswer askRetryOrCancel(const char* text, const char* caption) override {
        return askOnTerminal("/dev/tty", text, caption);
    }

    // POSIX names are case-sensitive: the file deleted is the one written.
    void deleteReportFile() override { unlink(kReportFileName); }
};

}  // namespace

Platform& systemPlatform() {
    static PosixPlatform platform;
    return platform;
}

}  // namespace vantorel::platform
