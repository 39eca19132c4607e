// Serves the shared block: creates the host objects under a fresh name,
// writes the ID file, and answers one request per signal of the request
// event. What the answer is belongs to a Responder (the scripted replies, or
// later the emulator); this part owns only the cycle and the objects.
//
// Portable C++ only: the operating system is reached through platform/host_platform.h.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "hostend/platform/host_platform.h"
#include "hostend/request_decoder.h"

namespace vantorel::hostend {

// What the server does once a reply has been written into the block.
struct ReplyPlan {
    bool answer = true;                     // false: the request stays unanswered
    std::chrono::milliseconds delay{0};     // sleep between writing and signalling
    int signals = 1;                        // how often the reply event is set
};

class Responder {
public:
    virtual ~Responder() = default;
    // request: a copy of the request's bytes (the whole block when it is
    // incomplete); decoded: its fields; block: the whole block, which still
    // holds the request and receives the reply from offset 0.
    virtual ReplyPlan respond(std::span<const std::byte> request, const DecodedRequest& decoded,
                              std::span<std::byte> block) = 0;
};

// Called with each request, as the Responder gets it, before its reply is written.
using RequestObserver = std::function<void(std::span<const std::byte> request, const DecodedRequest& decoded)>;

// Candidate names for the objects, one per call.
using NameSource = std::function<std::string()>;
// "vantorel-" + a token of this process + "-" + a counter.
NameSource defaultNameSource();

struct BlockServerConfig {
    std::filesystem::path directory;   // where the ID file goes
    std::size_t blockSize = 65536;
    std::size_t compoundCount = 0;     // the script context's, for per-compound arrays
    NameSource nextName{};             // empty: defaultNameSource()
};

class BlockServer {
public:
    // Creates the objects under the first free name and writes DIR/ID.
    static std::unique_ptr<BlockServer> create(BlockServerConfig config, std::string& error);
    ~BlockServer();  // removes the ID file, then the objects

    const std::string& name() const { return name_; }
    const std::filesystem::path& idFile() const { return idFile_; }

    // Answers requests until stop(). False, with error, when waiting for a
    // request or signalling a reply fails.
    bool serve(Responder& responder, const RequestObserver& observe, std::string& error);
    // May be called from any thread; a pending delayed reply is dropped.
    void stop();

private:
    BlockServer(BlockServerConfig config, std::string name, std::unique_ptr<HostObjects> objects);
    bool sleepUnlessStopped(std::chrono::milliseconds delay);

    BlockServerConfig config_;
    std::string name_;
    std::unique_ptr<HostObjects> objects_;
    std::filesystem::path idFile_;
    std::atomic<bool> stopping_{false};
    std::mutex stopMutex_;
    std::condition_variable stopped_;
};

}  // namespace vantorel::hostend
