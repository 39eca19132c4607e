// The allocation counter of the benchmark, preloaded into scilab-cli
// (LD_PRELOAD) and read from a script through benchAllocations().
//
// It counts every malloc, calloc, realloc and aligned allocation of the
// process (operator new comes through malloc), and gives each to the code
// that asked for it: the first caller on the stack that is not the C or C++
// runtime. Columns: all allocations, those asked for by the gateway
// (libvantorel.so), those asked for by the benchmark's floor library.
#pragma once

#include <cstdint>

inline constexpr int kAllocationCountColumns = 3;

// Copies up to capacity columns into counts; returns how many it copied.
extern "C" int vantorelBenchAllocationCounts(std::uint64_t* counts, int capacity);
