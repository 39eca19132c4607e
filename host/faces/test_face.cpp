// The test face: every regression case found in its paths, run side by
// side and reported (regression.h).
#include <CLI/CLI.hpp>

#include "host/check/regression.h"
#include "host/face.h"
#include "host/faces/face_options.h"

namespace vantorel::host {
namespace {

class TestFace final : public Face {
public:
    TestFace() { test_.jobs = defaultJobs(); }

    CLI::App& add(CLI::App& app) override {
        CLI::App* sub =
            app.add_subcommand("test", "Runs every regression case (an expected-results file) found in PATHs.");
        sub->allow_extras();
        sub->add_option("path", test_.paths, "a case file, or a folder searched for them (default: the current folder)")
            ->type_name("PATH");
        sub->add_option("--junit", test_.junit, "write a JUnit XML report for CI servers")->type_name("FILE");
        addScilabOptions(*sub, test_.scilab, test_.gateway);
        sub->add_option("--jobs", test_.jobs, "cases at a time, each with a Scilab of its own (default: one per CPU)")
            ->check(CLI::PositiveNumber);
        sub->add_option("--timeout", test_.timeout,
                        "ends a case that runs longer, as one that could not run (default: no limit; "
                        "a case file's \"timeout\" is that case's own)")
            ->type_name("SECONDS")
            ->check(CLI::PositiveNumber);
        return *sub;
    }

    std::string checkOptions() override {
        if (test_.paths.empty()) test_.paths.push_back(".");
        return {};
    }

    int run() override { return runTestCases(test_); }

private:
    TestCommand test_;
};

const bool registered = registerFace<TestFace>(kTestRank);

}  // namespace
}  // namespace vantorel::host
