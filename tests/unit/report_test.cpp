// setReport: the report file as the host finds it while it serves the
// request, its deletion after every outcome of the call, the arguments it
// refuses, and the line containers shrinking to a shorter report.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "api_sweep.h"

namespace vantorel::testing {
namespace {

namespace sd = scilab_double;

using platform::TimeoutAnswer;
using platform::WaitResult;
using Push = std::function<void()>;


// The report file in the current directory, byte for byte; none when absent.
std::optional<std::string> reportFile() {
    std::ifstream file(kReportFileName, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool reportFileExists() { return std::filesystem::exists(kReportFileName); }

Push text(std::string value) {
    return [=] { sd::pushString(value); };
}
Push texts(int rows, int cols, std::vector<std::string> values) {
    return [=] { sd::pushStrings(rows, cols, values); };
}

class Report : public GatewayTest {
protected:
    // A host that takes a copy of the report file when the request comes,
    // then answers with status and payload.
    void hostReadsTheReport(std::int32_t status = 0, std::vector<std::byte> payload = {}) {
        platform.replyWith(status, std::move(payload));
        auto answer = platform.host;
        platform.host = [this, answer](std::vector<std::byte>& block) {
            seen = reportFile();
            answer(block);
        };
    }

    // The request is code 3 and the title with its NUL, nothing behind.
    void expectTitleSent(const std::string& title) {
        ASSERT_EQ(platform.requests.size(), 1u);
        const std::vector<std::byte>& r = platform.requests[0];
        EXPECT_EQ(loadInt32(r.data()), 3);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 4), title.size() + 1), title + '\0');
        EXPECT_EQ(r[5 + title.size()], std::byte{0xAA});
    }

    // Deleted once, after the request went out, and gone.
    void expectFileDeleted() {
        EXPECT_EQ(platform.count("deleteReportFile"), 1);
        EXPECT_EQ(platform.log.back(), "deleteReportFile");
        EXPECT_FALSE(reportFileExists());
    }

    OwnWorkingDirectory here;
    std::optional<std::string> seen;  // the report as the host found it
};

// ---------------------------------------------------------------- the file

struct FileCase {
    const char* name;
    Push lines;
    std::string file;
};

class ReportFile : public Report, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ReportFile, HoldsEachLineWithCrLfWhileTheHostServesAndIsThenDeleted) {
    const FileCase& c = GetParam();
    hostReadsTheReport();
    sd::pushString("Flash report");
    c.lines();
    run(L"setReport");
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    expectTitleSent("Flash report");
    EXPECT_EQ(seen, c.file);
    expectFileDeleted();
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReportFile,
    ::testing::Values(FileCase{"Row", texts(1, 3, {"a", "bb", "c"}), "a\r\nbb\r\nc\r\n"},
                      FileCase{"Column", texts(3, 1, {"a", "bb", "c"}), "a\r\nbb\r\nc\r\n"},
                      FileCase{"SingleString", text("one line"), "one line\r\n"},
                      FileCase{"SingleEmptyString", text(""), "\r\n"},
                      FileCase{"EmptyLineInside", texts(1, 3, {"a", "", "b"}), "a\r\n\r\nb\r\n"},
                      FileCase{"EmptyLastLine", texts(2, 1, {"a", ""}), "a\r\n\r\n"},
                      FileCase{"CrAndLfInsideUnchanged", texts(1, 3, {"x\ry", "p\nq", "\r\n"}),
                               "x\ry\r\np\nq\r\n\r\n\r\n"},
                      FileCase{"Utf8", texts(2, 1, {"Ko\xc5\x82o 1", "\xc2\xb5=3 %s"}),
                               "Ko\xc5\x82o 1\r\n\xc2\xb5=3 %s\r\n"},
                      FileCase{"LongLine", text(std::string(5000, 'L')), std::string(5000, 'L') + "\r\n"}),
    caseName<FileCase>);

