// Starting and watching Scilab on Win32: the console program
// WScilex-cli.exe, in a job object (child_process_win32.cpp), its error
// output read through a pipe as on POSIX.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "host/engine/file_text.h"
#include "host/engine/scilab_run.h"

namespace vantorel::host {
namespace {

namespace fs = std::filesystem;

constexpr char kScilabProgram[] = "WScilex-cli.exe";

// Passes Scilab's error output on to destination and keeps its last
// kKeptErrorBytes. Reads to the pipe's end: once Scilab has ended, its job
// is ended too, and with it every process that could hold the pipe.
class ErrorTee {
public:
    ErrorTee(int readEnd, int destination) : readEnd_(readEnd), destination_(destination), thread_([this] { pump(); }) {}
    ~ErrorTee() { finish(); }

    std::string finish() {
        if (thread_.joinable()) thread_.join();
        if (readEnd_ >= 0) _close(readEnd_), readEnd_ = -1;
        return kept_;
    }

private:
    void pump() {
        char buffer[4096];
        for (int got; (got = _read(readEnd_, buffer, sizeof buffer)) > 0;) {
            writeAll(destination_, std::string_view(buffer, static_cast<std::size_t>(got)));
            kept_.append(buffer, static_cast<std::size_t>(got));
            if (kept_.size() > 2 * kKeptErrorBytes) kept_.erase(0, kept_.size() - kKeptErrorBytes);
        }
    }

    int readEnd_;
    int destination_;
    std::string kept_;
    std::thread thread_;
};

bool isProgram(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// REG_EXPAND_SZ values come expanded, as REG_SZ.
std::string stringValue(HKEY key, const char* subkey, const char* name) {
    char value[MAX_PATH * 2];
    DWORD size = sizeof value;
    if (RegGetValueA(key, subkey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return {};
    return value;
}

std::vector<std::string> subkeys(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, size);
    }
    return names;
}

// The folders of a key's string values, each of which may be an install's.
std::vector<std::string> folderValues(HKEY key) {
    std::vector<std::string> folders;
    char name[256];
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name, type = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            const std::string value = stringValue(key, nullptr, name);
            if (!value.empty()) folders.push_back(value);
        }
    }
    return folders;
}

// WScilex-cli.exe of an install folder: in its bin folder, or the folder itself.
std::optional<fs::path> programIn(const std::string& folder) {
    for (const fs::path& candidate : {fs::path(folder) / "bin" / kScilabProgram, fs::path(folder) / kScilabProgram})
        if (isProgram(candidate)) return candidate;
    return std::nullopt;
}

// Where Scilab's installers record an install, per machine and per user, in
// either registry view: under SOFTWARE\Scilab one key per version (the
// highest name first), any of whose string values names the install folder;
// and the install's entry among the installed programs (DisplayName
// beginning with "Scilab", InstallLocation).
std::optional<fs::path> registeredScilab() {
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            HKEY scilab = nullptr;
            if (RegOpenKeyExA(root, "SOFTWARE\\Scilab", 0, KEY_READ | view, &scilab) == ERROR_SUCCESS) {
                std::vector<std::string> versions = subkeys(scilab);
                std::sort(versions.rbegin(), versions.rend());
                std::optional<fs::path> found;
                for (const std::string& version : versions) {
                    HKEY install = nullptr;
                    if (found || RegOpenKeyExA(scilab, version.c_str(), 0, KEY_READ | view, &install) != ERROR_SUCCESS)
                        continue;
                    for (const std::string& folder : folderValues(install))
                        if (!found) found = programIn(folder);
                    RegCloseKey(install);
                }
                RegCloseKey(scilab);
                if (found) return found;
            }
            HKEY programs = nullptr;
            if (RegOpenKeyExA(root, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0, KEY_READ | view,
                              &programs) != ERROR_SUCCESS)
                continue;
            std::vector<std::string> entries = subkeys(programs);
            std::sort(entries.rbegin(), entries.rend());
            std::optional<fs::path> found;
            for (const std::string& entry : entries) {
                const std::string name = stringValue(programs, entry.c_str(), "DisplayName");
                if (found || _strnicmp(name.c_str(), "scilab", 6) != 0) continue;
                const std::string folder = stringValue(programs, entry.c_str(), "InstallLocation");
                if (!folder.empty()) found = programIn(folder);
            }
            RegCloseKey(programs);
            if (found) return found;
        }
    return std::nullopt;
}

