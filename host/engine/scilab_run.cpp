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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "emulator/unit_operation.h"
#include "host/engine/child_process.h"
#include "host/engine/file_text.h"
#include "host/engine/fresh_folder.h"
#include "host/engine/interruption.h"
#include "host/engine/scilab_error.h"
#include "host/engine/scilab_prelude.h"
#include "host/engine/serving_thread.h"

namespace vantorel::host {
namespace {

namespace fs = std::filesystem;

constexpr char kStatusFile[] = "run-status.txt";
constexpr char kWrapperFile[] = "run.sce";

// Loads the gateway and the prelude (scilab_prelude.h), runs the script
// and writes that it ended. An error is left to reach Scilab's top level,
// which reports it with its line and function (scilab_error.h), writes no
// status and ends Scilab; the script's own variables never meet the
// wrapper's.
// Before the script, it prints the marker line: what Scilab printed before
// (the blank lines of ATOMS loading its toolboxes) is not the script's.
std::string wrapperScript(const fs::path& loader, const std::vector<std::string>& phases, const fs::path& script,
                          const fs::path& status, const std::string& marker) {
    return "exec(" + scilabString(loader.string()) + ", -1);\n" + scriptPrelude(phases, status) +
           "mprintf(\"%s\\n\", " + scilabString(marker) + ");\n"
           "exec(" + scilabString(script.string()) + ", -1);\n"
           "mputl(\"" + kCompletedStatus + "\", " + scilabString(status.string()) + ");\n";
}

// How the script ended, from the status the wrapper wrote, Scilab's error
// output and its exit.
emulator::RunEnd scriptEnd(const fs::path& statusFile, const fs::path& script, const fs::path& wrapper,
                           const std::string& errors, int waitStatus) {
    if (std::optional<emulator::RunEnd> said = statusEnd(statusFile, script, errors)) return *said;
    return endWithoutCompletion(errors, script, wrapper, waitStatus);
}

#ifndef _WIN32
// Starting and watching Scilab on POSIX (on Win32: scilab_run_win32.cpp).

// Passes what Scilab writes to a pipe on to destination and keeps its last
// kKeptErrorBytes (of its error output: where the report of an error that
// ended it lies). Stops at the end of the pipe, or once Scilab has ended and
// the pipe stays quiet (a process the script left running may hold it open).
// With a start marker, the blank lines before the marker's line, and that
// line, are left out.
class ScilabTee {
public:
    ScilabTee(int readEnd, int destination, std::string startMarker = {})
        : readEnd_(readEnd), destination_(destination), marker_(std::move(startMarker)),
          thread_([this] { pump(); }) {}
    ~ScilabTee() { finish(); }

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
            if (got <= 0) return passOn({}, true);
            passOn(std::string_view(buffer, static_cast<std::size_t>(got)), false);
        }
    }

    void passOn(std::string_view text, bool ended) {
        std::string lines;
        if (!marker_.empty()) {
            // Line by line until the marker's; a line not yet whole waits, unless the pipe has ended.
            beforeMarker_.append(text);
            std::size_t start = 0;
            for (std::size_t end; !marker_.empty() && (end = beforeMarker_.find('\n', start)) != std::string::npos;
                 start = end + 1) {
                const std::string_view line = std::string_view(beforeMarker_).substr(start, end - start);
                if (line == marker_) marker_.clear();
                else if (line.find_first_not_of(" \t\r") != std::string_view::npos) lines.append(line).append("\n");
            }
            beforeMarker_.erase(0, start);
            if (marker_.empty() || ended) lines += std::exchange(beforeMarker_, {});
            text = lines;
        }
        // Our own output gone or not, what Scilab wrote is kept.
        writeAll(destination_, text);
        kept_.append(text);
        if (kept_.size() > 2 * kKeptErrorBytes) kept_.erase(0, kept_.size() - kKeptErrorBytes);
    }

