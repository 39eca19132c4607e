// Scierror, as output_stream provides it: the text is formatted here and
// recorded by the double's core.
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "gateway/scilab_api.h"
#include "scilab_double.h"

extern "C" SCILAB_DOUBLE_EXPORT int Scierror(int number, const char* fmt, ...) {
    struct Inside {
        Inside() { scilabDoubleEnterApi(); }
        ~Inside() { scilabDoubleLeaveApi(); }
    } inside;
    // Scilab's own buffer size first; grown when a text needs more.
    std::vector<char> buffer(4096);
    for (;;) {
        va_list args;
        va_start(args, fmt);
        const int n = std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
        va_end(args);
        if (n >= 0 && static_cast<std::size_t>(n) < buffer.size()) {
            scilabDoubleRecordError(number, buffer.data());
            return n;
        }
        // Some C runtimes report truncation as -1 rather than the length.
        buffer.resize(n >= 0 ? static_cast<std::size_t>(n) + 1 : buffer.size() * 2);
    }
}
