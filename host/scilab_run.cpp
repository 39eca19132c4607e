#include "host/scilab_run.h"

#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "emulator/unit_operation.h"
#include "host/diagnostics.h"
#include "hostend/block_server.h"

namespace vantorel::host {
namespace {

namespace fs = std::filesystem;

constexpr char kStatusFile[] = "run-status.txt";
constexpr char kWrapperFile[] = "run.sce";

// A Scilab string literal: both quote characters are doubled.
std::string sciString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\'') out += c;
        out += c;
    }
    return out + "\"";
}

// Loads the gateway, runs the script and writes how it ended; the script's
// own variables never meet the wrapper's, which are set only afterwards.
std::string wrapperScript(const fs::path& loader, const fs::path& script, const fs::path& status) {
    const std::string statusFile = sciString(status.string());
    return "exec(" + sciString(loader.string()) + ", -1);\n"
           "try\n"
           "  exec(" + sciString(script.string()) + ", -1);\n"
           "  mputl(\"completed\", " + statusFile + ");\n"
           "catch\n"
           "  [vantorel_m, vantorel_n, vantorel_line, vantorel_fn] = lasterror();\n"
           "  if size(vantorel_m, \"*\") == 0 then vantorel_m = \"\"; end\n"
           "  mputl([\"error\"; strcat(vantorel_m, \" \"); string(vantorel_line); vantorel_fn], " + statusFile + ");\n"
           "end\n";
}

std::vector<std::string> readLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// How the script ended, from the status the wrapper wrote and Scilab's exit.
emulator::RunEnd scriptEnd(const fs::path& statusFile, const fs::path& script, int waitStatus) {
    const std::vector<std::string> status = readLines(statusFile);
    if (!status.empty() && status[0] == "completed") return {true, ""};
    if (status.size() >= 3 && status[0] == "error") {
        std::string where = "line " + status[2];
        const std::string function = status.size() >= 4 ? status[3] : "";
        where += function.empty() || function == "exec" ? " of " + script.filename().string()
                                                         : " of function " + function;
        return {false, status[1] + " (" + where + ")"};
    }
    if (WIFSIGNALED(waitStatus)) return {false, "Scilab ended with signal " + std::to_string(WTERMSIG(waitStatus))};
    // No status: the script ended Scilab itself (quit or exit).
    if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) return {true, ""};
    return {false, "Scilab ended with exit code " + std::to_string(WEXITSTATUS(waitStatus))};
}

// Starts Scilab in directory on the wrapper and waits for it; the wait
// status, or a failure when it could not be started.
Result<int> runScilab(const RunOptions& options, const fs::path& directory, const fs::path& wrapper) {
    const std::string program = options.scilab.string();
    std::vector<std::string> args{program, "-nb", "-quit", "-f", wrapper.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string dir = directory.string();
    const std::string output = options.scilabOutput.string();

    const pid_t pid = fork();
    if (pid < 0) return fail(std::string("cannot start Scilab: ") + std::strerror(errno));
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        if (!output.empty()) {
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return fail(std::string("lost Scilab: ") + std::strerror(errno));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return fail("cannot run " + program);
    return status;
}

Result<fs::path> freshDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/vantorel-run-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return fail(std::string("cannot make a working directory: ") + std::strerror(errno));
    return fs::path(pattern);
}

bool executable(const fs::path& path) { return access(path.c_str(), X_OK) == 0 && !fs::is_directory(path); }

}  // namespace

Result<fs::path> findScilab(const std::string& given) {
    if (!given.empty()) {
        if (executable(given)) return fs::absolute(given);
        return fail("Scilab was not found at " + given);
    }
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        for (std::string dir; std::getline(dirs, dir, ':');)
            if (!dir.empty() && executable(fs::path(dir) / "scilab-cli")) return fs::path(dir) / "scilab-cli";
    }
    return fail("Scilab was not found: scilab-cli is not on PATH (install Debian's scilab-cli, or give --scilab)");
}

Result<fs::path> findLoader(const std::string& given) {
    std::error_code ignored;
    const fs::path loader = !given.empty() ? fs::path(given) : fs::read_symlink("/proc/self/exe", ignored).parent_path() / "loader.sce";
    if (fs::is_regular_file(loader)) return fs::absolute(loader);
    return fail("the gateway's loader was not found at " + loader.string() +
                (given.empty() ? " (give --gateway)" : ""));
}

emulator::RunResult runScript(const emulator::LoadedUnit& loaded, const RunOptions& options,
                              std::string* workingDirectory) {
    emulator::RunResult result;
    const Result<fs::path> directory = freshDirectory();
    if (!directory) {
        result.end = {false, directory.error()};
        return result;
    }
    if (workingDirectory) *workingDirectory = directory->string();

    emulator::UnitOperation operation(loaded.unit, loaded.mixture, *directory);
    Result<std::unique_ptr<hostend::BlockServer>> server =
        hostend::BlockServer::create({.directory = *directory,
                                      .blockSize = options.blockSize,
                                      .compoundCount = loaded.unit.compounds.size(),
                                      .notice = [](const std::string& notice) { printDiagnostic(notice); }});
    if (!server) {
        result.end = {false, "cannot create the host's objects: " + server.error()};
    } else {
        Status served;
        std::thread serving([&] { served = (*server)->serve(operation); });
        const fs::path statusFile = *directory / kStatusFile;
        const fs::path wrapper = *directory / kWrapperFile;
        std::ofstream(wrapper) << wrapperScript(options.loader, fs::absolute(options.script), statusFile);
        const Result<int> waitStatus = runScilab(options, *directory, wrapper);
        (*server)->stop();
        serving.join();
        server->reset();
        result.end = waitStatus ? scriptEnd(statusFile, options.script, *waitStatus)
                                : emulator::RunEnd{false, waitStatus.error()};
        if (!served && result.end.completed) result.end = {false, "the host stopped serving: " + served.error()};
    }
    result.outcome = operation.outcome();
    std::error_code ignored;
    if (!options.keepDirectory) fs::remove_all(*directory, ignored);
    return result;
}

}  // namespace vantorel::host