    int readEnd_;
    int destination_;
    std::string marker_;        // cleared once its line has come
    std::string beforeMarker_;  // what came before it that is not yet a whole line
    std::atomic<bool> scilabEnded_{false};
    std::string kept_;
    std::thread thread_;
};

bool executable(const fs::path& path) { return access(path.c_str(), X_OK) == 0 && !fs::is_directory(path); }
#endif

}  // namespace

#ifndef _WIN32
// Its error output is passed on (to ours, or to the output file) through a
// pipe we read, and so is its output to ours, which leaves out what came
// before the marker.
Result<ScilabExit> runScilab(const RunOptions& options, const fs::path& directory, const fs::path& wrapper,
                             const std::string& marker) {
    int output[2] = {-1, -1};
    if (options.scilabOutput.empty() && pipe2(output, O_CLOEXEC) != 0)
        return fail(std::string("cannot start Scilab: ") + std::strerror(errno));
    const Result<StartedScilab> started = startScilab(options, directory, wrapper, output[1]);
    if (output[1] >= 0) close(output[1]);
    if (!started) {
        if (output[0] >= 0) close(output[0]);
        return started.failure();
    }
    std::optional<ScilabTee> printed;
    if (output[0] >= 0) printed.emplace(output[0], STDOUT_FILENO, marker);
    ScilabTee tee(started->errors, started->output >= 0 ? started->output : STDERR_FILENO);
    const Result<ChildExit> ended = superviseChild(started->pid, options.timeout);
    ScilabExit exit{ended ? *ended : ChildExit{}, tee.finish()};
    if (printed) printed->finish();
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
    // abort, quit and exit say so in the status (scilab_prelude.h): an end
    // with no word and no error did not reach the script's end.
    if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0)
        return {false, "Scilab ended before the script's end, with no error and no word of why", std::nullopt};
    // A report not in the form read (another language, say): its last line at least.
    const std::string said = lastOutputLine(errors);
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

std::string randomToken() {
    std::random_device device;
    const std::uint64_t value = (std::uint64_t(device()) << 32) ^ device();
    char text[32];
    std::snprintf(text, sizeof text, "vantorel-%016llx", static_cast<unsigned long long>(value));
    return text;
}

#ifndef _WIN32
Result<StartedScilab> startScilab(const RunOptions& options, const fs::path& directory, const fs::path& script,
                                  int given) {
    // Scilab makes its SCI_TMP_* directory in TMPDIR and leaves it when it is
    // killed: inside directory it goes with it.
    const fs::path scilabTemp = directory / "tmp";
    std::error_code ec;
    fs::create_directory(scilabTemp, ec);
    if (ec) return fail("cannot make Scilab's temporary directory: " + ec.message());

    // Appending, so that Scilab's output and the errors passed on do not overwrite each other.
    const int output = given >= 0 || options.scilabOutput.empty()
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
                                          .output = given >= 0 ? given : output,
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
    if (!given.empty()) {
        if (fs::is_regular_file(given)) return fs::absolute(given);
        return fail("the gateway's loader was not found at " + given);
    }
    // Beside this program in a build tree; in the toolbox, wherever it was
    // unpacked or installed, this program is bin/vantorel-host and the
    // gateway's loader sci_gateway/loader.sce.
    std::error_code ignored;
    const fs::path programs = fs::read_symlink("/proc/self/exe", ignored).parent_path();
    const fs::path places[] = {programs / "loader.sce", (programs / ".." / "sci_gateway" / "loader.sce").lexically_normal()};
    for (const fs::path& loader : places)
        if (fs::is_regular_file(loader)) return loader;
    return fail("the gateway's loader was not found at " + places[0].string() + " or " + places[1].string() +
                " (give --gateway)");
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
        const std::string marker = randomToken();
        std::ofstream(wrapper) << wrapperScript(options.loader, loaded.unit.phases, fs::absolute(options.script),
                                                statusFile, marker);
        const Result<ScilabExit> exit = runScilab(options, *directory, wrapper, marker);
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
