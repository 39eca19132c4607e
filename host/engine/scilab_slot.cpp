#include "host/engine/scilab_slot.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>

#include "emulator/reply.h"
#include "emulator/unit_operation.h"
#include "host/engine/file_text.h"
#include "host/engine/fresh_folder.h"
#include "host/engine/interruption.h"
#include "host/engine/scilab_error.h"
#include "host/engine/scilab_prelude.h"
#include "host/engine/serving_thread.h"

namespace vantorel::host {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// How often the wait looks whether Scilab still runs when it is quiet.
constexpr int kLookMs = 250;
constexpr char kDriverFile[] = "slot.sce";
// How long Scilab may take to exit once its error output has closed.
constexpr std::chrono::milliseconds kExitGrace{2000};

// The driver: the gateway is loaded once, in the folder of the ID file,
// where it attaches; then each byte from the FIFO is one run. Before the
// script, the session is put back as a fresh Scilab has it: number format,
// floating-point mode, function protection, warnings and random generators
// as a new session sets them; no variables, globals, last error, ans (the
// clear comes last) or files the last run left open; and vantorelInit(0, [])
// gives the gateway the compound count and phase labels it has at load.
// The FIFO is found again by its name, since the clear takes the variable
// that held it and a script may close it. After the script, the line
// "over FIT PROTECTED" says whether the gateway can still call the host
// and how many variables are protected: one the script protected would
// outlive the clear.
std::string driverScript(const fs::path& driver, const fs::path& loader, const std::vector<std::string>& phases,
                         const fs::path& status, const fs::path& fifo, const fs::path& runFolder,
                         const fs::path& script, const std::string& token) {
    const std::string f = scilabString(fifo.string());
    return "exec(" + scilabString(loader.string()) + ", -1);\n" + scriptPrelude(phases, status) +
           "vantorel_slot_fd_ = mopen(" + f + ", \"rb\");\n"
           "mfprintf(0, \"\\n%s loaded %d\\n\", " + scilabString(token) + ", predef());\n"
           "while %t\n"
           "    [vantorel_slot_ids_, vantorel_slot_kinds_, vantorel_slot_names_] = file();\n"
           "    vantorel_slot_fd_ = [];\n"
           "    for vantorel_slot_k_ = 1:size(vantorel_slot_ids_, \"*\")\n"
           "        if vantorel_slot_names_(vantorel_slot_k_) == " + f + " then\n"
           "            vantorel_slot_fd_ = vantorel_slot_ids_(vantorel_slot_k_);\n"
           "        elseif and(vantorel_slot_names_(vantorel_slot_k_) <> [\"stdin\" \"stdout\" \"stderr\" " +
           scilabString(driver.string()) + "]) then\n"
           "            mclose(vantorel_slot_ids_(vantorel_slot_k_));\n"
           "        end\n"
           "    end\n"
           "    if isempty(vantorel_slot_fd_) then vantorel_slot_fd_ = mopen(" + f + ", \"rb\"); end\n"
           "    if size(mget(1, \"uc\", vantorel_slot_fd_), \"*\") == 0 then quit; end  // the host has gone\n"
           "    lasterror(%t); cd(" + scilabString(runFolder.string()) + ");\n"
           "    format(\"v\", 10); ieee(2); funcprot(1); warning(\"on\");\n"
           "    rand(\"seed\", 0); rand(\"uniform\"); grand(\"setgen\", \"mt\"); grand(\"setsd\", 5489);\n"
           "    vantorelInit(0, []);\n"
           "    clear; clearglobal;\n"
           "    exec(" + scilabString(script.string()) + ", -1);\n"
           "    mfprintf(0, \"\\n%s completed 0\\n\", " + scilabString(token) + ");\n"
           "    try, getNumberOfFeeds(); vantorel_slot_fit_ = 1; catch, vantorel_slot_fit_ = 0; end\n"
           "    mfprintf(0, \"\\n%s over %d %d\\n\", " + scilabString(token) + ", vantorel_slot_fit_, predef());\n"
           "end\n";
}

}  // namespace

// The host's end of the slot: one block server whose answers come from the
// unit of the run under way.
struct ScilabSlot::Host final : hostend::Responder {
    std::mutex mutex;
    std::unique_ptr<emulator::UnitOperation> unit;
    std::unique_ptr<ServingThread> serving;

    hostend::ReplyPlan respond(std::span<const std::byte> request, const hostend::DecodedRequest& decoded,
                               std::span<std::byte> block) override {
        std::lock_guard lock(mutex);
        if (unit) return unit->respond(request, decoded, block);
        emulator::writeReply(emulator::failure("no run of the script is under way"), block);
        return {};
    }

    // Puts next in place of the run's unit and gives the one it replaces.
    std::unique_ptr<emulator::UnitOperation> swap(std::unique_ptr<emulator::UnitOperation> next) {
        std::lock_guard lock(mutex);
        unit.swap(next);
        return next;
    }

