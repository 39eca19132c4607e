// The JUnit XML report that CI servers read: one test suite, a test case
// per regression case, a failure or an error element where one did not pass.
#pragma once

#include <string>
#include <vector>

namespace vantorel::host {

struct CaseReport {
    enum class Verdict { passed, failed, error };
    std::string suite;    // the case's folder, the report's classname
    std::string name;
    double seconds = 0;
    Verdict verdict = Verdict::passed;
    std::string message;  // failed: a line that says how; error: why the case could not run
    std::string details;  // failed: the difference table
};

// The whole document; texts are escaped, and bytes XML 1.0 cannot hold
// (control characters, invalid UTF-8) are replaced.
std::string junitXml(const std::string& suiteName, const std::vector<CaseReport>& cases);

}  // namespace vantorel::host
