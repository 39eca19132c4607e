#include "hostlink/platform/guarded_access.h"

#include <cstdint>

// A fault on a watched block whose instruction lies between
// vantorel_guard_accesses_begin and _end resumes at
// vantorel_guard_access_faulted, which returns false to the caller. Both
// routines are leaf functions that touch neither the stack nor a callee-saved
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
    cmpq $4, %rdx                   # an int32 and a float64, the usual fields: one move
    je 8f
    cmpq $8, %rdx
    je 9f
    cmpq $32, %rdx
    jae 3f
    testq %rdx, %rdx
    je 2f
1:  movzbl (%rsi), %eax             # another short field: a few bytes, one at a time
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
8:  movl (%rsi), %eax
    movl %eax, (%rdi)
    movl $1, %eax
    ret
9:  movq (%rsi), %rax
    movq %rax, (%rdi)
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

namespace vantorel::platform::guarded {

bool copy(void* to, const void* from, std::size_t count) { return vantorel_guard_copy(to, from, count); }

bool findNul(const void* from, std::size_t count, std::size_t& found) {
    return vantorel_guard_find_nul(from, count, &found);
}

bus_guard::Accesses accesses() {
    return {reinterpret_cast<std::uintptr_t>(vantorel_guard_accesses_begin),
            reinterpret_cast<std::uintptr_t>(vantorel_guard_accesses_end),
            reinterpret_cast<std::uintptr_t>(vantorel_guard_access_faulted)};
}

}  // namespace vantorel::platform::guarded
