// vantorel-host as a program: its ready line, its record file, the reports
// it keeps, its stop on a signal or on stdin's end, and its exit codes.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "gateway_side.h"
#include "protocol/block_io.h"

extern char** environ;

namespace vantorel::host {
namespace {

using testing::GatewaySide;
using testing::ScratchDir;

// The program with stdout (and optionally stdin) on pipes, stderr in a file.
class HostProcess {
public:
    HostProcess(std::vector<std::string> args, const std::filesystem::path& stderrFile, bool stdinPipe = false) {
        int out[2], in[2];
        if (pipe(out) != 0 || pipe(in) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (stdinPipe) posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        else posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (int fd : {out[0], out[1], in[0], in[1]}) posix_spawn_file_actions_addclose(&actions, fd);

        args.insert(args.begin(), VANTOREL_HOST_PROGRAM);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(in[0]);
        stdout_ = fdopen(out[0], "r");
        stdin_ = in[1];
    }
    ~HostProcess() {
        if (pid_ > 0 && !exitCode_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (stdout_) std::fclose(stdout_);
        if (stdin_ >= 0) close(stdin_);
    }

    std::string readLine() {
        char line[512];
        return stdout_ && std::fgets(line, sizeof line, stdout_) ? line : "";
    }
    void closeStdin() {
        close(stdin_);
        stdin_ = -1;
    }
    // The exit code; -1 when it did not exit normally.
    int wait() {
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return *exitCode_;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    FILE* stdout_ = nullptr;
    int stdin_ = -1;
    std::optional<int> exitCode_;
};

class HostProgram : public ::testing::Test {
protected:
    std::vector<std::string> serveArgs(const std::string& script, bool withRecord = true) {
        std::ofstream(dir_.path() / "replies.txt") << script;
        std::vector<std::string> args = {"serve", "--dir", dir_.path().string(), "--size", "128", "--replies",
                                         (dir_.path() / "replies.txt").string(), "--compounds", "2"};
        if (withRecord) args.insert(args.end(), {"--record", record_.string()});
        return args;
    }
    std::string nameFrom(const std::string& readyLine) {
        EXPECT_EQ(readyLine.rfind("ready ", 0), 0u) << readyLine << testing::readFile(stderr_);
        EXPECT_EQ(readyLine.back(), '\n');
        return readyLine.substr(6, readyLine.size() - 7);
    }

    ScratchDir dir_;
    std::filesystem::path record_ = dir_.path() / "requests.hex";
    std::filesystem::path stderr_ = dir_.path() / "stderr.txt";
};

// The record line of a request is on disk by the time its reply is seen.
TEST_F(HostProgram, ServesRecordsAndCleansUpOnSigterm) {
    HostProcess host(serveArgs("ok i32 2\n"), stderr_);
    const std::string name = nameFrom(host.readLine());
    EXPECT_EQ(testing::readFile(dir_.path() / "ID"), testing::idFileOf(name, host.pid()));
    {
        GatewaySide gateway(name);
        ASSERT_TRUE(gateway.opened());
        EXPECT_EQ(gateway.block().size(), 128u);
        const double composition[] = {0.5, 0.5};
        RequestWriter(gateway.block().data(), gateway.block().size(), RequestCode::GetEquilibrium)
            .float64s(composition, 2).float64(1.0).float64(2.0).text("T", 1).text("", 0);
        ASSERT_TRUE(gateway.call());
        EXPECT_EQ(loadInt32(gateway.block().data() + 4), 2);
        EXPECT_EQ(testing::readFile(record_),
                  "10000000"  "000000000000e03f" "000000000000e03f" "000000000000f03f" "0000000000000040"
                  "5400" "00"
                  "\t{\"request\": 16, \"composition\": [0.5, 0.5], \"specValue1\": 1, \"specValue2\": 2, "
                  "\"specName1\": \"T\", \"specName2\": \"\"}\n");
    }
    ASSERT_EQ(kill(host.pid(), SIGTERM), 0);
    EXPECT_EQ(host.wait(), 0) << testing::readFile(stderr_);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "ID"));
    EXPECT_FALSE(testing::anyObjectExists(name));
}

// Each setReport's Report.txt is copied before its reply lets the gateway
// delete it; only setReport requests count.
TEST_F(HostProgram, KeepsEachReportWhileItsRequestIsServed) {
    const std::filesystem::path kept = dir_.path() / "kept";
    std::vector<std::string> args = serveArgs("ok\nok\nok\n");
    args.insert(args.end(), {"--keep-reports", kept.string()});
    HostProcess host(args, stderr_);
    const std::string name = nameFrom(host.readLine());
    const std::filesystem::path report = dir_.path() / "Report.txt";
    const std::string reportBytes("Flash drum\r\n\0\xff\tend", 18);
    {
        GatewaySide gateway(name);
        const auto setReport = [&](const char* title) {
            RequestWriter(gateway.block().data(), gateway.block().size(), RequestCode::SetReport)
                .text(title, std::strlen(title));
            return gateway.call();
        };
        std::ofstream(report, std::ios::binary) << reportBytes;
        ASSERT_TRUE(setReport("first"));
        std::filesystem::remove(report);

        RequestWriter(gateway.block().data(), gateway.block().size(), RequestCode::GetNumberOfFeeds);
        ASSERT_TRUE(gateway.call());

        ASSERT_TRUE(setReport("second"));
    }
    ASSERT_EQ(kill(host.pid(), SIGTERM), 0);
    EXPECT_EQ(host.wait(), 0) << testing::readFile(stderr_);

    EXPECT_EQ(testing::readFile(kept / "report-1.txt"), reportBytes);
    EXPECT_FALSE(std::filesystem::exists(kept / "report-1.missing"));
    EXPECT_FALSE(std::filesystem::exists(kept / "report-2.txt"));
    ASSERT_TRUE(std::filesystem::exists(kept / "report-2.missing"));
    EXPECT_EQ(std::filesystem::file_size(kept / "report-2.missing"), 0u);
    EXPECT_FALSE(std::filesystem::exists(kept / "report-3.missing"));
}

// An empty script is valid: every request gets the no-reply-left failure.
TEST_F(HostProgram, StdinStopEndsOnEndOfInput) {
    std::vector<std::string> args = serveArgs("");
    args.push_back("--stdin-stop");
    HostProcess host(args, stderr_, true);
    const std::string name = nameFrom(host.readLine());
    {
        GatewaySide gateway(name);
        RequestWriter(gateway.block().data(), gateway.block().size(), RequestCode::GetNumberOfFeeds);
        ASSERT_TRUE(gateway.call());
        EXPECT_EQ(loadInt32(gateway.block().data()), 1);
    }
    host.closeStdin();
    EXPECT_EQ(host.wait(), 0) << testing::readFile(stderr_);
    EXPECT_FALSE(testing::anyObjectExists(name));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "ID"));
}

// Without --record nothing is written; a repeated line answers its count.
TEST_F(HostProgram, ServesWithoutARecord) {
    HostProcess host(serveArgs("repeat 2 ok i32 7\nok i32 8\n", false), stderr_);
    const std::string name = nameFrom(host.readLine());
    {
        GatewaySide gateway(name);
        ASSERT_TRUE(gateway.opened());
        for (const std::int32_t expected : {7, 7, 8}) {
            RequestWriter(gateway.block().data(), gateway.block().size(), RequestCode::GetNumberOfFeeds);
            ASSERT_TRUE(gateway.call());
            EXPECT_EQ(loadInt32(gateway.block().data() + 4), expected);
        }
    }
    ASSERT_EQ(kill(host.pid(), SIGTERM), 0);
    EXPECT_EQ(host.wait(), 0) << testing::readFile(stderr_);
    EXPECT_FALSE(std::filesystem::exists(record_));
}

TEST_F(HostProgram, UsageAndScriptErrorsExitWithTwo) {
    const std::string replies = (dir_.path() / "replies.txt").string();
    const std::string dir = dir_.path().string();
    const std::string record = record_.string();
    std::ofstream(replies) << "ok\n# fine\nok i32 nope\n";
    const std::string good = (dir_.path() / "good.txt").string();
    std::ofstream(good) << "ok\n";
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{}, "no command given"},
        {{"emulator"}, "unknown command emulator"},
        {{"serve", "--dir", dir, "--record", record}, "--dir and --replies are required"},
        {{"serve", "--dir", dir, "--replies", good, "--record"}, "--record needs a value"},
        {{"serve", "--dir", dir, "--replies", good, "--record", record, "--size", "3"}, "--size needs"},
        {{"serve", "--dir", dir, "--replies", good, "--record", record, "--size", "1k"}, "--size needs"},
        {{"serve", "--dir", dir, "--replies", good, "--record", record, "--compounds", "-1"}, "--compounds needs"},
        {{"serve", "--dir", dir, "--replies", good, "--record", record, "--verbose", "1"}, "unknown option --verbose"},
        {{"serve", "--dir", dir, "--replies", good, "--record", record, "--keep-reports"}, "--keep-reports needs a value"},
        {{"serve", "--dir", dir, "--replies", good, "--record", record, "--keep-reports", good + "/kept"},
         "cannot make the --keep-reports directory"},
        {{"serve", "--dir", dir, "--replies", replies, "--record", record}, "line 3: i32 must be an int32"},
        {{"serve", "--dir", dir, "--replies", dir + "/absent", "--record", record}, "cannot read"},
    };
    for (const Case& c : cases) {
        HostProcess host(c.args, stderr_);
        EXPECT_EQ(host.readLine(), "");
        EXPECT_EQ(host.wait(), 2) << c.message;
        EXPECT_NE(testing::readFile(stderr_).find(c.message), std::string::npos) << testing::readFile(stderr_);
        EXPECT_FALSE(std::filesystem::exists(dir_.path() / "ID"));
    }
}

}  // namespace
}  // namespace vantorel::host
