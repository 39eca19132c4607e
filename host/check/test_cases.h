// Where the test command finds its cases. A case is an expected-results
// file named expected.json or NAME.expected.json; the unit file and the
// script are the ones it names ("unit", "script", relative to its folder),
// else unit.json beside it and, for NAME.expected.json, NAME.sce, for
// expected.json, the one .sce file beside it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/result.h"

namespace vantorel::host {

struct TestCase {
    std::string suite;  // the folders from the searched path's own name down, "regression"
    std::string name;   // "flash_drum"
    std::filesystem::path expected;
};

// The cases in each path (a case file, or a folder searched through, its
// hidden folders left out), in the order of their paths; a failure for a
// path that does not exist or holds no case.
Result<std::vector<TestCase>> findTestCases(const std::vector<std::string>& paths);

struct CaseFiles {
    std::filesystem::path unit, script;
};

// The unit file and script of a case whose file names them as given.
Result<CaseFiles> caseFiles(const std::filesystem::path& expected, const std::string& unit, const std::string& script);

}  // namespace vantorel::host
