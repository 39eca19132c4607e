// A console program in Scilab's place for the run face's tests under Wine.
// It is started as Scilab is (PROGRAM -nb -quit -f WRAPPER) and does what
// VANTOREL_STANDIN, which it inherits, says:
//   complete  prints its arguments as it received them, one a line, and
//             writes the status that the wrapper's last line would write
//   exit N    writes a line to its error output and exits with N
//   spin      prints "spinning" and runs until it is ended
//   spawn     starts a spinning copy of itself, prints "spawned" and
//             completes
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string narrow(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

// The status file named in the wrapper's line mputl("completed", "FILE").
int complete(const std::string& wrapper) {
    std::ifstream in(wrapper);
    std::stringstream text;
    text << in.rdbuf();
    const std::string marker = "mputl(\"completed\", \"";
    const std::size_t at = text.str().find(marker);
    if (at == std::string::npos) {
        std::fprintf(stderr, "no status line in %s\n", wrapper.c_str());
        return 4;
    }
    const std::size_t from = at + marker.size();
    std::ofstream(text.str().substr(from, text.str().find('"', from) - from)) << "completed\n";
    return 0;
}

void spin() {
    std::printf("spinning\n");
    std::fflush(stdout);
    for (;;) Sleep(1000);
}

int spawn(const std::string& wrapper) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    SetEnvironmentVariableW(L"VANTOREL_STANDIN", L"spin");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    std::wstring line = L"\"" + std::wstring(self) + L"\"";
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) return 5;
    std::printf("spawned\n");
    std::fflush(stdout);
    return complete(wrapper);
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    const char* mode = std::getenv("VANTOREL_STANDIN");
    const std::string what = mode ? mode : "";
    if (what == "complete") {
        for (int i = 0; i < count; ++i) std::printf("arg %d: %s\n", i, narrow(args[i]).c_str());
        std::fflush(stdout);
        return count >= 5 ? complete(narrow(args[count - 1])) : 4;
    }
    if (what.rfind("exit ", 0) == 0) {
        std::fprintf(stderr, "the stand-in failed\n");
        return std::atoi(what.c_str() + 5);
    }
    if (what == "spin") spin();
    if (what == "spawn") return count >= 5 ? spawn(narrow(args[count - 1])) : 4;
    std::fprintf(stderr, "VANTOREL_STANDIN unknown: %s\n", what.c_str());
    return 3;
}
