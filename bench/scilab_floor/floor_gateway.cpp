// Scilab's floor for the benchmark: gateway functions of a library of the
// benchmark's own, not registered in the product, that ask no host anything
// (but one).
//   n = benchFloor()            one int32, with the same API calls as the
//                               gateway's count queries make
//   n = benchRawCall()          the same around the least a call through the
//                               block can be: the host's count, asked with
//                               nothing of the gateway's around it
//   n = benchFloorAllocating()  the same and one heap allocation, to show
//                               the allocation counter sees a gateway's own
//   c = benchAllocations()      the allocation counter's figures (see
//                               allocation_counter.h), [] when it is not
//                               preloaded
#include <dlfcn.h>
#include <fcntl.h>
#include <immintrin.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

#include "bench/allocation_counter.h"
#include "gateway/scilab_api.h"
#include "hostlink/id_file.h"
#include "protocol/block.h"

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

// The least a call through the block can cost from Scilab: the protocol's
// sequence and nothing else (a look for a stray reply, the request code
// written, a post, a spin until the reply, the status and one int32 read),
// with the floor's API calls around it. No time-out, no checks, no guard:
// what any gateway's count query costs at the least, on the same CPUs.
// The host's objects are opened at the first call, from the ID file of
// the current directory.
struct RawLink {
    sem_t* request = SEM_FAILED;
    sem_t* reply = SEM_FAILED;
    std::byte* block = nullptr;
    bool open() {
        std::FILE* file = std::fopen(vantorel::kIdFileName, "r");
        if (file == nullptr) return false;
        const vantorel::IdFileContent content = vantorel::readIdFile(file);
        std::fclose(file);
        if (content.id.empty() || content.tooLong) return false;
        const std::string name = "/" + content.id;
        request = sem_open((name + vantorel::kRequestEventSuffix).c_str(), 0);
        reply = sem_open((name + vantorel::kReplyEventSuffix).c_str(), 0);
        const int fd = shm_open(name.c_str(), O_RDWR, 0);
        if (request == SEM_FAILED || reply == SEM_FAILED || fd < 0) return false;
        void* base = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (base == MAP_FAILED) return false;
        block = static_cast<std::byte*>(base);
        return true;
    }
};

int benchRawCall(char*, void* ctx) {
    static RawLink link;
    static const bool opened = link.open();
    if (!opened || !checkNoArgumentOneResult(ctx)) return 0;
    sem_trywait(link.reply);
    vantorel::storeInt32(link.block, static_cast<std::int32_t>(vantorel::RequestCode::GetNumberOfFeeds));
    sem_post(link.request);
    while (sem_trywait(link.reply) != 0) _mm_pause();
    const std::int32_t status = vantorel::loadInt32(link.block);
    const std::int32_t value = vantorel::loadInt32(link.block + vantorel::kPayloadOffset);
    return returnInt32(ctx, status == vantorel::kReplyOk ? value : -1);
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
    {L"benchRawCall", benchRawCall},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int BenchFloorFunctions(wchar_t* name) {
    for (const Entry& entry : kEntries)
        if (std::wcscmp(name, entry.name) == 0) addCStackFunction(entry.name, entry.handler, L"BenchFloorFunctions");
    return 1;
}
