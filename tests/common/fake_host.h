// The host's operating system as a test sets it: the block is a byte
// vector the test owns, each wait for a request gives what the test lined
// up, and names, the ID file and the process line behave as told. A block
// server on it serves on the test's own thread, one request at a time.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostend/block_server.h"

namespace vantorel::testing {

class FakeHost {
public:
    // The block as the server sees it at the start of each serve(): its
    // bytes and its size.
    std::vector<std::byte> block = std::vector<std::byte>(256);
    // The bytes of it the host's view holds; unset: all of them.
    std::optional<std::size_t> viewSize;
    // What each wait for a request gives; once it is used up, idle() runs
    // and the wait times out.
    std::deque<hostend::HostWait> waits;
    std::function<void()> idle;
    bool signalWorks = true;
    int signals = 0;

    // Names whose objects cannot be made, and every name tried.
    std::set<std::string> takenNames;
    std::vector<std::string> namesTried;
    int objectsAlive = 0;

    bool idFileWritable = true;
    std::string idFile;  // what was written last
    std::optional<HostProcess> process;
    std::set<std::int32_t> livingProcesses;  // the pids that processLives says still run

    // The server's view of this host.
    hostend::HostSystem system() {
        using Objects = std::unique_ptr<hostend::HostObjects>;
        return {.createObjects = [this](const std::string& name, std::size_t) -> Result<Objects> {
                    namesTried.push_back(name);
                    if (takenNames.count(name) != 0) return fail("name " + name + " is taken");
                    return Objects(new FakeObjects(*this));
                },
                .writeIdFile = [this](const std::filesystem::path&, const std::string& content) -> Status {
                    if (!idFileWritable) return fail("cannot write the ID file");
                    idFile = content;
                    return {};
                },
                .thisProcess = [this] { return process; },
                .readIdFile = [this](const std::filesystem::path&) -> std::optional<std::string> {
                    if (idFile.empty()) return std::nullopt;
                    return idFile;
                },
                .processLives = [this](const HostProcess& p) { return livingProcesses.count(p.pid) > 0; },
                .removeIdFile = [this](const std::filesystem::path&) { idFile.clear(); }};
    }

    // Lines up one request: the bytes go into the block, the next wait gives it.
    void lineUp(std::vector<std::byte> bytes) {
        block = std::move(bytes);
        waits.push_back(hostend::HostWait::Signalled);
    }

private:
    class FakeObjects final : public hostend::HostObjects {
    public:
        explicit FakeObjects(FakeHost& host) : host_(host) { ++host_.objectsAlive; }
        ~FakeObjects() override { --host_.objectsAlive; }
        std::byte* block() override { return host_.block.data(); }
        std::size_t blockSize() const override { return host_.viewSize.value_or(host_.block.size()); }
        hostend::HostWait waitRequest(std::uint32_t) override {
            if (host_.waits.empty()) {
                if (host_.idle) host_.idle();
                return hostend::HostWait::TimedOut;
            }
            const hostend::HostWait wait = host_.waits.front();
            host_.waits.pop_front();
            return wait;
        }
        bool signalReply() override {
            ++host_.signals;
            return host_.signalWorks;
        }

    private:
        FakeHost& host_;
    };
};

}  // namespace vantorel::testing
