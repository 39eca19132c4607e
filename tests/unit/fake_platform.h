// A scripted platform for the host link: it records every call and answers
// from scripts given by the test. Its shared block is a plain byte vector,
// and a test may stand in for the host by answering each request as it is
// signalled. What it allocates is the operating system's and the host's, so
// the failing allocator does not count it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "failing_allocator.h"
#include "protocol/block.h"
#include "protocol/block_io.h"
#include "hostlink/platform/platform.h"

namespace vantorel::testing {

class FakePlatform final : public platform::Platform {
public:
    // Scripts, taken first. Once a script is used up, a wait behaves like a
    // wait on a semaphore: Signalled while a reply is pending (a host has
    // answered and nobody has taken it yet), else TimedOut. Waits of 0 ms
    // (looks) have their own script.
    bool mappingOpens = true;
    bool viewMaps = true;
    bool requestEventOpens = true;
    bool replyEventOpens = true;
    bool setEventWorks = true;
    std::deque<platform::WaitResult> waits;
    std::deque<platform::WaitResult> polls;
    std::deque<platform::TimeoutAnswer> answers;
    // Whether the block is still whole, each time it is looked at (then: yes).
    std::deque<bool> viewChecks;
    // What the host process is found to be, each time (then: running).
    std::deque<platform::HostState> hostStates;

    // The shared block; filled with a pattern so that untouched bytes show.
    std::vector<std::byte> block = std::vector<std::byte>(4096, std::byte{0xAA});

    // Runs when the request event is set: the host reading the request and
    // writing its reply. Every request is also kept as it stood then.
    std::function<void(std::vector<std::byte>&)> host;
    std::vector<std::vector<std::byte>> requests;
    int pendingReplies = 0;
    // Runs at each wait that may block (not at looks): what a host still
    // at work for an earlier call finds meanwhile.
    std::function<void()> onWait;

    // Every call, as text: "openMapping(ID)", "wait(reply,60000)", ...
    std::vector<std::string> log;
    struct Question {
        std::string text, caption;
    };
    std::vector<Question> questions;

    static constexpr std::intptr_t kMapping = 11, kRequestEvent = 12, kReplyEvent = 13;

    platform::Handle openMapping(const std::string& name) override {
        const NotCounted notCounted;
        log.push_back("openMapping(" + name + ")");
        return mappingOpens ? platform::Handle{kMapping} : platform::Handle{};
    }
    platform::View mapView(platform::Handle mapping) override {
        const NotCounted notCounted;
        log.push_back("mapView(" + handleName(mapping) + ")");
        if (!viewMaps) return {};
        return {block.data(), block.size()};
    }
    void unmapView(platform::View) override {
        const NotCounted notCounted;
        log.push_back("unmapView");
    }
    void closeMapping(platform::Handle mapping) override {
        const NotCounted notCounted;
        log.push_back("closeMapping(" + handleName(mapping) + ")");
    }
    bool viewStillBacked(platform::Handle, platform::View) override {
        const NotCounted notCounted;
        log.push_back("checkView");
        return next(viewChecks, true);
    }

    // The gateway's accesses to the block, counted from 1 since the test
    // began: those whose number is in faultingAccesses fail, as an access to
    // a block the host has taken away does. beforeEachRead, when set, runs
    // before every read: a host that goes on writing the block after it has
    // signalled. With recordTouches, every access is kept as touches.
    struct Touch {
        bool write;
        std::size_t offset, length;
        bool operator==(const Touch&) const = default;
    };
    std::set<int> faultingAccesses;
    std::function<void(std::vector<std::byte>&)> beforeEachRead;
    bool recordTouches = false;
    std::vector<Touch> touches;
    int accesses = 0;

    class Access final : public BlockAccess {
    public:
        explicit Access(FakePlatform& platform) : platform_(platform) {}
        bool copy(void* to, const void* from, std::size_t count) override {
            const bool write = !platform_.inBlock(from);
            if (!platform_.touch(write, write ? to : from, count)) return false;
            return BlockAccess::copy(to, from, count);
        }
        bool findNul(const void* from, std::size_t count, std::size_t& found) override {
            if (!platform_.touch(false, from, count, true)) return false;
            return BlockAccess::findNul(from, count, found);
        }

    private:
        FakePlatform& platform_;
    };
    Access access{*this};
    BlockAccess& blockAccess() override { return access; }

