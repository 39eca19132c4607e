#include "hostlink/platform/bus_guard.h"

#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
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
    // The accesses of the gateway that watches it.
    std::atomic<std::uintptr_t> accessesBegin{0}, accessesEnd{0}, accessFailed{0};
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

struct sigaction previousAction;
// Whether our handler is installed; changed under slotsMutex only.
bool handlerInstalled = false;
std::mutex slotsMutex;

// The slot of the watched block that holds at, or null.
const BlockSlot* watchedBlock(std::uintptr_t at) {
    for (const BlockSlot& slot : blocks) {
        const std::uintptr_t start = slot.start.load(std::memory_order_relaxed);
        if (start != 0 && at >= start && at - start < slot.size.load(std::memory_order_relaxed)) return &slot;
    }
    return nullptr;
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

// A fault of one of the block's accesses: the interrupted access resumes
// at its failure exit, on the thread it faulted on.
bool failTheAccess(const BlockSlot& slot, void* context) {
    if (context == nullptr) return false;
    greg_t& pc = static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP];
    const auto at = static_cast<std::uintptr_t>(pc);
    if (at < slot.accessesBegin.load(std::memory_order_relaxed) || at >= slot.accessesEnd.load(std::memory_order_relaxed))
        return false;
    pc = static_cast<greg_t>(slot.accessFailed.load(std::memory_order_relaxed));
    return true;
}

void onBusError(int signal, siginfo_t* info, void* context) {
    if (info != nullptr && info->si_code > 0) {  // a fault, not a signal sent
        const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
        if (replaceSemaphorePage(at)) return;
        if (const BlockSlot* slot = watchedBlock(at); slot != nullptr && failTheAccess(*slot, context)) return;
    }
    passOn(signal, info, context);
}

// Under slotsMutex.
void install() {
    if (handlerInstalled) return;
    pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    // No mask and no deferral: the handler runs with the faulting code's
    // mask. On the alternate stack if the handler before us was.
    sigaction(SIGBUS, nullptr, &previousAction);
    action.sa_flags = SA_SIGINFO | SA_NODEFER | (previousAction.sa_flags & SA_ONSTACK);
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousAction);
    handlerInstalled = true;
}

bool watchingAnything() {
    for (const BlockSlot& slot : blocks)
        if (slot.start.load() != 0) return true;
    for (const SemaphoreSlot& slot : semaphores)
        if (slot.page.load() != 0) return true;
    return false;
}

// Under slotsMutex, once nothing is watched: the handler before ours is
// put back if ours is still on top. One installed since that may call ours
// keeps ours, which then passes everything on.
void uninstallIfOnTop() {
    if (!handlerInstalled || watchingAnything()) return;
    struct sigaction current {};
    sigaction(SIGBUS, nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) == 0 || current.sa_sigaction != onBusError) return;
    sigaction(SIGBUS, &previousAction, nullptr);
    handlerInstalled = false;
}

}  // namespace

void watchBlock(const void* base, std::size_t size, const Accesses& accesses) {
    const std::lock_guard<std::mutex> lock(slotsMutex);
    install();
    for (BlockSlot& slot : blocks) {
        if (slot.start.load() != 0) continue;
        slot.accessesBegin.store(accesses.begin);
        slot.accessesEnd.store(accesses.end);
        slot.accessFailed.store(accesses.failed);
        slot.size.store(size);
        slot.start.store(reinterpret_cast<std::uintptr_t>(base));
        return;
    }
}

void forgetBlock(const void* base) {
    const std::lock_guard<std::mutex> lock(slotsMutex);
    for (BlockSlot& slot : blocks)
        if (slot.start.load() == reinterpret_cast<std::uintptr_t>(base)) slot.start.store(0);
    uninstallIfOnTop();
}

void watchSemaphore(const void* semaphore) {
    const std::lock_guard<std::mutex> lock(slotsMutex);
    install();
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
    uninstallIfOnTop();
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

bool installed() {
    const std::lock_guard<std::mutex> lock(slotsMutex);
    return handlerInstalled;
}

const std::atomic<bool>& anyBrokenFlag() { return anySemaphoreBroken; }

}  // namespace vantorel::platform::bus_guard
