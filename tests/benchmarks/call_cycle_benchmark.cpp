// What one call through the host link costs, and what guarding the block
// adds to it: the link on the POSIX platform against a host thread serving
// real shared memory and semaphores in this process.
//
// BM_Call/guarded is the link as shipped; BM_Call/plain the same with the
// block's bytes copied unguarded; BM_BlockSizeCheck one look at the block's
// size, which calls made twice before the guard took its place.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "hostend/block_server.h"
#include "hostlink/host_link.h"
#include "tests/common/temp_dir.h"

namespace vantorel {
namespace {

// Answers every request with status 0 and one int32.
class CountResponder final : public hostend::Responder {
public:
    hostend::ReplyPlan respond(std::span<const std::byte>, const hostend::DecodedRequest&,
                            std::span<std::byte> block) override {
        storeInt32(block.data(), kReplyOk);
        storeInt32(block.data() + kPayloadOffset, 2);
        return {};
    }
};

// The system platform, with the block's accesses guarded or not.
class GuardSwitch final : public platform::Platform {
public:
    explicit GuardSwitch(bool guarded) : guarded_(guarded) {}
    platform::Handle openMapping(const std::string& name) override { return system().openMapping(name); }
    platform::View mapView(platform::Handle mapping) override { return system().mapView(mapping); }
    void unmapView(platform::View view) override { system().unmapView(view); }
    void closeMapping(platform::Handle mapping) override { system().closeMapping(mapping); }
    bool viewStillBacked(platform::Handle mapping, platform::View view) override {
        return system().viewStillBacked(mapping, view);
    }
    BlockAccess& blockAccess() override { return guarded_ ? system().blockAccess() : plainBlockAccess(); }
    platform::Handle openEvent(const std::string& name) override { return system().openEvent(name); }
    void closeEvent(platform::Handle event) override { system().closeEvent(event); }
    bool setEvent(platform::Handle event) override { return system().setEvent(event); }
    platform::WaitResult wait(platform::Handle event, std::uint32_t timeoutMs) override {
        return system().wait(event, timeoutMs);
    }
    platform::TimeoutAnswer askRetryOrCancel(const char* text, const char* caption) override {
        return system().askRetryOrCancel(text, caption);
    }
    platform::HostState hostState(const HostProcess& process) override { return system().hostState(process); }
    void deleteReportFile() override { system().deleteReportFile(); }

private:
    static platform::Platform& system() { return platform::systemPlatform(); }
    bool guarded_;
};

// A host serving one directory on a thread of its own, and a link attached to it.
class ServedLink {
public:
    explicit ServedLink(platform::Platform& platform) : link_(platform) {
        Result<std::unique_ptr<hostend::BlockServer>> server =
            hostend::BlockServer::create({.directory = dir_.path(), .blockSize = 65536});
        if (!server) return;
        server_ = std::move(*server);
        thread_ = std::thread([this] { server_->serve(responder_); });
        link_.attach(dir_.file("ID").c_str());
    }
    ~ServedLink() {
        link_.detach();
        if (server_) server_->stop();
        if (thread_.joinable()) thread_.join();
        server_.reset();
    }
    bool ready() const { return server_ && link_.initError().empty(); }
    HostLink& link() { return link_; }
    const std::string& name() const { return server_->name(); }

private:
    testing::TempDir dir_;
    CountResponder responder_;
    std::unique_ptr<hostend::BlockServer> server_;
    std::thread thread_;
    HostLink link_;
};

void BM_Call(benchmark::State& state) {
    GuardSwitch platform(state.range(0) != 0);
    ServedLink served(platform);
    if (!served.ready()) {
        state.SkipWithError("the host or the link did not start");
        return;
    }
    RequestWriter writer;
    ReplyReader reply;
    for (auto _ : state) {
        if (!served.link().beginRequest(writer, RequestCode::GetNumberOfFeeds) ||
            served.link().call(reply) != CallOutcome::Ok) {
            state.SkipWithError(served.link().callError().c_str());
            break;
        }
        benchmark::DoNotOptimize(reply.int32());
    }
}
BENCHMARK(BM_Call)->ArgName("guarded")->Arg(1)->Arg(0)->UseRealTime();

void BM_BlockSizeCheck(benchmark::State& state) {
    platform::Platform& posix = platform::systemPlatform();
    ServedLink served(posix);
    if (!served.ready()) {
        state.SkipWithError("the host or the link did not start");
        return;
    }
    const platform::View view = served.link().view();
    // The link keeps its mapping handle to itself; a handle of our own to
    // the same object costs the same fstat.
    const platform::Handle mapping = posix.openMapping(served.name());
    for (auto _ : state) benchmark::DoNotOptimize(posix.viewStillBacked(mapping, view));
    posix.closeMapping(mapping);
}
BENCHMARK(BM_BlockSizeCheck);

// One four-byte field copied out of the block, as the reader copies each
// int32: through the guard (its own copy routine, known to its handler), or plainly.
void BM_FieldCopy(benchmark::State& state) {
    GuardSwitch platform(state.range(0) != 0);
    ServedLink served(platform);
    if (!served.ready()) {
        state.SkipWithError("the host or the link did not start");
        return;
    }
    BlockAccess& access = platform.blockAccess();
    const std::byte* field = served.link().view().base + kPayloadOffset;
    std::byte value[4];
    for (auto _ : state) {
        benchmark::DoNotOptimize(access.copy(value, field, sizeof value));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FieldCopy)->ArgName("guarded")->Arg(1)->Arg(0);

}  // namespace
}  // namespace vantorel

BENCHMARK_MAIN();
