// The scripted face of the host: serves the block on its own thread,
// answering each request with the next reply of a script and keeping every
// request it received, byte for byte. Usable in-process by tests and by the
// command line alike.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"
#include "hostend/block_server.h"
#include "host/serve/scripted_replies.h"

namespace vantorel::host {

struct ScriptedHostConfig {
    hostend::BlockServerConfig server;
    std::vector<ScriptedReply> replies{};
    // Serve the replies again from the first each time they are used up.
    bool repeatReplies = false;
    // Whether every request is kept for requests(). The command line keeps
    // none: it serves for as long as it is left running, growing by each.
    bool keepRequests = true;
    // Called on the serving thread with each request, before its reply is written.
    hostend::RequestObserver onRequest{};
};

class ScriptedHost {
public:
    explicit ScriptedHost(ScriptedHostConfig config);
    ~ScriptedHost();  // stop()

    // Creates the objects and the ID file and starts serving.
    Status start();
    // Ends serving and removes the ID file and the objects. Idempotent.
    void stop();

    const std::string& name() const { return name_; }
    const std::filesystem::path& directory() const { return config_.server.directory; }

    // Every request so far (none unless keepRequests).
    std::vector<std::vector<std::byte>> requests() const;
    // Waits up to bound until at least count requests have come (and are kept).
    bool waitForRequests(std::size_t count, std::chrono::milliseconds bound) const;
    // True while the serving thread runs; it ends early only on a failure.
    bool serving() const;
    // Why serving ended early; empty when it did not.
    std::string serveError() const;

private:
    class ScriptResponder;

    ScriptedHostConfig config_;
    std::string name_;
    std::unique_ptr<hostend::BlockServer> server_;
    std::unique_ptr<ScriptResponder> responder_;
    std::thread thread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable requestCame_;
    std::vector<std::vector<std::byte>> requests_;
    std::size_t requestCount_ = 0;
    bool serving_ = false;
    std::string serveError_;
};

}  // namespace vantorel::host