    ~Host() { serving.reset(); }  // before the unit it answers from
};

// What came of waiting for a marker line.
struct ScilabSlot::Wait {
    std::optional<std::string> first;  // what the first marker line says after the marker, when it came
    std::optional<std::string> last;   // the same of the last marker line: the wait ended there
    std::string errors;            // the error output before the first marker (its last kKeptErrorBytes)
    std::optional<ChildExit> exit; // Scilab ended, or was ended, before the last marker
};

ScilabSlot::ScilabSlot(RunOptions options) : options_(std::move(options)) {
    options_.script = fs::absolute(options_.script);
}

ScilabSlot::~ScilabSlot() { end(); }

Status ScilabSlot::start(const emulator::LoadedUnit& loaded) {
    const Result<fs::path> folder = freshFolder("vantorel-slot", "a job slot's folder");
    if (!folder) return folder.failure();
    folder_ = *folder;
    auto host = std::make_unique<Host>();
    Result<std::unique_ptr<ServingThread>> serving =
        ServingThread::start(folder_, options_.blockSize, loaded.unit.compounds.size(), *host, options_.observe);
    if (!serving) return serving.failure();
    host->serving = std::move(serving).value();
    host_ = std::move(host);
    compoundCount_ = loaded.unit.compounds.size();
    phases_ = loaded.unit.phases;

    // The FIFO's only writer is ours, so that Scilab reads its end when we
    // are gone. Our own reader, held while the writer opens, keeps that
    // open from failing before Scilab has opened its end.
    const fs::path fifo = folder_ / "next";
    if (mkfifo(fifo.c_str(), 0600) != 0) return fail(std::string("cannot make the slot's FIFO: ") + std::strerror(errno));
    const int opener = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    next_ = opener < 0 ? -1 : open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (opener >= 0) close(opener);
    if (next_ < 0) return fail(std::string("cannot open the slot's FIFO: ") + std::strerror(errno));
    token_ = randomToken();
    const fs::path driver = folder_ / kDriverFile;
    std::ofstream(driver) << driverScript(driver, options_.loader, loaded.unit.phases, statusFile(), fifo, runFolder(),
                                          options_.script, token_);

    const Result<StartedScilab> started = startScilab(options_, folder_, driver);
    if (!started) return started.failure();
    scilab_ = started->pid;
    errors_ = started->errors;
    output_ = started->output;

    const Wait wait = awaitMarkers(token_ + " loaded", "");
    if (wait.last) {
        protectedCount_ = std::strtol(wait.last->c_str(), nullptr, 10);
        return {};
    }
    if (wait.exit && couldNotExecute(*wait.exit))
        return fail("cannot run " + options_.scilab.string());
    if (wait.exit && wait.exit->ending != ChildEnding::Ended) return fail(stoppedText(wait.exit->ending, options_));
    const emulator::RunEnd said =
        endWithoutCompletion(wait.errors, options_.loader, driver, wait.exit ? wait.exit->waitStatus : 0);
    return fail("Scilab did not load the gateway" + (said.error.empty() ? std::string() : ": " + said.error));
}

fs::path ScilabSlot::runFolder() const { return folder_ / "run"; }

fs::path ScilabSlot::statusFile() const { return folder_ / "status.txt"; }

void ScilabSlot::end() {
    if (next_ >= 0) close(next_), next_ = -1;
    if (scilab_ >= 0) reapScilab(std::chrono::milliseconds(0));
    if (errors_ >= 0) close(errors_), errors_ = -1;
    if (output_ >= 0) close(output_), output_ = -1;
    host_.reset();  // the objects and the ID file
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        folder_.clear();
    }
}

ChildExit ScilabSlot::reapScilab(std::chrono::milliseconds grace) {
    // Its group is killed once it has ended, or at the end of grace; then it is reaped.
    const Result<ChildExit> exit = superviseChild(scilab_, grace);
    scilab_ = -1;
    return exit ? *exit : ChildExit{};
}

