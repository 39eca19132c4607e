#include "host/sweep/job_file.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "common/exact_number.h"

#include "host/engine/file_text.h"
#include "host/option_names.h"

namespace vantorel::host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string runDirectory(std::size_t index, std::size_t count) {
    const std::size_t width = std::max<std::size_t>(4, std::to_string(count).size());
    std::string number = std::to_string(index + 1);
    return "run-" + std::string(width - number.size(), '0') + number;
}

bool oneLine(std::string_view text) { return text.find_first_of("\n\r") == std::string_view::npos; }

std::string jobLine(const JobCommand& command, const SweepPlan& plan, const SweepPlan::Run& run, const fs::path& runs) {
    const std::string folder = shellQuoted((runs / run.directory).string());
    const auto option = [](const char* name, std::string_view value) {
        return std::string(" ") + name + " " + shellQuoted(value);
    };
    std::string line = "mkdir -p " + folder + " && cd " + folder + " && exec " + shellQuoted(command.program.string()) +
                       " " + kRunCommand + " " + shellQuoted((runs / kRunsUnitFile).string()) + " " +
                       shellQuoted(command.script.string());
    for (const std::string& set : plan.sets) line += option(kSetOption, set);
    line += option(kSetOption, plan.key + "=" + run.value);
    if (!command.scilab.empty()) line += option(kScilabOption, command.scilab);
    if (!command.gateway.empty()) line += option(kGatewayOption, command.gateway);
    if (command.timeout > 0) line += option("--timeout", exactNumberText(command.timeout));
    return line + " " + kResultsOption + " " + kRunResultsFile + " >" + kRunOutputFile + " 2>&1\n";
}

// One task of the array per line of the job file, each its line run by sh.
std::string slurmScript(const JobCommand& command, const fs::path& jobFile, const fs::path& runs, std::size_t count) {
    std::string script = "#!/bin/sh\n"
                         "# A job array of vantorel-host runs, one task a line of " + jobFile.filename().string() +
                         "; then: vantorel-host collect " + shellQuoted(runs.string()) + " --csv FILE\n"
                         "#SBATCH --job-name=vantorel-sweep\n"
                         "#SBATCH --array=1-" + std::to_string(count) + "\n"
                         "#SBATCH --ntasks=1\n"
                         "#SBATCH --cpus-per-task=1\n";
    // The run's own limit, and a minute for Scilab to start and end around it.
    if (command.timeout > 0)
        script += "#SBATCH --time=" + std::to_string(static_cast<long long>(std::ceil(command.timeout / 60)) + 1) + "\n";
    return script + "#SBATCH --output=\"" + (runs / "slurm-%A_%a.out").string() + "\"\n" +
           "sed -n \"${SLURM_ARRAY_TASK_ID}p\" " + shellQuoted(jobFile.string()) + " | sh\n";
}

}  // namespace

fs::path slurmScriptOf(const fs::path& jobFile) { return fs::path(jobFile).replace_extension(".sbatch"); }

std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

Status emitJobs(const JobCommand& given, const SweepPlan& givenPlan, const fs::path& jobFile, const fs::path& runsFolder) {
    JobCommand command = given;
    SweepPlan plan = givenPlan;
    // Absolute paths: a job runs in its own folder, maybe on another machine with the same file system.
    command.program = fs::absolute(command.program);
    command.script = fs::absolute(command.script);
    if (!command.scilab.empty()) command.scilab = fs::absolute(command.scilab).string();
    if (!command.gateway.empty()) command.gateway = fs::absolute(command.gateway).string();
    const fs::path runs = fs::absolute(runsFolder).lexically_normal();
    std::vector<std::string> words{command.program.string(), command.script.string(), command.scilab, command.gateway,
                                   runs.string(), plan.key};
    words.insert(words.end(), plan.sets.begin(), plan.sets.end());
    for (const SweepPlan::Run& run : plan.runs) words.push_back(run.value);
    for (const std::string& word : words)
        if (!oneLine(word)) return fail("cannot put \"" + word + "\" on one line of a job file: it holds a line break");

    std::error_code error;
    if (fs::exists(runs, error) && !fs::is_empty(runs, error))
        return fail(runs.string() + " already holds files: give another --runs-dir, or remove it");
    fs::create_directories(runs, error);
    if (error) return fail("cannot make " + runs.string() + ": " + error.message());
    fs::copy_file(given.unitFile, runs / kRunsUnitFile, error);
    if (error) return fail("cannot copy " + given.unitFile.string() + " to " + runs.string() + ": " + error.message());

    Json runsJson = Json::array();
    for (std::size_t i = 0; i < plan.runs.size(); ++i) {
        plan.runs[i].directory = runDirectory(i, plan.runs.size());
        runsJson.push_back({{"value", plan.runs[i].value}, {"directory", plan.runs[i].directory}});
    }
    const std::string planText = Json{{"key", plan.key}, {"set", plan.sets}, {"runs", runsJson}}.dump(2) + "\n";
    if (Status written = writeFileText(runs / kPlanFile, planText); !written) return written;
    std::string lines;
    for (const SweepPlan::Run& run : plan.runs) lines += jobLine(command, plan, run, runs);
    if (Status written = writeFileText(jobFile, lines); !written) return written;
    if (!command.slurm) return {};
    return writeFileText(slurmScriptOf(jobFile), slurmScript(command, fs::absolute(jobFile), runs, plan.runs.size()));
}

Result<SweepPlan> readSweepPlan(const fs::path& runsFolder) {
    const fs::path file = runsFolder / kPlanFile;
    const Result<std::string> text = readFileText(file);
    if (!text) return fail(text.error() + " (is " + runsFolder.string() + " the runs folder of sweep --emit-jobs?)");
    SweepPlan plan;
    try {
        const Json document = Json::parse(*text);
        plan.key = document.at("key").get<std::string>();
        plan.sets = document.at("set").get<std::vector<std::string>>();
        for (const Json& run : document.at("runs"))
            plan.runs.push_back({run.at("value").get<std::string>(), run.at("directory").get<std::string>()});
    } catch (const Json::exception& e) {
        return fail(file.string() + ": not a sweep plan: " + e.what());
    }
    for (const SweepPlan::Run& run : plan.runs)
        if (run.directory.empty() || run.directory.find('/') != std::string::npos || run.directory.starts_with("."))
            return fail(file.string() + ": not a sweep plan: a run folder " + run.directory + " outside the runs folder");
    return plan;
}

}  // namespace vantorel::host