fs::path thisProgram() {
    char path[MAX_PATH * 2];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return fs::path(std::string(path, length));
}

// An output file that Scilab and we both append to; /dev/null, as the
// faces name the null device, is Windows' NUL.
int appendedFile(const fs::path& path) {
    const std::string name = path == "/dev/null" ? "NUL" : path.string();
    HANDLE file = CreateFileA(name.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_APPEND | _O_BINARY);
    if (fd < 0) CloseHandle(file);
    return fd;
}

}  // namespace

// The marker is not looked for: Scilab's output goes straight to ours.
Result<ScilabExit> runScilab(const RunOptions& options, const fs::path& directory, const fs::path& wrapper,
                             const std::string& /*marker*/) {
    const Result<StartedScilab> started = startScilab(options, directory, wrapper);
    if (!started) return started.failure();
    ErrorTee tee(started->errors, started->output >= 0 ? started->output : _fileno(stderr));
    const Result<ChildExit> ended = superviseChild(started->pid, options.timeout);
    ScilabExit exit{ended ? *ended : ChildExit{}, tee.finish()};
    if (started->output >= 0) _close(started->output);
    if (!ended) return ended.failure();
    return exit;
}

Result<StartedScilab> startScilab(const RunOptions& options, const fs::path& directory, const fs::path& script,
                                  int /*output*/) {
    // Scilab makes its temporary folder in TMP (and TEMP, TMPDIR): inside
    // directory it goes with it.
    const fs::path scilabTemp = directory / "tmp";
    std::error_code ec;
    fs::create_directory(scilabTemp, ec);
    if (ec) return fail("cannot make Scilab's temporary directory: " + ec.message());

    const int output = options.scilabOutput.empty() ? -1 : appendedFile(options.scilabOutput);
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
        if (output >= 0) _close(output);
        return fail("cannot start Scilab: no pipe for its error output");
    }
    const int errors = _open_osfhandle(reinterpret_cast<intptr_t>(readEnd), _O_RDONLY | _O_BINARY);
    const int errorsWriteEnd = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_BINARY);
    const std::string temp = scilabTemp.string();
    const Result<pid_t> pid = startChild({.argv = {options.scilab.string(), "-nb", "-quit", "-f", script.string()},
                                          .directory = directory.string(),
                                          .environment = {"TMPDIR=" + temp, "TMP=" + temp, "TEMP=" + temp},
                                          .output = output,
                                          .errors = errorsWriteEnd});
    _close(errorsWriteEnd);
    if (!pid) {
        _close(errors);
        if (output >= 0) _close(output);
        return pid.failure();
    }
    return StartedScilab{*pid, errors, output};
}

Result<fs::path> findScilab(const std::string& given) {
    if (!given.empty()) {
        if (isProgram(given)) return fs::absolute(given);
        return fail("Scilab was not found at " + given);
    }
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        for (std::string dir; std::getline(dirs, dir, ';');) {
            dir.erase(std::remove(dir.begin(), dir.end(), '"'), dir.end());
            if (!dir.empty() && isProgram(fs::path(dir) / kScilabProgram)) return fs::path(dir) / kScilabProgram;
        }
    }
    if (const std::optional<fs::path> registered = registeredScilab()) return *registered;
    return fail(std::string("Scilab was not found: ") + kScilabProgram +
                " is neither on PATH nor in an install the registry records (install Scilab, or give --scilab)");
}

// Beside this program (the build), or in the toolbox's sci_gateway folder
// when this program is the toolbox's bin\vantorel-host.exe.
Result<fs::path> findLoader(const std::string& given) {
    const fs::path here = thisProgram().parent_path();
    const std::vector<fs::path> candidates =
        !given.empty() ? std::vector<fs::path>{given}
                       : std::vector<fs::path>{here / "loader.sce", here.parent_path() / "sci_gateway" / "loader.sce"};
    for (const fs::path& loader : candidates)
        if (fs::is_regular_file(loader)) return fs::absolute(loader);
    return fail("the gateway's loader was not found at " + candidates.front().string() +
                (given.empty() ? " (give --gateway)" : ""));
}

}  // namespace vantorel::host
