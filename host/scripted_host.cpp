#include "host/scripted_host.h"

#include <cstdio>

namespace vantorel::host {

class ScriptedHost::ScriptResponder final : public hostend::Responder {
public:
    ScriptResponder(std::vector<ScriptedReply> replies, bool cycle) : replies_(std::move(replies), cycle) {}

    hostend::ReplyPlan respond(std::span<const std::byte>, const hostend::DecodedRequest&,
                               std::span<std::byte> block) override {
        const ScriptedReply& reply = replies_.next();
        if (reply.never) return {.answer = false};
        if (!writeReply(reply, block))
            std::fprintf(stderr, "vantorel-host: the reply of line %d runs past the end of the block; cut at %zu bytes\n",
                         reply.line, block.size());
        return {.delay = std::chrono::milliseconds(reply.delayMs), .signals = reply.twice ? 2 : 1};
    }

private:
    ReplyCursor replies_;
};

ScriptedHost::ScriptedHost(ScriptedHostConfig config) : config_(std::move(config)) {}

ScriptedHost::~ScriptedHost() { stop(); }

bool ScriptedHost::start(std::string& error) {
    if (server_) {
        error = "the scripted host is already started";
        return false;
    }
    server_ = hostend::BlockServer::create(config_.server, error);
    if (!server_) return false;
    name_ = server_->name();
    responder_ = std::make_unique<ScriptResponder>(config_.replies, config_.repeatReplies);
    serving_ = true;
    thread_ = std::thread([this] {
        std::string failure;
        const bool clean = server_->serve(
            *responder_,
            [this](std::span<const std::byte> request, const hostend::DecodedRequest& decoded) {
                if (config_.onRequest) config_.onRequest(request, decoded);
                {
                    std::lock_guard lock(mutex_);
                    if (config_.keepRequests) requests_.emplace_back(request.begin(), request.end());
                    ++requestCount_;
                }
                requestCame_.notify_all();
            },
            failure);
        std::lock_guard lock(mutex_);
        serving_ = false;
        if (!clean) serveError_ = failure;
    });
    return true;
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
