#include "host/check/test_cases.h"

#include <algorithm>

namespace vantorel::host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCaseFile = "expected.json";
constexpr std::string_view kCaseSuffix = ".expected.json";

bool isCaseFile(const fs::path& path) {
    const std::string name = path.filename().string();
    return name == kCaseFile || (name.size() > kCaseSuffix.size() && name.ends_with(kCaseSuffix));
}

// "regression/flash_drum" for root/.../flash_drum.expected.json, "cases/heater" for cases/heater/expected.json.
TestCase caseAt(const fs::path& root, const fs::path& file) {
    // Names start at the searched folder's own name, or at the case file's folder.
    fs::path top = fs::absolute(root).lexically_normal();
    if (!top.has_filename()) top = top.parent_path();
    if (fs::is_regular_file(root)) top = top.parent_path();
    fs::path relative = fs::absolute(file).lexically_normal().lexically_relative(top.parent_path());
    const std::string fileName = relative.filename().string();
    fs::path folder = relative.parent_path();
    std::string name;
    if (fileName == kCaseFile) {
        name = folder.filename().string();
        folder = folder.parent_path();
    } else {
        name = fileName.substr(0, fileName.size() - kCaseSuffix.size());
    }
    return {folder.generic_string(), name, file};
}

}  // namespace

Result<std::vector<TestCase>> findTestCases(const std::vector<std::string>& paths) {
    std::vector<TestCase> cases;
    for (const std::string& given : paths) {
        const fs::path path(given);
        std::error_code error;
        std::vector<fs::path> files;
        if (fs::is_regular_file(path, error)) {
            if (!isCaseFile(path)) return fail(given + " is no case file (expected.json or NAME.expected.json)");
            files.push_back(path);
        } else if (fs::is_directory(path, error)) {
            fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
            for (; !error && it != end; it.increment(error)) {
                const bool hidden = it->path().filename().string().starts_with(".");
                if (it->is_directory(error) && hidden) it.disable_recursion_pending();
                else if (!hidden && it->is_regular_file(error) && isCaseFile(it->path())) files.push_back(it->path());
            }
            if (error) return fail("cannot search " + given + ": " + error.message());
            if (files.empty()) return fail(given + " holds no case (expected.json or NAME.expected.json)");
        } else {
            return fail(given + " does not exist");
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) cases.push_back(caseAt(path, file));
    }
    return cases;
}

Result<CaseFiles> caseFiles(const fs::path& expected, const std::string& unit, const std::string& script) {
    const fs::path folder = expected.parent_path().empty() ? fs::path(".") : expected.parent_path();
    CaseFiles files{folder / (unit.empty() ? "unit.json" : unit), {}};
    const std::string fileName = expected.filename().string();
    if (!script.empty()) {
        files.script = folder / script;
    } else if (fileName != kCaseFile) {
        files.script = folder / (fileName.substr(0, fileName.size() - kCaseSuffix.size()) + ".sce");
    } else {
        std::vector<fs::path> scripts;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == ".sce" && it->is_regular_file(error)) scripts.push_back(it->path());
        if (scripts.size() != 1)
            return fail(expected.string() + ": names no script and its folder holds " + std::to_string(scripts.size()) +
                        " .sce files (give \"script\")");
        files.script = scripts.front();
    }
    for (const fs::path& needed : {files.unit, files.script})
        if (!fs::is_regular_file(needed)) return fail(expected.string() + ": " + needed.string() + " does not exist");
    return files;
}

}  // namespace vantorel::host
