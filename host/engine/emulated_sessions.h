// The modelled unit operation of `emulate`, for one Scilab session after
// another. A session is the Scilab (or the Scilabs) attached to the block
// when its first request came; once none of them lives any more, the next
// request starts a new session with a fresh unit operation, so that a
// restarted Scilab meets the unit as a new run would. What the last session
// produced is kept for the summary.
//
// It says what happens as it happens, a line each, through a printer: a
// session that starts, each log message, each error it answers, and with
// verbose each request.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/outcome.h"
#include "emulator/unit_file.h"
#include "emulator/unit_operation.h"
#include "hostend/block_server.h"
#include "protocol/host_process.h"

namespace vantorel::host {

// The processes attached to the block now; nullopt where that cannot be told.
using AttachedProcesses = std::function<std::optional<std::vector<HostProcess>>()>;
using ProcessLives = std::function<bool(const HostProcess&)>;
using LinePrinter = std::function<void(const std::string& line)>;

struct SessionsConfig {
    std::filesystem::path directory;  // Scilab's, where setReport leaves its file
    AttachedProcesses attached;
    ProcessLives lives;
    LinePrinter print;
    bool verbose = false;  // a line per request
    // A request this soon after the one before comes from the same session:
    // no Scilab ends and another starts and calls in that time, and a
    // script's calls in a loop then cost no look at the processes.
    std::chrono::milliseconds sameSessionWithin{50};
    // Where the attached processes could not be found at a session's start,
    // they are looked for again at most this often.
    std::chrono::milliseconds lookAgainEvery{1000};
};

class EmulatedSessions final : public hostend::Responder {
public:
    EmulatedSessions(const emulator::LoadedUnit& loaded, SessionsConfig config);

    hostend::ReplyPlan respond(std::span<const std::byte> request, const hostend::DecodedRequest& decoded,
                               std::span<std::byte> block) override;

    // Once serving has ended: sessions so far (0 when no request came), the
    // last one's processes, and what it produced (the unit as it stands when none came).
    std::size_t sessionCount() const { return sessions_; }
    const std::vector<HostProcess>& sessionProcesses() const { return processes_; }
    emulator::Outcome lastOutcome() const { return operation_->outcome(); }

private:
    bool sessionGoesOn();
    void startSession();

    const emulator::LoadedUnit& loaded_;
    SessionsConfig config_;
    std::unique_ptr<emulator::UnitOperation> operation_;
    std::size_t sessions_ = 0;
    std::vector<HostProcess> processes_;
    std::chrono::steady_clock::time_point lastLook_{}, lastRequest_{};
};

// "process 1234" or "processes 1234, 5678"; "" for none.
std::string processesText(const std::vector<HostProcess>& processes);

}  // namespace vantorel::host
