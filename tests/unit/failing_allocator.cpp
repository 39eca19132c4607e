#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {
long countdown = 0;  // allocations left before the failure; 0: disarmed
bool failed = false;

void* allocate(std::size_t size) {
    if (countdown > 0 && --countdown == 0) {
        failed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace vantorel::testing {
void failAllocation(long nth) {
    countdown = nth;
    failed = false;
}
bool allocationFailed() { return failed; }
}  // namespace vantorel::testing

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
