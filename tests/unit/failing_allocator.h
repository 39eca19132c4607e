// A global operator new that fails on demand, so that tests reach the paths
// where memory runs out. Disarmed, it is plain malloc.
#pragma once

namespace vantorel::testing {

// The nth allocation from now (1 = the next one) throws std::bad_alloc;
// 0 disarms.
void failAllocation(long nth);
// Whether the armed failure has been thrown.
bool allocationFailed();

}  // namespace vantorel::testing
