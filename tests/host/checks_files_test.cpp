// The files around regression checks and sweeps run elsewhere: job lines
// as a shell reads them, the runs folder's plan, the JUnit report's
// escaping, where cases are found, and the CSV read back for a plot.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "host/check/junit_report.h"
#include "host/check/test_cases.h"
#include "host/sweep/job_file.h"
#include "host/sweep/sweep_plot.h"
#include "tests/common/temp_dir.h"

namespace vantorel::host {
namespace {

namespace fs = std::filesystem;

// What /bin/sh makes of a command line: its standard output.
std::string shellOutput(const std::string& line) {
    FILE* pipe = popen(line.c_str(), "r");
    std::string out;
    char buffer[256];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

TEST(ShellQuoted, EveryTextIsOneWordAsItStands) {
    for (const std::string text : {"plain", "two words", "it's", "'", "''", "$HOME", "`id`", "$(id)", "a\\b", "\"q\"",
                                   "*", "; rm -rf x", "", "tab\there", "feeds[0].temperature=360"})
        EXPECT_EQ(shellOutput("printf '%s|' " + shellQuoted(text) + " " + shellQuoted(text)), text + "|" + text + "|")
            << text;
}

JobCommand command(const testing::TempDir& dir) {
    return {"/opt/v host/vantorel-host", dir.write("unit.json", "{}"), dir.file("s.sce"), "", ""};
}

TEST(EmitJobs, ALineARunInItsOwnFolderAndThePlanReadsBack) {
    testing::TempDir dir;
    const SweepPlan plan{"feeds[0].flow", {"feeds[0].temperature=300"}, {{"1", ""}, {"2.5", ""}}};
    ASSERT_TRUE(emitJobs(command(dir), plan, dir.file("jobs.txt"), dir.file("runs")));
    std::ifstream jobs(dir.file("jobs.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(jobs, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    const std::string runs = (dir.path() / "runs").string();
    EXPECT_EQ(lines[1], "mkdir -p '" + runs + "/run-0002' && cd '" + runs + "/run-0002' && exec '/opt/v host/vantorel-host' run '" +
                            runs + "/unit.json' '" + dir.file("s.sce") +
                            "' --set 'feeds[0].temperature=300' --set 'feeds[0].flow=2.5' --results results.json >output.txt 2>&1");
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "runs" / kRunsUnitFile));
    const Result<SweepPlan> read = readSweepPlan(dir.file("runs"));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->key, "feeds[0].flow");
    EXPECT_EQ(read->sets, plan.sets);
    ASSERT_EQ(read->runs.size(), 2u);
    EXPECT_EQ(read->runs[1].value, "2.5");
    EXPECT_EQ(read->runs[1].directory, "run-0002");
}

TEST(EmitJobs, WhatWouldBreakALineOrMixTwoSweepsIsRefused) {
    testing::TempDir dir;
    SweepPlan plan{"feeds[0].flow", {}, {{"1", ""}}};
    JobCommand broken = command(dir);
    broken.script = dir.file("two\nlines.sce");
    EXPECT_FALSE(emitJobs(broken, plan, dir.file("jobs.txt"), dir.file("runs")));
    plan.sets = {"name=a\rb"};
    EXPECT_FALSE(emitJobs(command(dir), plan, dir.file("jobs.txt"), dir.file("runs")));
    plan.sets.clear();
    ASSERT_TRUE(emitJobs(command(dir), plan, dir.file("jobs.txt"), dir.file("runs")));
    const Status again = emitJobs(command(dir), plan, dir.file("jobs.txt"), dir.file("runs"));
    ASSERT_FALSE(again);
    EXPECT_NE(again.error().find("already holds files"), std::string::npos);
    // A plan whose run folders lie outside its own is no plan of ours.
    dir.write("runs/sweep.json", R"({"key": "k", "set": [], "runs": [{"value": "1", "directory": "../elsewhere"}]})");
    EXPECT_FALSE(readSweepPlan(dir.file("runs")));
}

TEST(JunitXml, CountsAndEscapedTexts) {
    std::vector<CaseReport> cases(3);
    cases[0].name = "a&b";
    cases[1].name = "b";
    cases[1].verdict = CaseReport::Verdict::failed;
    cases[1].message = "1 difference";
    cases[1].details = "  log[0]  \"<x>\" 'y'\x01 \xff\n";
    cases[2].name = "c";
    cases[2].verdict = CaseReport::Verdict::error;
    cases[2].message = "bad \"unit\"";
    const std::string xml = junitXml("suite", cases);
    EXPECT_NE(xml.find("<testsuites name=\"suite\" tests=\"3\" failures=\"1\" errors=\"1\""), std::string::npos);
    EXPECT_NE(xml.find("<testcase name=\"a&amp;b\""), std::string::npos);
    EXPECT_NE(xml.find("  log[0]  &quot;&lt;x&gt;&quot; &apos;y&apos;\xEF\xBF\xBD \xEF\xBF\xBD\n</failure>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<error message=\"bad &quot;unit&quot;\""), std::string::npos);
    EXPECT_NE(junitXml("s", {}).find("tests=\"0\""), std::string::npos);
}

TEST(FindTestCases, NamesFromTheSearchedFolderHiddenFoldersLeftOut) {
    testing::TempDir dir;
    fs::create_directories(dir.path() / "cases/heater");
    fs::create_directories(dir.path() / "cases/.git");
    dir.write("cases/heater/expected.json", "{}");
    dir.write("cases/flash.expected.json", "{}");
    dir.write("cases/.git/expected.json", "{}");
    dir.write("cases/notes.json", "{}");
    const Result<std::vector<TestCase>> found = findTestCases({dir.file("cases")});
    ASSERT_TRUE(found) << found.error();
    ASSERT_EQ(found->size(), 2u);
    EXPECT_EQ((*found)[0].suite + "|" + (*found)[0].name, "cases|flash");
    EXPECT_EQ((*found)[1].suite + "|" + (*found)[1].name, "cases|heater");
    EXPECT_FALSE(findTestCases({dir.file("cases/notes.json")}));
    EXPECT_FALSE(findTestCases({dir.file("cases/.git/none")}));
    fs::create_directories(dir.path() / "empty");
    EXPECT_FALSE(findTestCases({dir.file("empty")}));
}

TEST(CaseFiles, TheNamedFilesElseTheOnesBesideIt) {
    testing::TempDir dir;
    dir.write("unit.json", "{}");
    dir.write("flash.sce", "");
    dir.write("other.sce", "");
    const fs::path named = dir.file("flash.expected.json"), folder = dir.file("expected.json");
    ASSERT_TRUE(caseFiles(named, "", ""));
    EXPECT_EQ(caseFiles(named, "", "")->script, dir.path() / "flash.sce");
    EXPECT_EQ(caseFiles(folder, "", "other.sce")->script, dir.path() / "other.sce");
    const Result<CaseFiles> twoScripts = caseFiles(folder, "", "");  // which of the two?
    ASSERT_FALSE(twoScripts);
    EXPECT_NE(twoScripts.error().find("2 .sce files"), std::string::npos);
    EXPECT_FALSE(caseFiles(named, "missing.json", ""));
}

TEST(ReadCsv, QuotedFieldsAndLineEndsAsTheSweepWritesThem) {
    testing::TempDir dir;
    const Result<std::vector<std::vector<std::string>>> rows =
        readCsv(dir.write("t.csv", "x [K],\"a, \"\"b\"\"\",c\r\n1,\"two\nlines\",\n3,4,5"));
    ASSERT_TRUE(rows) << rows.error();
    const std::vector<std::vector<std::string>> expected{{"x [K]", "a, \"b\"", "c"}, {"1", "two\nlines", ""}, {"3", "4", "5"}};
    EXPECT_EQ(*rows, expected);
    EXPECT_FALSE(readCsv(dir.write("u.csv", "a,\"b\n")));
}

}  // namespace
}  // namespace vantorel::host
