// The preloaded allocation counter (see allocation_counter.h). It replaces
// the allocation functions of the C library and hands each call on to the C
// library's own; counting never allocates, and an allocation made while the
// counter looks at the stack is passed on uncounted.
#include "bench/allocation_counter.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <atomic>
#include <cstddef>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {

// The objects whose calls are passed through to find who asked: this
// counter, the C library and loader, the C++ runtime.
constexpr const char* kRuntime[] = {"allocation_counter", "libc.so", "ld-linux", "libstdc++.so", "libgcc_s.so"};
// The columns after the first, by the file name of the asking object.
constexpr const char* kWatched[] = {"libvantorel.so", "libvantorel_bench_floor.so"};
static_assert(1 + sizeof kWatched / sizeof kWatched[0] == kAllocationCountColumns);

constexpr int kFramesLooked = 16;

std::atomic<std::uint64_t> counts[kAllocationCountColumns];
__attribute__((tls_model("initial-exec"))) thread_local bool looking = false;

const char* fileName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The object holding code address, by its file name; the main program has none.
const char* objectOf(void* address) {
    dl_find_object found{};
    if (_dl_find_object(address, &found) != 0 || found.dlfo_link_map == nullptr) return "";
    const char* name = found.dlfo_link_map->l_name;
    return name != nullptr ? fileName(name) : "";
}

bool isRuntime(const char* name) {
    for (const char* runtime : kRuntime)
        if (std::strstr(name, runtime) != nullptr) return true;
    return false;
}

void count() {
    if (looking) return;
    looking = true;
    counts[0].fetch_add(1, std::memory_order_relaxed);
    void* frames[kFramesLooked];
    const int depth = backtrace(frames, kFramesLooked);
    for (int i = 1; i < depth; ++i) {
        // A return address can be one past its caller's last byte.
        const char* name = objectOf(static_cast<char*>(frames[i]) - 1);
        if (isRuntime(name)) continue;
        for (std::size_t w = 0; w < sizeof kWatched / sizeof kWatched[0]; ++w)
            if (startsWith(name, kWatched[w])) counts[1 + w].fetch_add(1, std::memory_order_relaxed);
        break;
    }
    looking = false;
}

// backtrace loads its unwinder on first use; that happens here, not inside
// the first counted allocation.
__attribute__((constructor)) void prepare() {
    looking = true;
    void* frames[2];
    backtrace(frames, 2);
    looking = false;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int vantorelBenchAllocationCounts(std::uint64_t* out, int capacity) {
    const int columns = capacity < kAllocationCountColumns ? capacity : kAllocationCountColumns;
    for (int i = 0; i < columns; ++i) out[i] = counts[i].load(std::memory_order_relaxed);
    return columns;
}

__attribute__((visibility("default"))) void* malloc(std::size_t size) {
    count();
    return __libc_malloc(size);
}

__attribute__((visibility("default"))) void* calloc(std::size_t n, std::size_t size) {
    count();
    return __libc_calloc(n, size);
}

__attribute__((visibility("default"))) void* realloc(void* p, std::size_t size) {
    count();
    return __libc_realloc(p, size);
}

__attribute__((visibility("default"))) void* memalign(std::size_t alignment, std::size_t size) {
    count();
    return __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) void* aligned_alloc(std::size_t alignment, std::size_t size) {
    count();
    return __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
    count();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}

}  // extern "C"
