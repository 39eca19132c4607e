// Preloaded into scilab-cli behind the AddressSanitizer runtime.
//
// Preloaded, the runtime initialises on the process's first malloc, and in
// scilab-cli that comes from newlocale in libp11-kit's constructor, with
// glibc's locale lock held for writing. Initialising, the runtime looks up
// a Swift demangler with dlsym; when there is none, dlerror translates its
// message, which takes and releases that same lock under newlocale's feet,
// and Scilab's first setlocale then waits on it for ever. With the symbol
// defined here the lookup succeeds and nothing is translated. The runtime
// would call it only for Swift names, which nothing here has; null means
// "not demangled".
#include <cstddef>

extern "C" __attribute__((visibility("default"))) char* swift_demangle(const char*, std::size_t, char*,
                                                                       std::size_t*, unsigned) {
    return nullptr;
}
