// The ID file: which bytes of its first line make the host's object name.
#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "hostlink/host_link.h"
#include "hostlink/messages.h"
#include "temp_dir.h"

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

TEST(IdFile, MissingFileIsAnAttachFailureWithoutPlatformCalls) {
    TempDir dir;
    FakePlatform platform;
    HostLink link(platform);
    link.attach(dir.file("ID").c_str());
    EXPECT_EQ(link.initError(), "Internal error: Failed to open ID file");
    EXPECT_TRUE(platform.log.empty());
}

}  // namespace
}  // namespace vantorel