TEST_F(Report, EmptyTitleSendsALoneNul) {
    hostReadsTheReport();
    sd::pushString("");
    sd::pushString("x");
    run(L"setReport");
    EXPECT_TRUE(messages().empty());
    expectTitleSent("");
}

// A longer report leaves nothing behind in the reused line containers.
TEST_F(Report, ShorterReportAfterALongOneHasOnlyItsOwnLines) {
    std::vector<std::string> many;
    std::string manyFile;
    for (int i = 0; i < 1000; ++i) {
        many.push_back("line number " + std::to_string(i));
        manyFile += many.back() + "\r\n";
    }
    hostReadsTheReport();
    sd::pushString("first");
    sd::pushStrings(1000, 1, many);
    run(L"setReport");
    ASSERT_TRUE(messages().empty());
    EXPECT_EQ(seen, manyFile);

    nextCall();
    sd::pushString("second");
    sd::pushStrings(1, 2, {"x", ""});
    run(L"setReport");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(seen, "x\r\n\r\n");
    EXPECT_EQ(gateway::state().reportLineBuffers.size(), 2u);
    EXPECT_FALSE(reportFileExists());
}

// ------------------------------------------------ deletion on every outcome

class ReportOutcome;

struct OutcomeCase {
    const char* name;
    void (ReportOutcome::*arrange)();
    std::vector<Message> messages;
    int sent;
};

class ReportOutcome : public Report, public ::testing::WithParamInterface<OutcomeCase> {
public:
    void hostRefuses() { hostReadsTheReport(2, textBytes("report rejected")); }
    // The host takes the file and never answers; the user cancels.
    void hostNeverAnswers() {
        platform.host = [this](std::vector<std::byte>&) { seen = reportFile(); };
        platform.waits = {WaitResult::TimedOut};
        platform.answers = {TimeoutAnswer::Cancel};
    }
    void blockTooSmall() {
        platform.block.assign(16, std::byte{0xAA});
        resetModuleState(platform, dir, "H1");
    }
};

TEST_P(ReportOutcome, FileIsDeletedWhateverTheCallGave) {
    const OutcomeCase& c = GetParam();
    (this->*c.arrange)();
    sd::pushString("a title longer than the small block");
    sd::pushStrings(1, 2, {"l1", "l2"});
    run(L"setReport");
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(requestsSent(), c.sent);
    if (c.sent == 1) {
        EXPECT_EQ(seen, "l1\r\nl2\r\n");
    }
    expectFileDeleted();
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ReportOutcome,
    ::testing::Values(OutcomeCase{"HostRefuses", &ReportOutcome::hostRefuses, {error999("report rejected\n")}, 1},
                      OutcomeCase{"CanceledOnTimeOut", &ReportOutcome::hostNeverAnswers,
                                  {error999("Function call canceled on time-out\n")}, 1},
                      OutcomeCase{"RequestTooLarge", &ReportOutcome::blockTooSmall,
                                  {error999("setReport: the request does not fit in the shared memory block\n")}, 0}),
    caseName<OutcomeCase>);

// --------------------------------------------------------------- refusals

struct RefusalCase {
    const char* name;
    Push title, lines;
    std::string message;
};

class ReportRefusal : public Report, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ReportRefusal, IsReportedWithNoFileAndNothingSent) {
    const RefusalCase& c = GetParam();
    hostReadsTheReport();
    c.title();
    c.lines();
    run(L"setReport");
    EXPECT_EQ(messages(), (std::vector<Message>{error999(c.message)}));
    EXPECT_EQ(requestsSent(), 0);
    EXPECT_FALSE(reportFileExists());
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);
}

