// Loads a gateway DLL the way Scilab does and runs a small script of calls
// against it, through the Scilab API double (the api_scilab.dll, ast.dll and
// output_stream.dll beside this program). Everything it sees is printed as
// stable text for a test to compare.
//
//   vantorel-driver DIR DLL SCRIPT
//
// DIR becomes the current directory (it holds the ID file) before DLL is
// loaded. SCRIPT has one command a line; # starts a comment line:
//   mapping NAME            create a file mapping NAME (before load)
//   event NAME              create an event NAME (before load)
//   load                    LoadLibraryA(DLL) and GetProcAddress
//   register NAME           VantorelFunctions(NAME)
//   call [out=K] NAME ARG.. run the handler registered under NAME
//   sleep MS                Sleep(MS), printing nothing
//   unload                  FreeLibrary
// ARG: a number (real 1x1), int32(N), bool(0|1), real(X,Y,...) (a real
// row), "text" (string 1x1) or ["a" "b" ...] (string row). The objects made
// by mapping and event live until the program ends.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/doubles/scilab_double.h"

namespace {

// Scilab's type codes and the int32 precision code.
constexpr int kSciMatrix = 1;
constexpr int kSciBoolean = 4;
constexpr int kSciInts = 8;
constexpr int kSciStrings = 10;
constexpr int kSciInt32 = 4;

using Entry = int (*)(wchar_t*);

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string narrow(const wchar_t* s) {
    std::string out;
    for (; s != nullptr && *s != 0; ++s) out += *s < 0x80 ? static_cast<char>(*s) : '?';
    return out;
}

// Texts are printed quoted, with control characters escaped.
std::string quoted(const char* text) {
    std::string out = "\"";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        if (*p == '\n') out += "\\n";
        else if (*p == '"' || *p == '\\') (out += '\\') += static_cast<char>(*p);
        else if (*p < 0x20 || *p >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", *p);
            out += hex;
        } else out += static_cast<char>(*p);
    }
    return out + "\"";
}

// Splits a command line into words; a word may be "quoted" or a [...] list.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::size_t end;
        if (line[i] == '"' || line[i] == '[') {
            const std::size_t close = line.find(line[i] == '"' ? '"' : ']', i + 1);
            end = close == std::string::npos ? line.size() : close + 1;
        } else {
            end = std::min(line.find_first_of(" \t\r", i), line.size());
        }
        out.push_back(line.substr(i, end - i));
        i = end;
    }
    return out;
}

// Pushes one argument onto the double's stack; false for a malformed one.
bool pushArgument(const std::string& arg) {
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') {
        const std::string text = arg.substr(1, arg.size() - 2);
        const char* p = text.c_str();
        scilabDoublePushStrings(1, 1, &p);
        return true;
    }
    if (arg.size() >= 2 && arg.front() == '[' && arg.back() == ']') {
        std::vector<std::string> texts;
        for (const std::string& w : words(arg.substr(1, arg.size() - 2))) {
            if (w.size() < 2 || w.front() != '"' || w.back() != '"') return false;
            texts.push_back(w.substr(1, w.size() - 2));
        }
        std::vector<const char*> pointers;
        for (const std::string& t : texts) pointers.push_back(t.c_str());
        scilabDoublePushStrings(1, static_cast<int>(texts.size()), pointers.data());
        return true;
    }
    char* end = nullptr;
    if (arg.rfind("real(", 0) == 0 && arg.back() == ')') {
        std::vector<double> values;
        for (const char* at = arg.c_str() + 5; *at != ')'; at = end + (*end == ',' ? 1 : 0)) {
            values.push_back(std::strtod(at, &end));
            if (end == at || (*end != ',' && *end != ')')) return false;
        }
        scilabDoublePushDouble(1, static_cast<int>(values.size()), values.data(), nullptr);
        return true;
    }
    if (arg == "bool(0)" || arg == "bool(1)") {
        const int value = arg[5] - '0';
        scilabDoublePushBooleans(1, 1, &value);
        return true;
    }
    if (arg.rfind("int32(", 0) == 0 && arg.back() == ')') {
        const int value = static_cast<int>(std::strtol(arg.c_str() + 6, &end, 10));
        if (*end != ')') return false;
        scilabDoublePushIntegers(kSciInt32, 1, 1, &value);
        return true;
    }
    const double value = std::strtod(arg.c_str(), &end);
    if (arg.empty() || *end != 0) return false;
    scilabDoublePushDouble(1, 1, &value, nullptr);
    return true;
}

