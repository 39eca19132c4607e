// The spin budget of waits/spin_wait.h, alone in its object: the waits
// library holds it at VANTOREL_SPIN_WAIT_US, and a program that links a
// build of this file at another budget (vantorel_waits_nospin) has that one
// instead, since a library's object is linked only for what is still
// missing.
#include "waits/spin_wait.h"

#ifndef VANTOREL_SPIN_WAIT_US
#define VANTOREL_SPIN_WAIT_US 50
#endif

namespace vantorel::platform {

// Above the microsecond or two our host takes to answer, and above the ten
// to twenty a host that blocks in its own wait needs to be woken and answer
// (bench/README.md has the figures), so that only a slow answer is waited
// for in the kernel, and costs at most this much processor time more.
extern const std::chrono::microseconds kSpinBudget{VANTOREL_SPIN_WAIT_US};

}  // namespace vantorel::platform
