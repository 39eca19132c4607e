#include "host/engine/scilab_run.h"

#ifdef _WIN32
#include "host/engine/exit_status_win32.h"
#else
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "emulator/unit_operation.h"
#include "host/engine/child_process.h"
#include "host/engine/file_text.h"
#include "host/engine/fresh_folder.h"
#include "host/engine/interruption.h"
#include "host/engine/scilab_error.h"
#include "host/engine/serving_thread.h"

namespace vantorel::host {
namespace {

namespace fs = std::filesystem;

constexpr char kStatusFile[] = "run-status.txt";
constexpr char kWrapperFile[] = "run.sce";

// Loads the gateway, runs the script and writes that it ended. An error is
// left to reach Scilab's top level, which reports it with its line and
// function (scilab_error.h), writes no status and ends Scilab; the script's
// own variables never meet the wrapper's.
std::string wrapperScript(const fs::path& loader, const fs::path& script, const fs::path& status) {
    return "exec(" + scilabString(loader.string()) + ", -1);\n"
           "exec(" + scilabString(script.string()) + ", -1);\n"
           "mputl(\"completed\", " + scilabString(status.string()) + ");\n";
}

std::vector<std::string> readLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// How the script ended, from the status the wrapper wrote, Scilab's error
// output and its exit.
emulator::RunEnd scriptEnd(const fs::path& statusFile, const fs::path& script, const fs::path& wrapper,
                           const std::string& errors, int waitStatus) {
    const std::vector<std::string> status = readLines(statusFile);
    if (!status.empty() && status[0] == "completed") return {true, "", std::nullopt};
    return endWithoutCompletion(errors, script, wrapper, waitStatus);
}

#ifndef _WIN32
// Starting and watching Scilab on POSIX (on Win32: scilab_run_win32.cpp).

// Passes what Scilab writes to its error output on to destination and keeps
// its last kKeptErrorBytes (where the report of an error that ended it
// lies). Stops at the end of the pipe, or once Scilab has ended and the
// pipe stays quiet (a process the script left running may hold it open).
class ErrorTee {
public:
    ErrorTee(int readEnd, int destination)
        : readEnd_(readEnd), destination_(destination), thread_([this] { pump(); }) {}
    ~ErrorTee() { finish(); }

    // Call once Scilab has ended; returns what was kept.
    std::string finish() {
        scilabEnded_ = true;
        if (thread_.joinable()) thread_.join();
        if (readEnd_ >= 0) close(readEnd_), readEnd_ = -1;
        return kept_;
    }

private:
    static constexpr int kQuietMilliseconds = 200;

    void pump() {
        char buffer[4096];
        for (;;) {
            pollfd ready{readEnd_, POLLIN, 0};
            const int polled = poll(&ready, 1, kQuietMilliseconds);
            if (polled < 0 && errno == EINTR) continue;
            if (polled == 0) {
                if (scilabEnded_) return;
                continue;
            }
            const ssize_t got = read(readEnd_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;
            // Our own output gone or not, Scilab's report is kept.
            writeAll(destination_, std::string_view(buffer, static_cast<std::size_t>(got)));
            kept_.append(buffer, static_cast<std::size_t>(got));
            if (kept_.size() > 2 * kKeptErrorBytes) kept_.erase(0, kept_.size() - kKeptErrorBytes);
        }
    }

    int readEnd_;
    int destination_;
    std::atomic<bool> scilabEnded_{false};
    std::string kept_;
    std::thread thread_;
};

bool executable(const fs::path& path) { return access(path.c_str(), X_OK) == 0 && !fs::is_directory(path); }
#endif

}  // namespace

#ifndef _WIN32
// Its error output is passed on (to ours, or to the output file) through a pipe we read.
Result<ScilabExit> runScilab(const RunOptions& options, const fs::path& directory, const fs::path& wrapper) {
    const Result<StartedScilab> started = startScilab(options, directory, wrapper);
    if (!started) return started.failure();
    ErrorTee tee(started->errors, started->output >= 0 ? started->output : STDERR_FILENO);
    const Result<ChildExit> ended = superviseChild(started->pid, options.timeout);
    ScilabExit exit{ended ? *ended : ChildExit{}, tee.finish()};
    if (started->output >= 0) close(started->output);
    if (!ended) return ended.failure();
    if (couldNotExecute(*ended)) return fail("cannot run " + options.scilab.string());
    return exit;
}
#endif

std::string scilabString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\'') out += c;
        out += c;
    }
    return out + "\"";
}

