#include "host/diagnostics.h"

#include <cstdio>

namespace vantorel::host {

void printDiagnostic(std::string_view message) {
    std::fprintf(stderr, "vantorel-host: %.*s\n", static_cast<int>(message.size()), message.data());
}

int failWith(Exit code, std::string_view message) {
    printDiagnostic(message);
    return code;
}

}  // namespace vantorel::host
