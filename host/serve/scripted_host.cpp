#include "host/serve/scripted_host.h"

#include <string>

namespace vantorel::host {

class ScriptedHost::ScriptResponder final : public hostend::Responder {
public:
    ScriptResponder(std::vector<ScriptedReply> replies, bool cycle, hostend::NoticeSink notice)
        : replies_(std::move(replies), cycle), notice_(std::move(notice)) {}

    hostend::ReplyPlan respond(std::span<const std::byte>, const hostend::DecodedRequest&,
                               std::span<std::byte> block) override {
        const ScriptedReply& reply = replies_.next();
        if (reply.never) return {.answer = false};
        if (!writeReply(reply, block) && notice_)
            notice_("the reply of line " + std::to_string(reply.line) + " runs past the end of the block; cut at " +
                    std::to_string(block.size()) + " bytes");
        return {.delay = std::chrono::milliseconds(reply.delayMs), .signals = reply.twice ? 2 : 1};
    }

private:
    ReplyCursor replies_;
    hostend::NoticeSink notice_;
};

ScriptedHost::ScriptedHost(ScriptedHostConfig config) : config_(std::move(config)) {}

ScriptedHost::~ScriptedHost() { stop(); }

Status ScriptedHost::start() {
    if (server_) return fail("the scripted host is already started");
    Result<std::unique_ptr<hostend::BlockServer>> server = hostend::BlockServer::create(config_.server);
    if (!server) return server.failure();
    server_ = std::move(*server);
    name_ = server_->name();
    responder_ = std::make_unique<ScriptResponder>(config_.replies, config_.repeatReplies, config_.server.notice);
    serving_ = true;
    thread_ = std::thread([this] {
        const Status served = server_->serve(
            *responder_,
            [this](std::span<const std::byte> request, const hostend::DecodedRequest& decoded) {
                if (config_.onRequest) config_.onRequest(request, decoded);
                {
                    std::lock_guard lock(mutex_);
                    if (config_.keepRequests) requests_.emplace_back(request.begin(), request.end());
                    ++requestCount_;
                }
                requestCame_.notify_all();
            });
        std::lock_guard lock(mutex_);
        serving_ = false;
        if (!served) serveError_ = served.error();
    });
    return {};
}

void ScriptedHost::stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::vector<std::vector<std::byte>> ScriptedHost::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool ScriptedHost::waitForRequests(std::size_t count, std::chrono::milliseconds bound) const {
    std::unique_lock lock(mutex_);
    return requestCame_.wait_for(lock, bound, [&] { return requestCount_ >= count; });
}

bool ScriptedHost::serving() const {
    std::lock_guard lock(mutex_);
    return serving_;
}

std::string ScriptedHost::serveError() const {
    std::lock_guard lock(mutex_);
    return serveError_;
}

}  // namespace vantorel::host
