#include "hostend/block_server.h"

#include <atomic>
#include <cstdio>
#include <random>
#include <vector>

#include "protocol/block.h"

namespace vantorel::hostend {
namespace {

// Short enough that stop() takes effect promptly.
constexpr std::uint32_t kPollMs = 100;
// Tries before giving up: a taken name is rare, a creation that always
// fails (no shared memory at all) must not loop for ever.
constexpr int kNameAttempts = 32;

// The name's line, then the line that names this process where there is one.
std::string idFileContent(const std::string& name, const HostSystem& system) {
    std::string content = name + "\n";
    if (const std::optional<HostProcess> process = system.thisProcess())
        content += formatHostProcessLine(*process) + "\n";
    return content;
}

}  // namespace

NameSource defaultNameSource() {
    static const std::string token = [] {
        std::random_device random;
        char text[9];
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(random()));
        return std::string(text);
    }();
    static std::atomic<unsigned> counter{0};
    return [] { return "vantorel-" + token + "-" + std::to_string(counter++); };
}

BlockServer::BlockServer(BlockServerConfig config, std::string name, std::unique_ptr<HostObjects> objects)
    : config_(std::move(config)), name_(std::move(name)), objects_(std::move(objects)) {}

Result<std::unique_ptr<BlockServer>> BlockServer::create(BlockServerConfig config) {
    if (config.blockSize < kInt32Size)
        return fail("the block must hold at least " + std::to_string(kInt32Size) + " bytes");
    const NameSource nextName = config.nextName ? config.nextName : defaultNameSource();
    std::string name;
    Result<std::unique_ptr<HostObjects>> objects = fail("no name was tried");
    for (int attempt = 0; attempt < kNameAttempts && !objects; ++attempt) {
        name = nextName();
        objects = config.system.createObjects(name, config.blockSize);
    }
    if (!objects) return objects.failure();

    const std::filesystem::path idFile = config.directory / kIdFileName;
    if (Status written = config.system.writeIdFile(idFile, idFileContent(name, config.system)); !written)
        return written.failure();
    std::unique_ptr<BlockServer> server(
        new BlockServer(std::move(config), std::move(name), std::move(*objects)));
    server->idFile_ = idFile;
    return server;
}

BlockServer::~BlockServer() {
    std::error_code ignored;
    std::filesystem::remove(idFile_, ignored);
}

void BlockServer::stop() {
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
}

bool BlockServer::sleepUnlessStopped(std::chrono::milliseconds delay) {
    std::unique_lock lock(stopMutex_);
    return !stopped_.wait_for(lock, delay, [this] { return stopping_.load(); });
}

Status BlockServer::serve(Responder& responder, const RequestObserver& observe) {
    const std::span<std::byte> block(objects_->block(), objects_->blockSize());
    std::vector<std::byte> request;
    while (!stopping_) {
        const HostWait wait = objects_->waitRequest(kPollMs);
        if (wait == HostWait::TimedOut) continue;
        if (wait == HostWait::Failed) return fail("waiting for a request failed");

        const DecodedRequest decoded = decodeRequest(block, config_.compoundCount);
        if (!decoded.complete && config_.notice)
            config_.notice("request " + std::to_string(decoded.code) +
                           " runs past the end of the block; kept whole block");
        const std::size_t kept = decoded.complete ? decoded.length : block.size();
        request.assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(kept));
        if (observe) observe(request, decoded);

        const ReplyPlan plan = responder.respond(request, decoded, block);
        if (!plan.answer) continue;
        if (plan.delay.count() > 0 && !sleepUnlessStopped(plan.delay)) break;
        for (int i = 0; i < plan.signals; ++i) {
            if (!objects_->signalReply()) return fail("signalling the reply failed");
        }
    }
    return {};
}

}  // namespace vantorel::hostend
