// Serves the shared block: creates the host objects under a fresh name,
// writes the ID file, and answers one request per signal of the request
// event. What the answer is belongs to a Responder (the scripted replies, or
// the emulator's unit operation); this part owns only the cycle and the objects.
//
// Portable C++ only: the operating system is reached through
// platform/host_platform.h, by way of a HostSystem that tests replace. The
// server prints nothing: what goes wrong is returned, and what it notices
// while it serves goes to the config's notice function.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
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

// The same, then, where this process can be named (POSIX), "-PID-START" as
// the ID file's second line gives them: the name carries its owner, and
// once it has ended, removeObjectsOfEndedHosts takes what it left. For the
// emulator's hosts; the scripted host's tests keep a killed host's objects.
NameSource ownedNameSource();

// The owner a default name carries; nullopt for any other name.
std::optional<HostProcess> ownerOfName(std::string_view name);

// The whole file, up to a size no ID file reaches; nullopt when it cannot be read.
std::optional<std::string> readIdFileText(const std::filesystem::path& path);
void removeIdFileQuietly(const std::filesystem::path& path);

// What the server asks of the operating system; the build's own by default.
struct HostSystem {
    std::function<Result<std::unique_ptr<HostObjects>>(const std::string& name, std::size_t blockSize)>
        createObjects = createHostObjects;
    std::function<Status(const std::filesystem::path& path, const std::string& content)> writeIdFile =
        hostend::writeIdFile;
    std::function<std::optional<HostProcess>()> thisProcess = thisHostProcess;
    // The ID file's text; nullopt when there is none that can be read.
    std::function<std::optional<std::string>(const std::filesystem::path& path)> readIdFile = readIdFileText;
    std::function<bool(const HostProcess& process)> processLives = hostProcessLives;
    std::function<void(const std::filesystem::path& path)> removeIdFile = removeIdFileQuietly;
    std::function<bool(const HostProcess& process)> processEnded = hostProcessEnded;
    std::function<std::vector<std::string>()> standingIds = standingObjectIds;
    std::function<void(const std::string& name)> removeObjects = removeHostObjects;
};

// The host an ID file's second line names, living or not; nullopt when it
// has no such line (another host) or cannot be read.
std::optional<HostProcess> hostNamedIn(const std::filesystem::path& idFile, const HostSystem& system = {});

// Removes the objects of every owned name whose owner has ended for certain
// (a host killed before its clean-up); a living host's are never touched.
// Returns the names removed.
std::vector<std::string> removeObjectsOfEndedHosts(const HostSystem& system = {});

// Something the server noticed and went on from (a request cut by the
// block's end), as a line of text.
using NoticeSink = std::function<void(const std::string& notice)>;

struct BlockServerConfig {
    std::filesystem::path directory;   // where the ID file goes
    std::size_t blockSize = 65536;
    std::size_t compoundCount = 0;     // the script context's, for per-compound arrays
    NameSource nextName{};             // empty: defaultNameSource()
    NoticeSink notice{};               // empty: notices are dropped
    HostSystem system{};
};

class BlockServer {
public:
    // Creates the objects under the first free name and writes DIR/ID;
    // refused while DIR/ID names a host process that still runs.
    static Result<std::unique_ptr<BlockServer>> create(BlockServerConfig config);
    ~BlockServer();  // removes the ID file while it is still the one written here, then the objects

    const std::string& name() const { return name_; }
    const std::filesystem::path& idFile() const { return idFile_; }

    // Answers requests until stop(); a failure when waiting for a request or
    // signalling a reply fails.
    Status serve(Responder& responder, const RequestObserver& observe = {});
    // May be called from any thread; a pending delayed reply is dropped.
    void stop();

private:
    BlockServer(BlockServerConfig config, std::string name, std::unique_ptr<HostObjects> objects);
    bool sleepUnlessStopped(std::chrono::milliseconds delay);

    BlockServerConfig config_;
    std::string name_;
    std::unique_ptr<HostObjects> objects_;
    std::filesystem::path idFile_;
    std::string idContent_;
    std::atomic<bool> stopping_{false};
    std::mutex stopMutex_;
    std::condition_variable stopped_;
};

}  // namespace vantorel::hostend
