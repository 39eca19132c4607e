// The Windows command line Scilab is started with: each argument comes back
// whole from the system's parser (checked so under Wine by
// tests/windows/command_line_check.cpp); here, the quoting itself.
#include <gtest/gtest.h>

#include "host/engine/windows_command_line.h"

namespace vantorel::host {
namespace {

struct Quoting {
    std::vector<std::string> argv;
    std::string line;
};

TEST(WindowsCommandLine, QuotesWhatTheParserWouldSplitOrUnescape) {
    const std::vector<Quoting> cases = {
        {{"C:\\p\\s.exe", "-nb", "-f", "C:\\t\\run.sce"}, R"("C:\p\s.exe" -nb -f C:\t\run.sce)"},
        {{"C:\\Program Files\\s.exe", "a b", ""}, R"("C:\Program Files\s.exe" "a b" "")"},
        {{"C:\\s.exe", "say \"hi\""}, R"("C:\s.exe" "say \"hi\"")"},
        {{"C:\\s.exe", "dir with space\\"}, R"("C:\s.exe" "dir with space\\")"},
        {{"C:\\s.exe", "a\\\\\"b"}, R"("C:\s.exe" "a\\\\\"b")"},
        {{"C:\\s.exe", "back\\slash"}, R"("C:\s.exe" back\slash)"},
        {{"C:\\s.exe", "tab\there"}, "\"C:\\s.exe\" \"tab\there\""},
    };
    for (const Quoting& c : cases) {
        const Result<std::string> line = windowsCommandLine(c.argv);
        ASSERT_TRUE(line) << c.line;
        EXPECT_EQ(*line, c.line);
    }
}

TEST(WindowsCommandLine, RefusesWhatCannotNameAProgram) {
    for (const std::vector<std::string>& argv :
         std::vector<std::vector<std::string>>{{}, {""}, {"C:\\a\"b.exe", "x"}})
        EXPECT_FALSE(windowsCommandLine(argv));
}

}  // namespace
}  // namespace vantorel::host