const Push kTitle = text("T");
const Push kLines = texts(1, 2, {"a", "b"});
const std::string kNotStrings = "setReport: wrong type for input argument 2: a string vector was expected\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportRefusal,
    ::testing::Values(
        RefusalCase{"TitleDouble", [] { sd::pushDouble(1); }, kLines,
                    "setReport: wrong type for input argument 1: a string was expected\n"},
        RefusalCase{"TitleRow", texts(1, 2, {"a", "b"}), kLines, "setReport: expected string for argument 1\n"},
        // Argument 1 is read before argument 2 is looked at.
        RefusalCase{"TitleBeforeLines", texts(2, 1, {"a", "b"}), texts(2, 2, {"a", "b", "c", "d"}),
                    "setReport: expected string for argument 1\n"},
        RefusalCase{"LinesEmptyMatrix", kTitle, [] { sd::pushEmpty(); }, kNotStrings},
        RefusalCase{"LinesDouble", kTitle, [] { sd::pushDouble(1); }, kNotStrings},
        RefusalCase{"LinesBoolean", kTitle, [] { sd::pushBoolean(true); }, kNotStrings},
        RefusalCase{"LinesList", kTitle, [] { scilabDoublePushOther(sci_list); }, kNotStrings},
        RefusalCase{"LinesMatrix", kTitle, texts(2, 2, {"a", "b", "c", "d"}),
                    "setReport: expected vector string for argument 2\n"}),
    caseName<RefusalCase>);

// fopen(..., "wb") fails even for root when the name is taken by a directory.
TEST_F(Report, FileThatCannotBeOpenedIsReportedAndNothingSent) {
    std::filesystem::create_directory(kReportFileName);
    hostReadsTheReport();
    sd::pushString("T");
    sd::pushString("line");
    run(L"setReport");
    EXPECT_EQ(messages(),
              (std::vector<Message>{error999("setReport: failed to open temporary report file for writing\n")}));
    EXPECT_EQ(requestsSent(), 0);
    EXPECT_EQ(scilabDoubleAssignedCount(), 0);
}

// ------------------------------------- the name taken by something else

// Whatever else stands under the report file's name: it fails with the
// open-failure message, sends nothing and leaves everything as it was.
class ReportNameTaken : public Report {
protected:
    void expectRefusedUntouched() {
        hostReadsTheReport();
        sd::pushString("T");
        sd::pushStrings(1, 2, {"new 1", "new 2"});
        run(L"setReport");
        EXPECT_EQ(messages(),
                  (std::vector<Message>{error999("setReport: failed to open temporary report file for writing\n")}));
        EXPECT_EQ(requestsSent(), 0);
        EXPECT_EQ(platform.count("deleteReportFile"), 0);
    }
};

