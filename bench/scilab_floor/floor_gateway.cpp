// Scilab's floor for the benchmark: gateway functions of a library of the
// benchmark's own, not registered in the product, that ask no host anything.
//   n = benchFloor()            one int32, with the same API calls as the
//                               gateway's count queries make
//   n = benchFloorAllocating()  the same and one heap allocation, to show
//                               the allocation counter sees a gateway's own
//   c = benchAllocations()      the allocation counter's figures (see
//                               allocation_counter.h), [] when it is not
//                               preloaded
#include <dlfcn.h>

#include <cstdint>
#include <cwchar>
#include <string>

#include "bench/allocation_counter.h"
#include "gateway/scilab_api.h"

namespace {

int returnInt32(void* ctx, int value) {
    int* data = nullptr;
    SciErr error = allocMatrixOfInteger32(ctx, *getNbInputArgument(ctx) + 1, 1, 1, &data);
    if (error.iErr) {
        printError(&error, 0);
        return 0;
    }
    *data = value;
    *assignOutputVariable(ctx, 1) = *getNbInputArgument(ctx) + 1;
    return 0;
}

bool checkNoArgumentOneResult(void* ctx) {
    if (checkInputArgument(ctx, 0, 0) == 0) return false;
    // Scilab 6.1 passes 0 for a call that stands as a statement.
    return *getNbOutputArgument(ctx) == 0 || checkOutputArgument(ctx, 1, 1) != 0;
}

int benchFloor(char*, void* ctx) {
    if (!checkNoArgumentOneResult(ctx)) return 0;
    return returnInt32(ctx, 2);
}

int benchFloorAllocating(char*, void* ctx) {
    if (!checkNoArgumentOneResult(ctx)) return 0;
    // Longer than any short-string buffer: one allocation, made in libstdc++.
    std::string text(64, '.');
    __asm__ __volatile__("" : : "r"(text.data()) : "memory");
    return returnInt32(ctx, static_cast<int>(text.size()));
}

int benchAllocations(char*, void* ctx) {
    if (checkInputArgument(ctx, 0, 0) == 0) return 0;
    using Read = decltype(&vantorelBenchAllocationCounts);
    const auto read = reinterpret_cast<Read>(dlsym(RTLD_DEFAULT, "vantorelBenchAllocationCounts"));
    std::uint64_t counts[kAllocationCountColumns] = {};
    const int columns = read != nullptr ? read(counts, kAllocationCountColumns) : 0;
    double values[kAllocationCountColumns];
    for (int i = 0; i < columns; ++i) values[i] = static_cast<double>(counts[i]);
    const int position = *getNbInputArgument(ctx) + 1;
    SciErr error = createMatrixOfDouble(ctx, position, columns == 0 ? 0 : 1, columns, values);
    if (error.iErr) {
        printError(&error, 0);
        return 0;
    }
    *assignOutputVariable(ctx, 1) = position;
    return 0;
}

struct Entry {
    const wchar_t* name;
    OLDGW_FUNC handler;
};
const Entry kEntries[] = {
    {L"benchFloor", benchFloor},
    {L"benchFloorAllocating", benchFloorAllocating},
    {L"benchAllocations", benchAllocations},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int BenchFloorFunctions(wchar_t* name) {
    for (const Entry& entry : kEntries)
        if (std::wcscmp(name, entry.name) == 0) addCStackFunction(entry.name, entry.handler, L"BenchFloorFunctions");
    return 1;
}
