#include "hostlink/platform/bus_guard.h"

#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

// The two accesses to the block, written out so that the handler knows
// them by their addresses: a fault on a watched block whose instruction
// lies between vantorel_guard_accesses_begin and _end resumes at
// vantorel_guard_access_faulted, which returns false to the caller. Both
// are leaf functions that touch neither the stack nor a callee-saved
// register, so nothing is jumped over, nothing is set up before an
// access, and the kernel's return from the handler restores the signal
// mask the access ran with. They use no register but the general ones and
// xmm0 to xmm3, which the calling convention leaves to the callee.
#if !defined(__x86_64__)
#error "the SIGBUS guard's accesses are written for x86-64"
#endif
extern "C" {
// Copies count bytes; true.
bool vantorel_guard_copy(void* to, const void* from, std::size_t count);
// found: the offset of the first NUL among count bytes, or count; true.
bool vantorel_guard_find_nul(const void* from, std::size_t count, std::size_t* found);
extern const char vantorel_guard_accesses_begin[];
extern const char vantorel_guard_accesses_end[];
extern const char vantorel_guard_access_faulted[];
}
asm(R"(
    .text
    .p2align 4
    .globl vantorel_guard_copy, vantorel_guard_find_nul
    .globl vantorel_guard_accesses_begin, vantorel_guard_accesses_end, vantorel_guard_access_faulted
    .hidden vantorel_guard_copy, vantorel_guard_find_nul
    .hidden vantorel_guard_accesses_begin, vantorel_guard_accesses_end, vantorel_guard_access_faulted
    .type vantorel_guard_copy, @function
    .type vantorel_guard_find_nul, @function
vantorel_guard_accesses_begin:
vantorel_guard_copy:                # rdi: to, rsi: from, rdx: count
    endbr64
    cmpq $32, %rdx
    jae 3f
    testq %rdx, %rdx
    je 2f
1:  movzbl (%rsi), %eax             # a field: a few bytes, one at a time
    movb %al, (%rdi)
    incq %rsi
    incq %rdi
    decq %rdx
    jne 1b
2:  movl $1, %eax
    ret
3:  cmpq $0x100000, %rdx            # values and texts up to 1 MiB: the string move
    jae 6f
    movq %rdx, %rcx
    rep movsb
    movl $1, %eax
    ret
6:  movl %edi, %ecx                 # larger: 64 bytes a turn through xmm0 to xmm3
    negl %ecx                       # (a string move that size runs several times
    andl $15, %ecx                  # slower on this machine's AMD processors);
    subq %rcx, %rdx                 # first up to 15 bytes, to align the destination
    rep movsb
7:  movdqu (%rsi), %xmm0
    movdqu 16(%rsi), %xmm1
    movdqu 32(%rsi), %xmm2
    movdqu 48(%rsi), %xmm3
    movdqa %xmm0, (%rdi)
    movdqa %xmm1, 16(%rdi)
    movdqa %xmm2, 32(%rdi)
    movdqa %xmm3, 48(%rdi)
    addq $64, %rsi
    addq $64, %rdi
    subq $64, %rdx
    cmpq $64, %rdx
    jae 7b
    movq %rdx, %rcx
    rep movsb
    movl $1, %eax
    ret
    .size vantorel_guard_copy, .-vantorel_guard_copy
vantorel_guard_find_nul:            # rdi: from, rsi: count, rdx: found
    endbr64
    xorl %eax, %eax
4:  cmpq %rsi, %rax
    je 5f
    cmpb $0, (%rdi,%rax)
    je 5f
    incq %rax
    jmp 4b
5:  movq %rax, (%rdx)
    movl $1, %eax
    ret
    .size vantorel_guard_find_nul, .-vantorel_guard_find_nul
vantorel_guard_accesses_end:
vantorel_guard_access_faulted:
    xorl %eax, %eax
    ret
)");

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

struct sigaction previousAction;
// Whether our handler is installed; changed under slotsMutex only.
bool handlerInstalled = false;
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

// A fault of one of the accesses above: the interrupted access resumes at
// its failure, on the thread it faulted on.
bool failTheAccess(void* context) {
    if (context == nullptr) return false;
    greg_t& pc = static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP];
    const auto at = static_cast<std::uintptr_t>(pc);
    if (at < reinterpret_cast<std::uintptr_t>(vantorel_guard_accesses_begin) ||
        at >= reinterpret_cast<std::uintptr_t>(vantorel_guard_accesses_end))
        return false;
    pc = static_cast<greg_t>(reinterpret_cast<std::uintptr_t>(vantorel_guard_access_faulted));
    return true;
}

void onBusError(int signal, siginfo_t* info, void* context) {
    if (info != nullptr && info->si_code > 0) {  // a fault, not a signal sent
        const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
        if (replaceSemaphorePage(at)) return;
        if (inWatchedBlock(at) && failTheAccess(context)) return;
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

void watchBlock(const void* base, std::size_t size) {
    const std::lock_guard<std::mutex> lock(slotsMutex);
    install();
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

bool copy(void* to, const void* from, std::size_t count) { return vantorel_guard_copy(to, from, count); }

bool findNul(const void* from, std::size_t count, std::size_t& found) {
    return vantorel_guard_find_nul(from, count, &found);
}

}  // namespace vantorel::platform::bus_guard
