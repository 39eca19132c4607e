#include "hostend/block_server.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string_view>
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
constexpr char kNamePrefix[] = "vantorel-";

// The name's line, then the line that names this process where there is one.
std::string idFileContent(const std::string& name, const HostSystem& system) {
    std::string content = name + "\n";
    if (const std::optional<HostProcess> process = system.thisProcess())
        content += formatHostProcessLine(*process) + "\n";
    return content;
}

// The process a living host's ID file names.
std::optional<HostProcess> livingHost(const std::filesystem::path& idFile, const HostSystem& system) {
    const std::optional<HostProcess> process = hostNamedIn(idFile, system);
    if (process && system.processLives(*process)) return process;
    return std::nullopt;
}

}  // namespace

std::optional<HostProcess> hostNamedIn(const std::filesystem::path& idFile, const HostSystem& system) {
    const std::optional<std::string> text = system.readIdFile(idFile);
    if (!text) return std::nullopt;
    const std::size_t first = text->find('\n');
    if (first == std::string::npos) return std::nullopt;
    std::string_view line = std::string_view(*text).substr(first + 1);
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return parseHostProcessLine(line);
}

std::optional<std::string> readIdFileText(const std::filesystem::path& path) {
    constexpr std::size_t kMost = 4096;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return std::nullopt;  // a FIFO would block
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text(kMost, '\0');
    file.read(text.data(), static_cast<std::streamsize>(kMost));
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

void removeIdFileQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

NameSource defaultNameSource() {
    static const std::string token = [] {
        std::random_device random;
        char text[9];
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(random()));
        return std::string(text);
    }();
    static std::atomic<unsigned> counter{0};
    return [] { return std::string(kNamePrefix) + token + "-" + std::to_string(counter++); };
}

NameSource ownedNameSource() {
    static const std::string owner = [] {
        const std::optional<HostProcess> self = thisHostProcess();
        return self ? "-" + std::to_string(self->pid) + "-" + std::to_string(self->startTime) : std::string();
    }();
    return [plain = defaultNameSource()] { return plain() + owner; };
}

std::optional<HostProcess> ownerOfName(std::string_view name) {
    if (!name.starts_with(kNamePrefix)) return std::nullopt;
    name.remove_prefix(std::string_view(kNamePrefix).size());
    // TOKEN-COUNTER-PID-START: the last two fields are the owner.
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
        const std::size_t dash = name.find('-', at);
        fields.push_back(name.substr(at, dash == std::string_view::npos ? dash : dash - at));
        if (dash == std::string_view::npos) break;
        at = dash + 1;
    }
    if (fields.size() != 4) return std::nullopt;
    return parseHostProcessLine(std::string(fields[2]) + " " + std::string(fields[3]));
}

std::vector<std::string> removeObjectsOfEndedHosts(const HostSystem& system) {
    std::vector<std::string> removed;
    for (const std::string& id : system.standingIds())
        if (const std::optional<HostProcess> owner = ownerOfName(id); owner && system.processEnded(*owner)) {
            system.removeObjects(id);
            removed.push_back(id);
        }
    return removed;
}

BlockServer::BlockServer(BlockServerConfig config, std::string name, std::unique_ptr<HostObjects> objects)
    : config_(std::move(config)), name_(std::move(name)), objects_(std::move(objects)) {}

Result<std::unique_ptr<BlockServer>> BlockServer::create(BlockServerConfig config) {
    if (config.blockSize < kInt32Size)
        return fail("the block must hold at least " + std::to_string(kInt32Size) + " bytes");
    const std::filesystem::path idFile = config.directory / kIdFileName;
    // Another host's objects would be left without an ID file, and its exit would remove ours.
    if (const std::optional<HostProcess> other = livingHost(idFile, config.system))
        return fail(config.directory.string() + " is served by another host (process " +
                    std::to_string(other->pid) + ", named in " + idFile.string() +
                    "): stop it or give another directory");
    const NameSource nextName = config.nextName ? config.nextName : defaultNameSource();
    std::string name;
    Result<std::unique_ptr<HostObjects>> objects = fail("no name was tried");
    for (int attempt = 0; attempt < kNameAttempts && !objects; ++attempt) {
        name = nextName();
        objects = config.system.createObjects(name, config.blockSize);
    }
    if (!objects) return objects.failure();

    std::string content = idFileContent(name, config.system);
    if (Status written = config.system.writeIdFile(idFile, content); !written) return written.failure();
    std::unique_ptr<BlockServer> server(
        new BlockServer(std::move(config), std::move(name), std::move(*objects)));
    server->idFile_ = idFile;
    server->idContent_ = std::move(content);
    return server;
}

BlockServer::~BlockServer() {
    // A host started in this directory since (after this one was taken for
    // dead, say) keeps its ID file.
    if (config_.system.readIdFile(idFile_) == idContent_) config_.system.removeIdFile(idFile_);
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
