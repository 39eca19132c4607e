// The command lines the Windows host starts Scilab with, read back by the
// system's own parser (CommandLineToArgvW): every argument list of the table
// must come back exactly. Prints each mismatch; exits 1 on any.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/engine/windows_command_line.h"

namespace {

std::wstring wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(size > 0 ? size - 1 : 0, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
    return out;
}

const std::vector<std::vector<std::string>> kCases = {
    {"C:\\Program Files\\scilab-6.1.1\\bin\\WScilex-cli.exe", "-nb", "-quit", "-f", "C:\\Temp\\run\\run.sce"},
    {"C:\\a\\b.exe", "with space", "tab\there", ""},
    {"C:\\a b\\c.exe", "say \"hi\"", "\"", "\\\"", "a\\\\\"b"},
    {"C:\\a\\c.exe", "ends in a backslash\\", "C:\\dir with space\\", "\\\\server\\share\\"},
    {"C:\\a\\c.exe", "-f", "x\" & del C:\\ \"", "a\"b c\"d", "new\nline"},
};

}  // namespace

int main() {
    int failures = 0;
    for (const std::vector<std::string>& args : kCases) {
        const auto line = vantorel::host::windowsCommandLine(args);
        int count = 0;
        wchar_t** parsed = line ? CommandLineToArgvW(wide(*line).c_str(), &count) : nullptr;
        bool same = parsed && count == static_cast<int>(args.size());
        for (int i = 0; same && i < count; ++i) same = wide(args[i]) == parsed[i];
        if (!same) {
            ++failures;
            std::printf("mismatch: %s (%d arguments back)\n", line ? line->c_str() : "refused", count);
        }
        if (parsed) LocalFree(parsed);
    }
    std::printf("%zu command lines, %d mismatched\n", kCases.size(), failures);
    return failures == 0 ? 0 : 1;
}
