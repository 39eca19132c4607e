// Reading /proc/PID/stat: the state and the start time (field 22) behind a
// command name that may hold blanks and parentheses of its own.
#include <gtest/gtest.h>

#include <string>

#include "waits/process_stat.h"
#include "tests/common/temp_dir.h"

namespace vantorel::platform {
namespace {

using State = ProcessStat::State;

// Fields 4 .. 21 of a real line, then the start time and a few more.
const std::string kMiddle = " 1 100 100 0 -1 4194560 117 0 0 0 0 0 0 0 20 0 1 0 ";
const std::string kTail = " 9146368 843 18446744073709551615\n";

struct StatCase {
    const char* name;
    std::string text;
    State state;
    std::uint64_t startTime;
};

class StatLine : public ::testing::TestWithParam<StatCase> {};

TEST_P(StatLine, GivesStateAndStartTime) {
    const StatCase& c = GetParam();
    testing::TempDir dir;
    const ProcessStat stat = readProcessStat(dir.write("stat", c.text));
    EXPECT_EQ(stat.state, c.state);
    if (c.state != State::Unknown) {
        EXPECT_EQ(stat.startTime, c.startTime);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatLine,
    ::testing::Values(StatCase{"Running", "4242 (vantorel-host) S" + kMiddle + "987654" + kTail, State::Running, 987654},
                      StatCase{"Stopped", "4242 (vantorel-host) T" + kMiddle + "5" + kTail, State::Running, 5},
                      StatCase{"Zombie", "4242 (vantorel-host) Z" + kMiddle + "5" + kTail, State::Ended, 5},
                      StatCase{"Dead", "4242 (vantorel-host) X" + kMiddle + "5" + kTail, State::Ended, 5},
                      StatCase{"NameWithBlanksAndParentheses", "4242 (a) Z (b) S" + kMiddle + "77" + kTail,
                               State::Running, 77},
                      StatCase{"EndsBeforeTheStartTime", "4242 (vantorel-host) S" + kMiddle, State::Unknown, 0},
                      StatCase{"StartTimeNotANumber", "4242 (vantorel-host) S" + kMiddle + "x7" + kTail,
                               State::Unknown, 0},
                      StatCase{"NoName", "4242 vantorel-host S" + kMiddle + "5" + kTail, State::Unknown, 0},
                      StatCase{"Empty", "", State::Unknown, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatLine, MissingFileIsAnEndedProcess) {
    testing::TempDir dir;
    EXPECT_EQ(readProcessStat(dir.file("stat")).state, State::Ended);
}

}  // namespace
}  // namespace vantorel::platform
