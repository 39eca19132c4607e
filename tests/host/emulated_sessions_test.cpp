// emulate's sessions against stand-in process checks: which requests start
// a new session (and a fresh unit), what is printed for each, and a
// platform that cannot tell who is attached. The same with real Scilab
// sessions is tests/scilab/test_emulate.py.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "emulator/unit_file.h"
#include "host/engine/emulated_sessions.h"
#include "hostend/request_decoder.h"
#include "protocol/block_io.h"
#include "tests/common/temp_dir.h"

namespace vantorel::host {
namespace {

constexpr char kUnit[] = R"({"name": "Flash drum", "compounds": ["benzene", "toluene"], "phases": ["Vapor", "Liquid"],
  "feeds": [{"name": "Feed", "temperature": 368.15, "pressure": 101325, "flow": 1.0, "composition": [0.5, 0.5]}],
  "products": ["Vapour", "Liquid"], "parameters": []})";

// The processes as the stand-in checks see them; nullopt: cannot be told.
struct Processes {
    std::optional<std::vector<HostProcess>> attached;
    std::set<std::int32_t> living;
};

class Sessions : public ::testing::Test {
protected:
    Sessions() : loaded_(emulator::parseUnit(kUnit, "unit.json", {}).value()) {}

    EmulatedSessions make(bool verbose = false) {
        return EmulatedSessions(loaded_, {.directory = dir_.path(),
                                          .attached = [this] { return processes_.attached; },
                                          .lives = [this](const HostProcess& p) { return processes_.living.count(p.pid) > 0; },
                                          .print = [this](const std::string& line) { printed_.push_back(line); },
                                          .verbose = verbose,
                                          .sameSessionWithin = std::chrono::milliseconds(0),
                                          .lookAgainEvery = std::chrono::milliseconds(0)});
    }

    void log(EmulatedSessions& sessions, const std::string& message) {
        send(sessions, RequestWriter(block_.data(), block_.size(), RequestCode::LogMessage).text(message).length());
    }

    void send(EmulatedSessions& sessions, std::size_t length) {
        const hostend::DecodedRequest decoded = hostend::decodeRequest(block_, loaded_.unit.compounds.size());
        const std::vector<std::byte> request(block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(length));
        sessions.respond(request, decoded, block_);
    }

    emulator::LoadedUnit loaded_;
    testing::TempDir dir_;
    std::vector<std::byte> block_ = std::vector<std::byte>(65536);
    Processes processes_;
    std::vector<std::string> printed_;
};

TEST_F(Sessions, AScilabThatEndsLeavesTheNextOneAFreshUnit) {
    struct Step {
        Processes processes;  // as the request comes
        const char* message;
        std::vector<std::string> printed;
        std::size_t session;
    };
    const std::vector<Step> steps = {
        {{std::vector<HostProcess>{{7, 70}}, {7}}, "a", {"session 1: Scilab process 7", "log: a"}, 1},
        {{std::vector<HostProcess>{{7, 70}, {8, 80}}, {7, 8}}, "b", {"log: b"}, 1},  // 8 joins while 7 runs
        {{std::vector<HostProcess>{{9, 90}}, {9}}, "c", {"session 2: Scilab process 9", "log: c"}, 2},
        {{std::vector<HostProcess>{{10, 100}, {11, 110}}, {10, 11}}, "d",
         {"session 3: Scilab processes 10, 11", "log: d"}, 3},
        {{std::vector<HostProcess>{{11, 110}}, {11}}, "e", {"log: e"}, 3},  // one of them still runs
    };
    EmulatedSessions sessions = make();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message);
        processes_ = step.processes;
        printed_.clear();
        log(sessions, step.message);
        EXPECT_EQ(printed_, step.printed);
        EXPECT_EQ(sessions.sessionCount(), step.session);
    }
    EXPECT_EQ(sessions.lastOutcome().log, (std::vector<std::string>{"d", "e"})) << "the last session's log alone";
}

TEST_F(Sessions, WhereNoProcessCanBeToldEveryRequestIsOneSession) {
    EmulatedSessions sessions = make();
    processes_ = {std::nullopt, {}};
    for (const char* message : {"a", "b", "c"}) log(sessions, message);
    EXPECT_EQ(printed_, (std::vector<std::string>{"session 1", "log: a", "log: b", "log: c"}));
    EXPECT_EQ(sessions.lastOutcome().log.size(), 3u);
}

TEST_F(Sessions, ProcessesFoundLaterAreNamedAndWatched) {
    EmulatedSessions sessions = make();
    processes_ = {std::vector<HostProcess>{}, {}};
    log(sessions, "a");
    processes_ = {std::vector<HostProcess>{{7, 70}}, {7}};
    log(sessions, "b");
    processes_ = {std::vector<HostProcess>{{9, 90}}, {9}};
    log(sessions, "c");
    EXPECT_EQ(printed_, (std::vector<std::string>{"session 1", "log: a", "session 1: Scilab process 7", "log: b",
                                                  "session 2: Scilab process 9", "log: c"}));
}

TEST_F(Sessions, VerboseNamesEachRequestAndEveryErrorIsPrinted) {
    EmulatedSessions sessions = make(true);
    processes_ = {std::vector<HostProcess>{{7, 70}}, {7}};
    send(sessions, RequestWriter(block_.data(), block_.size(), RequestCode::GetFeedProp).int32(1).text("temperature").length());
    send(sessions, RequestWriter(block_.data(), block_.size(), RequestCode::GetFeedProp).int32(3).text("temperature").length());
    ASSERT_EQ(printed_.size(), 4u);
    EXPECT_EQ(printed_[1], "getFeedProp(1, \"temperature\")");
    EXPECT_EQ(printed_[2], "getFeedProp(3, \"temperature\")");
    EXPECT_EQ(printed_[3].rfind("error: getFeedProp(3, \"temperature\"): ", 0), 0u) << printed_[3];
}

}  // namespace
}  // namespace vantorel::host