    bool inBlock(const void* at) const {
        const auto* p = static_cast<const std::byte*>(at);
        return p >= block.data() && p < block.data() + block.size();
    }
    // A scan (looking for a text's NUL) decodes nothing and is not recorded.
    bool touch(bool write, const void* at, std::size_t length, bool scan = false) {
        if (!write && beforeEachRead) beforeEachRead(block);
        if (recordTouches && !scan) {
            const NotCounted notCounted;
            touches.push_back({write, std::size_t(static_cast<const std::byte*>(at) - block.data()), length});
        }
        return faultingAccesses.count(++accesses) == 0;
    }

    platform::Handle openEvent(const std::string& name) override {
        const NotCounted notCounted;
        log.push_back("openEvent(" + name + ")");
        const bool reply = name.size() >= 4 && name.compare(name.size() - 4, 4, "_out") == 0;
        if (reply) return replyEventOpens ? platform::Handle{kReplyEvent} : platform::Handle{};
        return requestEventOpens ? platform::Handle{kRequestEvent} : platform::Handle{};
    }
    void closeEvent(platform::Handle event) override {
        const NotCounted notCounted;
        log.push_back("closeEvent(" + handleName(event) + ")");
    }

    bool setEvent(platform::Handle event) override {
        const NotCounted notCounted;
        log.push_back("setEvent(" + handleName(event) + ")");
        if (!setEventWorks) return false;
        requests.push_back(block);
        if (host) {
            host(block);
            ++pendingReplies;
        }
        return true;
    }

    platform::WaitResult wait(platform::Handle event, std::uint32_t timeoutMs) override {
        const NotCounted notCounted;
        log.push_back("wait(" + handleName(event) + "," + std::to_string(timeoutMs) + ")");
        if (onWait && timeoutMs != 0) onWait();
        auto& script = timeoutMs == 0 ? polls : waits;
        platform::WaitResult result = pendingReplies > 0 ? platform::WaitResult::Signalled
                                                         : platform::WaitResult::TimedOut;
        if (!script.empty()) {
            result = script.front();
            script.pop_front();
        }
        if (result == platform::WaitResult::Signalled && pendingReplies > 0) --pendingReplies;
        return result;
    }

    platform::TimeoutAnswer askRetryOrCancel(const char* text, const char* caption) override {
        const NotCounted notCounted;
        log.push_back("ask");
        questions.push_back({text, caption});
        if (answers.empty()) return platform::TimeoutAnswer::Cancel;
        const platform::TimeoutAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    platform::HostState hostState(const HostProcess& process) override {
        const NotCounted notCounted;
        log.push_back("hostState(" + std::to_string(process.pid) + "," + std::to_string(process.startTime) + ")");
        return next(hostStates, platform::HostState::Running);
    }

    void deleteReportFile() override {
        const NotCounted notCounted;
        log.push_back("deleteReportFile");
        std::remove(kReportFileName);
    }

    // How many logged calls start with prefix.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const auto& entry : log) n += entry.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

    // A host that answers every request at once with this status and payload.
    void replyWith(std::int32_t status, std::vector<std::byte> payload = {}) {
        host = [status, payload](std::vector<std::byte>& b) {
            storeInt32(b.data(), status);
            if (!payload.empty()) std::memcpy(b.data() + kPayloadOffset, payload.data(), payload.size());
        };
    }

    template <typename T>
    static T next(std::deque<T>& script, T otherwise) {
        if (script.empty()) return otherwise;
        const T value = script.front();
        script.pop_front();
        return value;
    }

    static std::string handleName(platform::Handle h) {
        switch (h.value) {
        case kMapping: return "mapping";
        case kRequestEvent: return "request";
        case kReplyEvent: return "reply";
        default: return std::to_string(h.value);
        }
    }
};

// Payload helpers for scripted replies.
inline std::vector<std::byte> int32Bytes(std::int32_t value) {
    std::vector<std::byte> bytes(kInt32Size);
    storeInt32(bytes.data(), value);
    return bytes;
}

inline std::vector<std::byte> textBytes(const std::string& text) {
    std::vector<std::byte> bytes;
    bytes.reserve(text.size() + 1);
    for (const char c : text) bytes.push_back(static_cast<std::byte>(c));
    bytes.push_back(std::byte{0});
    return bytes;
}

inline std::vector<std::byte> float64Bytes(std::initializer_list<double> values) {
    std::vector<std::byte> bytes(values.size() * kFloat64Size);
    std::byte* at = bytes.data();
    for (double v : values) {
        storeFloat64(at, v);
        at += kFloat64Size;
    }
    return bytes;
}

inline std::vector<std::byte> joined(std::initializer_list<std::vector<std::byte>> parts) {
    std::vector<std::byte> bytes;
    for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

}  // namespace vantorel::testing
