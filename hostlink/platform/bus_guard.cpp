#include "hostlink/platform/bus_guard.h"

#include <pthread.h>
#include <semaphore.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace vantorel::platform::bus_guard {
namespace {

// Enough for the objects of a few attaches (tests attach again and again).
constexpr int kSlots = 8;
// What a replaced semaphore holds: a wait on it never blocks.
constexpr unsigned kTokensOfABrokenSemaphore = SEM_VALUE_MAX / 2;

// Read by the handler, so every field is a lock-free atomic.
struct BlockSlot {
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::size_t> size{0};
};
struct SemaphoreSlot {
    std::atomic<const void*> semaphore{nullptr};
    std::atomic<std::uintptr_t> page{0};
    std::atomic<bool> broken{false};
};
BlockSlot blocks[kSlots];
SemaphoreSlot semaphores[kSlots];
std::atomic<bool> anySemaphoreBroken{false};
std::uintptr_t pageSize = 4096;

// The guarded copy under way: where it returns to after a fault, and the
// thread that runs it. The gateway copies on one thread at a time.
sigjmp_buf returnPoint;
std::atomic<bool> guarding{false};
pthread_t guardingThread;

struct sigaction previousAction;
std::mutex slotsMutex;

bool inWatchedBlock(std::uintptr_t at) {
    for (const BlockSlot& slot : blocks) {
        const std::uintptr_t start = slot.start.load(std::memory_order_relaxed);
        if (start != 0 && at >= start && at - start < slot.size.load(std::memory_order_relaxed)) return true;
    }
    return false;
}

// A fault on a watched semaphore's page: a private page takes its place,
// with a semaphore there that the interrupted operation can finish on.
bool replaceSemaphorePage(std::uintptr_t at) {
    for (SemaphoreSlot& slot : semaphores) {
        const std::uintptr_t page = slot.page.load(std::memory_order_relaxed);
        if (page == 0 || at < page || at - page >= pageSize) continue;
        void* replaced = mmap(reinterpret_cast<void*>(page), pageSize, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (replaced == MAP_FAILED) return false;
        sem_init(static_cast<sem_t*>(const_cast<void*>(slot.semaphore.load(std::memory_order_relaxed))), 1,
                 kTokensOfABrokenSemaphore);
        slot.broken.store(true, std::memory_order_relaxed);
        anySemaphoreBroken.store(true, std::memory_order_relaxed);
        return true;
    }
    return false;
}

// Every signal that is not ours goes where it went before us.
void passOn(int signal, siginfo_t* info, void* context) {
    if (previousAction.sa_flags & SA_SIGINFO) {
        previousAction.sa_sigaction(signal, info, context);
        return;
    }
    const bool sent = info == nullptr || info->si_code <= 0;
    if (previousAction.sa_handler == SIG_IGN) {
        if (sent) return;  // a fault cannot be ignored: it gets the default
    } else if (previousAction.sa_handler != SIG_DFL) {
        previousAction.sa_handler(signal);
        return;
    }
    // The default action, as if this handler had never been there: a sent
    // signal is raised again, a fault recurs when the access runs again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    if (sent) raise(signal);
}

void onBusError(int signal, siginfo_t* info, void* context) {
    if (info != nullptr && info->si_code > 0) {  // a fault, not a signal sent
        const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
        if (replaceSemaphorePage(at)) return;
        if (guarding.load(std::memory_order_relaxed) && pthread_equal(guardingThread, pthread_self()) &&
            inWatchedBlock(at))
            siglongjmp(returnPoint, 1);
    }
    passOn(signal, info, context);
}

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        sigaction(SIGBUS, nullptr, &previousAction);
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        // No mask and no deferral: leaving through siglongjmp needs no mask
        // restored. On the alternate stack if the handler before us was.
        action.sa_flags = SA_SIGINFO | SA_NODEFER | (previousAction.sa_flags & SA_ONSTACK);
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &previousAction);
    });
}

void guardOn() {
    guardingThread = pthread_self();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    guarding.store(true, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void guardOff() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    guarding.store(false, std::memory_order_relaxed);
}

// Only the copy runs between sigsetjmp and the jump back: no frame with
// anything to destroy is jumped over.
__attribute__((noinline)) bool guardedCopy(void* to, const void* from, std::size_t count) {
    if (sigsetjmp(returnPoint, 0) != 0) {
        guardOff();
        return false;
    }
    guardOn();
    std::memcpy(to, from, count);
    guardOff();
    return true;
}

__attribute__((noinline)) bool guardedCopyText(char* to, const void* from, std::size_t count, std::size_t& copied) {
    if (sigsetjmp(returnPoint, 0) != 0) {
        guardOff();
        return false;
    }
    guardOn();
    const void* end = memccpy(to, from, 0, count);
    guardOff();
    copied = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - to) : 0;
    return true;
}

class GuardedAccess final : public BlockAccess {
public:
    bool copy(void* to, const void* from, std::size_t count) override {
        return count == 0 || guardedCopy(to, from, count);
    }
    bool copyText(char* to, const void* from, std::size_t count, std::size_t& copied) override {
        copied = 0;
        return count == 0 || guardedCopyText(to, from, count, copied);
    }
};

}  // namespace

void watchBlock(const void* base, std::size_t size) {
    install();
    const std::lock_guard<std::mutex> lock(slotsMutex);
    for (BlockSlot& slot : blocks) {
        if (slot.start.load() != 0) continue;
        slot.size.store(size);
        slot.start.store(reinterpret_cast<std::uintptr_t>(base));
        return;
    }
}

void forgetBlock(const void* base) {
    const std::lock_guard<std::mutex> lock(slotsMutex);
    for (BlockSlot& slot : blocks)
        if (slot.start.load() == reinterpret_cast<std::uintptr_t>(base)) slot.start.store(0);
}

void watchSemaphore(const void* semaphore) {
    install();
    const std::lock_guard<std::mutex> lock(slotsMutex);
    for (SemaphoreSlot& slot : semaphores) {
        if (slot.page.load() != 0) continue;
        slot.semaphore.store(semaphore);
        slot.broken.store(false);
        slot.page.store(reinterpret_cast<std::uintptr_t>(semaphore) & ~(pageSize - 1));
        return;
    }
}

void forgetSemaphore(const void* semaphore) {
    const std::lock_guard<std::mutex> lock(slotsMutex);
    for (SemaphoreSlot& slot : semaphores)
        if (slot.page.load() != 0 && slot.semaphore.load() == semaphore) slot.page.store(0);
}

bool broken(const void* semaphore) {
    if (!anySemaphoreBroken.load(std::memory_order_relaxed)) return false;
    for (const SemaphoreSlot& slot : semaphores)
        if (slot.page.load() != 0 && slot.semaphore.load() == semaphore) return slot.broken.load();
    return false;
}

bool anyBroken() {
    if (!anySemaphoreBroken.load(std::memory_order_relaxed)) return false;
    for (const SemaphoreSlot& slot : semaphores)
        if (slot.page.load() != 0 && slot.broken.load()) return true;
    return false;
}

BlockAccess& access() {
    static GuardedAccess guarded;
    return guarded;
}

}  // namespace vantorel::platform::bus_guard