emulator::RunEnd endWithoutCompletion(const std::string& errors, const fs::path& script, const fs::path& wrapper,
                                      int waitStatus) {
    if (const std::optional<ScilabError> error = lastScilabError(errors, script, wrapper))
        return {false, errorText(*error), error->location};
    if (WIFSIGNALED(waitStatus))
        return {false, "Scilab ended with signal " + std::to_string(WTERMSIG(waitStatus)), std::nullopt};
    // No status: the script ended Scilab itself (quit or exit).
    if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) return {true, "", std::nullopt};
    // A report not in the form read (another language, say): its last line at least.
    std::string said = errors.substr(0, errors.find_last_not_of(" \t\r\n") + 1);
    said = said.substr(said.find_last_of('\n') + 1);
    return {false, "Scilab ended with exit code " + std::to_string(WEXITSTATUS(waitStatus)) +
                       (said.empty() ? "" : ": " + said),
            std::nullopt};
}

std::string stoppedText(ChildEnding ending, const RunOptions& options) {
    if (ending == ChildEnding::Interrupted)
        return std::string("interrupted by ") + signalName(interruptionSignal()) + ": Scilab was stopped";
    std::ostringstream seconds;
    seconds << std::chrono::duration<double>(options.timeout.value_or(std::chrono::milliseconds(0))).count();
    return "the script ran longer than the time-out of " + seconds.str() + " s (--timeout) and was stopped";
}

#ifndef _WIN32
Result<StartedScilab> startScilab(const RunOptions& options, const fs::path& directory, const fs::path& script) {
    // Scilab makes its SCI_TMP_* directory in TMPDIR and leaves it when it is
    // killed: inside directory it goes with it.
    const fs::path scilabTemp = directory / "tmp";
    std::error_code ec;
    fs::create_directory(scilabTemp, ec);
    if (ec) return fail("cannot make Scilab's temporary directory: " + ec.message());

    // Appending, so that Scilab's output and the errors passed on do not overwrite each other.
    const int output = options.scilabOutput.empty()
                           ? -1
                           : open(options.scilabOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0) {
        const int lost = errno;
        if (output >= 0) close(output);
        return fail(std::string("cannot start Scilab: ") + std::strerror(lost));
    }
    const Result<pid_t> pid = startChild({.argv = {options.scilab.string(), "-nb", "-quit", "-f", script.string()},
                                          .directory = directory.string(),
                                          .environment = {"TMPDIR=" + scilabTemp.string()},
                                          .output = output,
                                          .errors = errors[1]});
    close(errors[1]);
    if (!pid) {
        close(errors[0]);
        if (output >= 0) close(output);
        return pid.failure();
    }
    return StartedScilab{*pid, errors[0], output};
}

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
#endif

emulator::RunResult runScript(const emulator::LoadedUnit& loaded, const RunOptions& options,
                              std::string* workingDirectory, ChildEnding* ending) {
    if (ending) *ending = ChildEnding::Ended;
    emulator::RunResult result;
    const Result<fs::path> directory = freshFolder("vantorel-run", "a working directory");
    if (!directory) {
        result.end = {false, directory.error(), std::nullopt};
        return result;
    }
    if (workingDirectory) *workingDirectory = directory->string();

    emulator::UnitOperation operation(loaded.unit, loaded.mixture, *directory);
    Result<std::unique_ptr<ServingThread>> serving = ServingThread::start(
        *directory, options.blockSize, loaded.unit.compounds.size(), operation, options.observe);
    if (!serving) {
        result.end = {false, serving.error(), std::nullopt};
    } else {
        const fs::path statusFile = *directory / kStatusFile;
        const fs::path wrapper = *directory / kWrapperFile;
        std::ofstream(wrapper) << wrapperScript(options.loader, fs::absolute(options.script), statusFile);
        const Result<ScilabExit> exit = runScilab(options, *directory, wrapper);
        const Status served = (*serving)->stop();
        serving->reset();
        if (ending && exit) *ending = exit->how.ending;
        result.end = !exit ? emulator::RunEnd{false, exit.error(), std::nullopt}
                           : exit->how.ending == ChildEnding::Ended
                               ? scriptEnd(statusFile, fs::absolute(options.script), wrapper, exit->errors,
                                           exit->how.waitStatus)
                               : emulator::RunEnd{false, stoppedText(exit->how.ending, options), std::nullopt};
        if (!served && result.end.completed)
            result.end = {false, "the host stopped serving: " + served.error(), std::nullopt};
    }
    result.outcome = operation.outcome();
    result.streams = emulator::streamTable(loaded.unit, loaded.mixture, result.outcome.products);
    std::error_code ignored;
    if (!options.keepDirectory) fs::remove_all(*directory, ignored);
    return result;
}

}  // namespace vantorel::host
