#include "host/engine/emulated_sessions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/engine/request_text.h"
#include "protocol/request_table.h"
#include "protocol/wire.h"

namespace vantorel::host {
namespace {

// A failure's text, as the reply in the block holds it (bounded by the block).
std::optional<std::string> replyFailure(std::span<const std::byte> block) {
    std::int32_t status = kReplyOk;
    if (block.size() < sizeof status) return std::nullopt;
    std::memcpy(&status, block.data(), sizeof status);
    if (status == kReplyOk) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(block.data()) + sizeof status;
    const std::size_t room = block.size() - sizeof status;
    return std::string(text, strnlen(text, room));
}

}  // namespace

std::string processesText(const std::vector<HostProcess>& processes) {
    std::string text;
    for (const HostProcess& p : processes) text += (text.empty() ? "" : ", ") + std::to_string(p.pid);
    if (text.empty()) return text;
    return (processes.size() == 1 ? "process " : "processes ") + text;
}

EmulatedSessions::EmulatedSessions(const emulator::LoadedUnit& loaded, SessionsConfig config)
    : loaded_(loaded),
      config_(std::move(config)),
      operation_(std::make_unique<emulator::UnitOperation>(loaded_.unit, loaded_.mixture, config_.directory)) {}

bool EmulatedSessions::sessionGoesOn() {
    const auto now = std::chrono::steady_clock::now();
    const auto since = now - lastRequest_;
    lastRequest_ = now;
    if (sessions_ == 0) return false;
    if (since < config_.sameSessionWithin) return true;
    if (!processes_.empty())
        return std::any_of(processes_.begin(), processes_.end(), config_.lives);
    // Not found at its start: looked for again now and then, and the session
    // goes on while it cannot be told otherwise.
    if (now - lastLook_ < config_.lookAgainEvery) return true;
    lastLook_ = now;
    if (const std::optional<std::vector<HostProcess>> found = config_.attached(); found && !found->empty()) {
        processes_ = *found;
        config_.print("session " + std::to_string(sessions_) + ": Scilab " + processesText(processes_));
    }
    return true;
}

void EmulatedSessions::startSession() {
    if (sessions_ > 0)
        operation_ = std::make_unique<emulator::UnitOperation>(loaded_.unit, loaded_.mixture, config_.directory);
    ++sessions_;
    processes_ = config_.attached().value_or(std::vector<HostProcess>{});
    lastLook_ = std::chrono::steady_clock::now();
    const std::string who = processesText(processes_);
    config_.print("session " + std::to_string(sessions_) + (who.empty() ? "" : ": Scilab " + who));
}

hostend::ReplyPlan EmulatedSessions::respond(std::span<const std::byte> request, const hostend::DecodedRequest& decoded,
                                            std::span<std::byte> block) {
    if (!sessionGoesOn()) startSession();
    if (config_.verbose) config_.print(requestText(decoded));
    const hostend::ReplyPlan plan = operation_->respond(request, decoded, block);
    if (const std::optional<std::string> failure = replyFailure(block))
        config_.print("error: " + requestText(decoded) + ": " + *failure);
    else if (decoded.code == static_cast<std::int32_t>(RequestCode::LogMessage) && decoded.complete)
        config_.print("log: " + std::string(hostend::RequestFields<RequestCode::LogMessage>(decoded).text("message")));
    return plan;
}

}  // namespace vantorel::host