ScilabSlot::Wait ScilabSlot::awaitMarkers(const std::string& lastMarker, const std::string& firstMarker) {
    Wait wait;
    const int passOn = output_ >= 0 ? output_ : STDERR_FILENO;
    const std::optional<Clock::time_point> deadline =
        options_.timeout ? std::optional(Clock::now() + *options_.timeout) : std::nullopt;
    std::string pending;  // error output not yet passed on
    // Takes a marker line out of pending once it has come whole: the error
    // output before it becomes the run's (unless an earlier marker came)
    // and is passed on.
    auto takeMarker = [&](const std::string& marker) -> std::optional<std::string> {
        const std::string head = "\n" + marker + " ";
        const std::size_t at = pending.find(head);
        if (at == std::string::npos) return std::nullopt;
        const std::size_t lineEnd = pending.find('\n', at + head.size());
        if (lineEnd == std::string::npos) return std::nullopt;
        std::string said = pending.substr(at + head.size(), lineEnd - at - head.size());
        if (!wait.first) wait.errors = pending.substr(0, at);
        writeAll(passOn, std::string_view(pending).substr(0, at));
        pending.erase(0, lineEnd);  // the newline after it stays, where the one before it was
        return said;
    };
    auto passOnBefore = [&](std::size_t count) {
        writeAll(passOn, std::string_view(pending).substr(0, count));
        pending.erase(0, count);
    };
    for (;;) {
        if (!wait.first && !firstMarker.empty()) wait.first = takeMarker(firstMarker);
        if ((wait.last = takeMarker(lastMarker))) {
            passOnBefore(pending.size());
            return wait;
        }
        if (pending.size() > 2 * kKeptErrorBytes) passOnBefore(pending.size() - kKeptErrorBytes);

        const auto left = deadline ? std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count()
                                   : kLookMs;
        if (interruptionSignal() != 0 || left <= 0) break;
        pollfd ready[2] = {{errors_, POLLIN, 0}, {interruptionFd(), POLLIN, 0}};
        const int polled = poll(ready, interruptionFd() >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, kLookMs)));
        if (polled < 0 && errno != EINTR) break;
        if (polled > 0 && (ready[0].revents & (POLLIN | POLLHUP))) {
            char buffer[4096];
            const ssize_t got = read(errors_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {  // Scilab closed its error output: it is ending
                if (!wait.first) wait.errors = pending;
                passOnBefore(pending.size());
                wait.exit = reapScilab(kExitGrace);
                return wait;
            }
            pending.append(buffer, static_cast<std::size_t>(got));
        } else if (polled == 0 && childHasEnded(scilab_)) {
            break;  // ended, while something it started holds its error output open
        }
    }
    // Interrupted, out of time, or ended: whatever it printed is passed on, then it is ended.
    if (!wait.first) wait.errors = pending;
    passOnBefore(pending.size());
    wait.exit = reapScilab(std::chrono::milliseconds(0));
    return wait;
}

emulator::RunEnd ScilabSlot::runEnd(const Wait& wait, ChildEnding* ending) {
    if (wait.exit && wait.exit->ending != ChildEnding::Ended) {
        if (ending) *ending = wait.exit->ending;
        return {false, stoppedText(wait.exit->ending, options_), std::nullopt};
    }
    if (wait.first) return {true, "", std::nullopt};  // the script's end was reached
    if (std::optional<emulator::RunEnd> said = statusEnd(statusFile(), options_.script, wait.errors)) return *said;
    // Otherwise Scilab has ended: an error (its report frames the driver), or the script quit.
    return endWithoutCompletion(wait.errors, options_.script, folder_ / kDriverFile,
                                wait.exit ? wait.exit->waitStatus : 0);
}

emulator::RunResult ScilabSlot::run(const emulator::LoadedUnit& loaded, ChildEnding* ending) {
    if (ending) *ending = ChildEnding::Ended;
    emulator::RunResult result;
    // The gateway's buffers and the prelude's phases are this unit's.
    if (scilab_ >= 0 && (loaded.unit.compounds.size() != compoundCount_ || loaded.unit.phases != phases_)) end();
    if (scilab_ < 0) {
        end();  // what is left of the last one
        if (const Status started = start(loaded); !started) {
            end();
            // A signal that came while Scilab was starting stopped this run, as one that comes later does.
            if (ending && interruptionSignal() != 0) *ending = ChildEnding::Interrupted;
            result.end = {false, started.error(), std::nullopt};
            return result;
        }
    }
    std::error_code ec;
    fs::remove(statusFile(), ec);
    fs::remove_all(runFolder(), ec);
    fs::create_directory(runFolder(), ec);
    if (ec) {
        result.end = {false, "cannot make a working directory: " + ec.message(), std::nullopt};
        return result;
    }
    host_->swap(std::make_unique<emulator::UnitOperation>(loaded.unit, loaded.mixture, runFolder()));

    Wait wait;
    if (writeAll(next_, "r")) wait = awaitMarkers(token_ + " over", token_ + " completed");
    else wait.exit = reapScilab(kExitGrace);  // it no longer reads the FIFO
    result.end = runEnd(wait, ending);
    const std::unique_ptr<emulator::UnitOperation> operation = host_->swap(nullptr);
    if (host_->serving->ended() && result.end.completed)
        result.end = {false, "the host stopped serving: " + host_->serving->served().error(), std::nullopt};
    result.outcome = operation->outcome();
    result.streams = emulator::streamTable(loaded.unit, loaded.mixture, result.outcome.products);

    // "over FIT PROTECTED": the gateway could call the host, and the script protected nothing.
    long fit = 0, protectedCount = -1;
    if (wait.last) std::sscanf(wait.last->c_str(), "%ld %ld", &fit, &protectedCount);
    if (!result.end.completed || fit != 1 || protectedCount != protectedCount_ || host_->serving->ended()) end();
    return result;
}

}  // namespace vantorel::host
