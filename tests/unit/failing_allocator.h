// A global operator new that fails on demand, so that tests reach the paths
// where memory runs out. Disarmed, it is plain malloc.
//
// Only the gateway's own allocations count: those made inside the Scilab
// API double are Scilab's (which reports running out as an API error, a
// case the API sweep covers), and those of the test's stand-ins marked with
// NotCounted (the fake platform: the operating system allocates nothing of
// the gateway's during a call) are not the gateway's either.
#pragma once

namespace vantorel::testing {

// The nth counted allocation from now (1 = the next one) throws
// std::bad_alloc; 0 disarms. Either way the tally below starts again.
void failAllocation(long nth);
// Whether the armed failure has been thrown.
bool allocationFailed();
// Counted allocations since the last failAllocation, the failed one included.
long countedAllocations();

// Allocations made while one lives are not counted. Header-only, so that a
// stand-in can mark itself in programs without this allocator.
class NotCounted {
public:
    NotCounted() { ++depth(); }
    ~NotCounted() { --depth(); }
    NotCounted(const NotCounted&) = delete;
    NotCounted& operator=(const NotCounted&) = delete;
    static bool active() { return depth() > 0; }

private:
    static int& depth() {
        static int value = 0;
        return value;
    }
};

}  // namespace vantorel::testing
