// The ID file: which bytes of its first line make the host's object name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "fake_platform.h"
#include "hostlink/host_link.h"
#include "hostlink/id_file.h"
#include "hostlink/messages.h"
#include "tests/common/temp_dir.h"

namespace vantorel {
namespace {

using testing::FakePlatform;
using testing::TempDir;

struct IdCase {
    const char* name;
    std::string bytes;  // the file's content
    std::string id;     // the name the mapping is opened with
};

class IdFile : public ::testing::TestWithParam<IdCase> {};

TEST_P(IdFile, NamesTheMappingAndEvents) {
    const IdCase& c = GetParam();
    TempDir dir;
    FakePlatform platform;
    HostLink link(platform);
    link.attach(dir.write("ID", c.bytes).c_str());
    ASSERT_EQ(platform.log.size(), 4u);
    EXPECT_EQ(platform.log[0], "openMapping(" + c.id + ")");
    EXPECT_EQ(platform.log[2], "openEvent(" + c.id + "_in)");
    EXPECT_EQ(platform.log[3], "openEvent(" + c.id + "_out)");
    EXPECT_EQ(link.initError(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdFile,
    ::testing::Values(IdCase{"CrLf", "vantorel_42\r\nsecond line\r\n", "vantorel_42"},
                      IdCase{"Lf", "vantorel_42\nsecond", "vantorel_42"},
                      IdCase{"NoLineBreak", "vantorel_42", "vantorel_42"},
                      IdCase{"Nul", std::string("abc\0def", 7), "abc"},
                      IdCase{"LeadingControlByteGivesEmptyId", "\tabc\n", ""},
                      IdCase{"EmptyFile", "", ""},
                      IdCase{"DelIsKept", "ab\x7f" "cd\n", "ab\x7f" "cd"},
                      IdCase{"Byte80EndsIt", "ab\x80" "cd\n", "ab"},
                      IdCase{"ByteFFEndsIt", "ab\xff" "cd", "ab"},
                      IdCase{"Utf8EndsItAtItsFirstByte", "caf\xc3\xa9", "caf"},
                      IdCase{"TrailingSpacesKept", "name  \n", "name  "},
                      IdCase{"SpaceAndPunctuationKept", " a-b.c_d~ \n", " a-b.c_d~ "}),
    [](const auto& info) { return std::string(info.param.name); });

// The name is read no further than the longest name an object can have: a
// file of megabytes without a line break costs a few hundred bytes' read.
TEST(IdFile, ANameLongerThanAnyObjectNameIsRefusedUnread) {
    const std::string longest(kLongestId, 'n');
    for (const auto& [bytes, tooLong] : std::vector<std::pair<std::string, bool>>{
             {longest + "\n", false}, {longest, false}, {longest + "n", true}, {longest + std::string(8 << 20, 'n'), true}}) {
        TempDir dir;
        FakePlatform platform;
        HostLink link(platform);
        const std::string path = dir.write("ID", bytes);
        link.attach(path.c_str());
        EXPECT_EQ(link.initError(), tooLong ? msg::kIdTooLong : "") << bytes.size();
        EXPECT_EQ(platform.log.empty(), tooLong);

        std::FILE* file = std::fopen(path.c_str(), "r");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(readIdFile(file).tooLong, tooLong);
        EXPECT_LE(std::ftell(file), long(kLongestId + 1)) << "read past the longest name";
        std::fclose(file);
    }
}

TEST(IdFile, MissingFileIsAnAttachFailureWithoutPlatformCalls) {
    TempDir dir;
    FakePlatform platform;
    HostLink link(platform);
    link.attach(dir.file("ID").c_str());
    EXPECT_EQ(link.initError(), "Internal error: Failed to open ID file");
    EXPECT_TRUE(platform.log.empty());
}

// The second line names the host's process only in its exact form behind
// an LF; anything else leaves the ID as it was and the host unwatched.
struct ProcessLineCase {
    const char* name;
    std::string bytes;
    std::string hostState;  // the look at attach, empty when none
};

class ProcessLine : public ::testing::TestWithParam<ProcessLineCase> {};

TEST_P(ProcessLine, IsReadOnlyInItsExactForm) {
    const ProcessLineCase& c = GetParam();
    TempDir dir;
    FakePlatform platform;
    HostLink link(platform);
    link.attach(dir.write("ID", c.bytes).c_str());
    EXPECT_EQ(link.initError(), "");
    EXPECT_EQ(platform.log[0], "openMapping(H1)");
    EXPECT_EQ(platform.count("hostState"), c.hostState.empty() ? 0 : 1);
    if (!c.hostState.empty()) {
        EXPECT_EQ(platform.log.back(), c.hostState);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessLine,
    ::testing::Values(ProcessLineCase{"PidAndStartTime", "H1\n4242 99\n", "hostState(4242,99)"},
                      ProcessLineCase{"WithoutFinalLf", "H1\n1 18446744073709551615", "hostState(1,18446744073709551615)"},
                      ProcessLineCase{"AfterCrLf", "H1\r\n4242 99\n", ""},
                      ProcessLineCase{"PidAlone", "H1\n4242\n", ""},
                      ProcessLineCase{"PidZero", "H1\n0 99\n", ""},
                      ProcessLineCase{"NegativePid", "H1\n-4242 99\n", ""},
                      ProcessLineCase{"PidPastInt32", "H1\n2147483648 99\n", ""},
                      ProcessLineCase{"LeadingBlank", "H1\n 4242 99\n", ""},
                      ProcessLineCase{"TwoBlanks", "H1\n4242  99\n", ""},
                      ProcessLineCase{"ThirdField", "H1\n4242 99 7\n", ""},
                      ProcessLineCase{"TrailingCr", "H1\n4242 99\r\n", ""},
                      ProcessLineCase{"Words", "H1\nsecond line\n", ""},
                      ProcessLineCase{"NameEndsAtNul", std::string("H1\0" "4242 99\n", 11), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a regular file is read: anything else under the name, a FIFO above
// all (opening one for reading waits for a writer), is no ID file.
struct NotAFileCase {
    const char* name;
    void (*make)(const std::string& path);
};

class NotARegularFile : public ::testing::TestWithParam<NotAFileCase> {};

TEST_P(NotARegularFile, IsRefusedWithoutWaitingOrPlatformCalls) {
    TempDir dir;
    GetParam().make(dir.file("ID"));
    FakePlatform platform;
    HostLink link(platform);
    link.attach(dir.file("ID").c_str());
    EXPECT_EQ(link.initError(), msg::kNoIdFile);
    EXPECT_TRUE(platform.log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotARegularFile,
    ::testing::Values(NotAFileCase{"Fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
                      NotAFileCase{"Directory", [](const std::string& path) { std::filesystem::create_directory(path); }},
                      NotAFileCase{"LinkToADevice",
                                   [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IdFile, LinkToARegularFileIsRead) {
    TempDir dir;
    const std::string target = dir.write("elsewhere", "H1\n");
    std::filesystem::create_symlink(target, dir.file("ID"));
    FakePlatform platform;
    HostLink link(platform);
    link.attach(dir.file("ID").c_str());
    EXPECT_EQ(link.initError(), "");
    EXPECT_EQ(platform.log[0], "openMapping(H1)");
}

}  // namespace
}  // namespace vantorel