void printVariable(int k, int position) {
    const int rows = scilabDoubleVarRows(position), cols = scilabDoubleVarCols(position);
    const int n = rows * cols;
    std::string values;
    const int type = scilabDoubleVarType(position);
    for (int i = 0; i < n; ++i) {
        char number[40] = "";
        if (type == kSciMatrix) std::snprintf(number, sizeof number, "%.17g", scilabDoubleVarReal(position)[i]);
        if (type == kSciBoolean) std::snprintf(number, sizeof number, "%d", scilabDoubleVarBooleans(position)[i]);
        if (type == kSciInts && scilabDoubleVarPrecision(position) == kSciInt32)
            std::snprintf(number, sizeof number, "%d", static_cast<const int*>(scilabDoubleVarIntegers(position))[i]);
        values += (i ? " " : "") + (type == kSciStrings ? quoted(scilabDoubleVarString(position, i)) : number);
    }
    const char* name = type == kSciMatrix    ? "double"
                       : type == kSciBoolean ? "boolean"
                       : type == kSciStrings ? "string"
                       : type == kSciInts    ? (scilabDoubleVarPrecision(position) == kSciInt32 ? "int32" : "int")
                                             : "other";
    std::printf("  out %d = %s %dx%d [%s]\n", k, name, rows, cols, values.c_str());
}

void printMessages() {
    for (int i = 0; i < scilabDoubleMessageCount(); ++i) {
        const int kind = scilabDoubleMessageKind(i);
        const char* what = kind == SCILAB_DOUBLE_SCIERROR      ? "Scierror"
                           : kind == SCILAB_DOUBLE_PRINT_ERROR ? "printError"
                           : kind == SCILAB_DOUBLE_API_CHECK   ? "check"
                                                               : "misuse";
        std::printf("  %s %d %s\n", what, scilabDoubleMessageNumber(i), quoted(scilabDoubleMessageText(i)).c_str());
    }
}

int runCall(const std::vector<std::string>& w) {
    std::size_t at = 1;
    scilabDoubleNewCall();
    if (at < w.size() && w[at].rfind("out=", 0) == 0) scilabDoubleSetOutputCount(std::atoi(w[at++].c_str() + 4));
    if (at >= w.size()) return 2;
    const std::string name = w[at++];
    for (; at < w.size(); ++at)
        if (!pushArgument(w[at])) {
            std::fprintf(stderr, "driver: bad argument %s\n", w[at].c_str());
            return 2;
        }
    std::printf("call %s\n", name.c_str());
    const int result = scilabDoubleCallFunction(widen(name).c_str());
    if (result == -1) {
        std::printf("  not registered\n");
        return 0;
    }
    std::printf("  returned %d\n", result);
    for (int k = 1; k <= scilabDoubleAssignedCount(); ++k) printVariable(k, scilabDoubleAssigned(k));
    printMessages();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vantorel-driver DIR DLL SCRIPT\n");
        return 2;
    }
    std::ifstream script(argv[3]);
    if (!script || !SetCurrentDirectoryA(argv[1])) {
        std::fprintf(stderr, "driver: cannot read %s or enter %s\n", argv[3], argv[1]);
        return 2;
    }
    scilabDoubleReset();
    HMODULE library = nullptr;
    Entry entry = nullptr;
    std::string line;
    while (std::getline(script, line)) {
        const std::vector<std::string> w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        const std::string& command = w[0];
        int status = 0;
        if (command == "mapping" && w.size() == 2) {
            const HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, w[1].c_str());
            if (h == nullptr) status = 1;
        } else if (command == "event" && w.size() == 2) {
            if (CreateEventA(nullptr, FALSE, FALSE, w[1].c_str()) == nullptr) status = 1;
        } else if (command == "load" && w.size() == 1) {
            library = LoadLibraryA(argv[2]);
            if (library != nullptr)
                entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library, "VantorelFunctions")));
            std::printf("load %s\n", library == nullptr ? "failed" : entry == nullptr ? "no entry" : "ok");
            if (entry == nullptr) return 1;
        } else if (command == "register" && w.size() == 2 && entry != nullptr) {
            const int before = scilabDoubleRegistrationCount();
            std::wstring name = widen(w[1]);
            const int result = entry(name.data());
            std::printf("register %s -> %d\n", w[1].c_str(), result);
            for (int i = before; i < scilabDoubleRegistrationCount(); ++i)
                std::printf("  added %s in %s\n", narrow(scilabDoubleRegistrationName(i)).c_str(),
                            narrow(scilabDoubleRegistrationModule(i)).c_str());
        } else if (command == "call" && entry != nullptr) {
            status = runCall(w);
        } else if (command == "sleep" && w.size() == 2) {
            Sleep(static_cast<DWORD>(std::strtoul(w[1].c_str(), nullptr, 10)));
        } else if (command == "unload" && w.size() == 1 && library != nullptr) {
            FreeLibrary(library);
            library = nullptr;
            entry = nullptr;
            std::printf("unloaded\n");
        } else {
            status = 2;
        }
        if (status != 0) {
            std::fprintf(stderr, "driver: command failed: %s\n", line.c_str());
            return status;
        }
        std::fflush(stdout);
    }
    return 0;
}
