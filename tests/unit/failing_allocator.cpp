#include "failing_allocator.h"

#include <cstdlib>
#include <new>

#include "scilab_double.h"

namespace {
long countdown = 0;  // counted allocations left before the failure; 0: disarmed
long tally = 0;
bool failed = false;

void* plainAllocate(std::size_t size) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

bool counted() { return !vantorel::testing::NotCounted::active() && !scilabDoubleInsideApi(); }

void* allocate(std::size_t size) {
    if (!counted()) return plainAllocate(size);
    ++tally;
    if (countdown > 0 && --countdown == 0) {
        failed = true;
        throw std::bad_alloc();
    }
    return plainAllocate(size);
}
}  // namespace

namespace vantorel::testing {
void failAllocation(long nth) {
    countdown = nth;
    tally = 0;
    failed = false;
}
bool allocationFailed() { return failed; }
long countedAllocations() { return tally; }
}  // namespace vantorel::testing

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
