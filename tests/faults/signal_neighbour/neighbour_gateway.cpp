// Another library's SIGBUS handler in the same Scilab, as the JVM or a
// library with mapped files of its own has: it recovers from faults on its
// own mapping and passes every other signal to the handler that was there
// before it. While it runs SIGBUS is blocked (an ordinary sigaction), and
// it calls the handler before it from inside its own, so a handler below
// it that leaves by a jump leaves SIGBUS blocked unless it restores the mask.
//
//   neighbourInstall()  installs the handler above whatever is there now
//   r = neighbourFault() touches a page of its own whose file was truncated
//                        and returns "recovered" once its handler took it
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "gateway/scilab_api.h"
#include "tests/common/blocking_sigbus_handler.h"

namespace {

struct sigaction before;
sigjmp_buf recovery;
volatile sig_atomic_t recovering = 0;
volatile std::uintptr_t ownPage = 0;

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<std::uintptr_t>(info != nullptr ? info->si_addr : nullptr);
    if (recovering && info != nullptr && info->si_code > 0 && at - ownPage < 4096) siglongjmp(recovery, 1);
    if (before.sa_flags & SA_SIGINFO) {
        before.sa_sigaction(signal, info, context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(signal);
    } else {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigaction(signal, &fallback, nullptr);
        if (info == nullptr || info->si_code <= 0) raise(signal);
    }
}

bool noArguments(void* ctx) {
    return checkInputArgument(ctx, 0, 0) != 0 &&
           (*getNbOutputArgument(ctx) == 0 || checkOutputArgument(ctx, 1, 1) != 0);
}

int neighbourInstall(char*, void* ctx) {
    if (!noArguments(ctx)) return 0;
    vantorel::testing::installBlockingSigbusHandler(onBusError, &before);
    return 0;
}

int neighbourFault(char*, void* ctx) {
    if (!noArguments(ctx)) return 0;
    const char* outcome = "not recovered";
    std::FILE* file = std::tmpfile();
    if (file != nullptr && ftruncate(fileno(file), 4096) == 0) {
        void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fileno(file), 0);
        if (page != MAP_FAILED && ftruncate(fileno(file), 0) == 0) {
            ownPage = reinterpret_cast<std::uintptr_t>(page);
            if (sigsetjmp(recovery, 1) == 0) {
                recovering = 1;
                static_cast<volatile char*>(page)[0] = 1;
            } else {
                outcome = "recovered";
            }
            recovering = 0;
            munmap(page, 4096);
        }
    }
    if (file != nullptr) std::fclose(file);
    const int position = *getNbInputArgument(ctx) + 1;
    SciErr error = createMatrixOfString(ctx, position, 1, 1, &outcome);
    if (error.iErr) {
        printError(&error, 0);
        return 0;
    }
    *assignOutputVariable(ctx, 1) = position;
    return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int NeighbourFunctions(wchar_t* name) {
    struct Entry {
        const wchar_t* name;
        OLDGW_FUNC handler;
    };
    static const Entry entries[] = {{L"neighbourInstall", neighbourInstall}, {L"neighbourFault", neighbourFault}};
    for (const Entry& entry : entries)
        if (std::wcscmp(name, entry.name) == 0) addCStackFunction(entry.name, entry.handler, L"NeighbourFunctions");
    return 1;
}