TEST_F(ReportNameTaken, ALinkToAnotherFileIsNeitherFollowedNorRemoved) {
    std::ofstream("other.txt") << "keep me";
    std::filesystem::create_symlink("other.txt", kReportFileName);
    expectRefusedUntouched();
    EXPECT_TRUE(std::filesystem::is_symlink(kReportFileName));
    std::ifstream other("other.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), std::istreambuf_iterator<char>()), "keep me");
}

TEST_F(ReportNameTaken, ADanglingLinkCreatesNoTarget) {
    std::filesystem::create_symlink("nowhere.txt", kReportFileName);
    expectRefusedUntouched();
    EXPECT_FALSE(std::filesystem::exists("nowhere.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(kReportFileName));
}

// Opened for writing with nobody reading, a FIFO would hold the call for ever.
TEST_F(ReportNameTaken, AFifoIsNotWaitedOn) {
    ASSERT_EQ(mkfifo(kReportFileName, 0600), 0);
    expectRefusedUntouched();
    EXPECT_EQ(std::filesystem::status(kReportFileName).type(), std::filesystem::file_type::fifo);
}

// A file the user made read-only is not replaced (root could write it).
TEST_F(ReportNameTaken, AReadOnlyFileIsNeitherWrittenNorRemoved) {
    std::ofstream(kReportFileName) << "keep me";
    std::filesystem::permissions(kReportFileName, std::filesystem::perms::owner_read);
    expectRefusedUntouched();
    EXPECT_EQ(reportFile(), "keep me");
}

// The report takes the name's place: the file behind a hard link keeps
// what it held under its other name.
TEST_F(Report, AHardLinkUnderTheNameIsNotWrittenThrough) {
    std::ofstream("other.txt") << "keep me";
    std::filesystem::create_hard_link("other.txt", kReportFileName);
    hostReadsTheReport();
    sd::pushString("T");
    sd::pushString("new");
    run(L"setReport");
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    EXPECT_EQ(seen, "new\r\n");
    expectFileDeleted();
    std::ifstream other("other.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), std::istreambuf_iterator<char>()), "keep me");
}

// A report the file system refuses part of (here: past the process's file
// size limit, as a full disk would) is an error that names the cause; the
// host is not told of a cut report and no draft is left behind.
TEST_F(Report, AReportThatCannotBeWrittenWholeIsNotSent) {
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = 4096;
    const auto previous = signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    hostReadsTheReport();
    sd::pushString("T");
    sd::pushStrings(1, 2, {std::string(3000, 'a'), std::string(3000, 'b')});
    run(L"setReport");
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(messages(),
              (std::vector<Message>{error999("setReport: failed to write the temporary report file: File too large\n")}));
    EXPECT_EQ(requestsSent(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(".")) << "a draft or a report was left behind";
}

// An existing regular file is emptied and written, as it always was.
TEST_F(Report, AnExistingFileIsReplaced) {
    std::ofstream(kReportFileName) << "an older and much longer report\r\n";
    hostReadsTheReport();
    sd::pushString("T");
    sd::pushString("short");
    run(L"setReport");
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    EXPECT_EQ(seen, "short\r\n");
    expectFileDeleted();
}

// ------------------------------------------------ a reply still owed

// A host still serving a cancelled setReport reads the report file until it
// answers: the next setReport writes its own only once that reply is in.
TEST_F(Report, TheReplyOwedIsTakenBeforeTheFileIsWrittenAgain) {
    platform.waits = {WaitResult::TimedOut};
    platform.answers = {TimeoutAnswer::Cancel};
    sd::pushString("first");
    sd::pushString("old line");
    run(L"setReport");
    ASSERT_EQ(messages(), (std::vector<Message>{error999("Function call canceled on time-out\n")}));
    ASSERT_TRUE(gateway::state().link.replyOwed());

    // The late reply comes at the first wait of the next call.
    std::vector<std::optional<std::string>> seenWhileOwed;
    platform.onWait = [&] { seenWhileOwed.push_back(reportFile()); };
    platform.waits = {WaitResult::Signalled};
    hostReadsTheReport();
    nextCall();
    sd::pushString("second");
    sd::pushString("new line");
    run(L"setReport");
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    ASSERT_FALSE(seenWhileOwed.empty());
    EXPECT_EQ(seenWhileOwed.front(), std::nullopt) << "the file was written while the old call was still served";
    EXPECT_EQ(seen, "new line\r\n");
    EXPECT_FALSE(reportFileExists());
}

// ------------------------------------------------------------- API failures

// The sweep's runs write the report file too: the push enters a directory
// of its own, which is left again when the test ends.
class SweepDirectory final : public ::testing::EmptyTestEventListener {
public:
    static void enter() {
        if (!current()) current().emplace();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { current().reset(); }

private:
    static std::optional<OwnWorkingDirectory>& current() {
        static std::optional<OwnWorkingDirectory> directory;
        return directory;
    }
};

[[maybe_unused]] const bool kSweepDirectoryListens = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SweepDirectory);
    return true;
}();

INSTANTIATE_TEST_SUITE_P(Report, ApiSweep,
                         ::testing::Values(SweepCase{"setReport", L"setReport",
                                                     [] {
                                                         SweepDirectory::enter();
                                                         sd::pushString("T");
                                                         sd::pushStrings(1, 2, {"l1", "l2"});
                                                     },
                                                     {}}),
                         sweepCaseName);

}  // namespace
}  // namespace vantorel::testing
