#include "host/emulator_faces.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "emulator/results.h"
#include "emulator/unit_file.h"
#include "host/check_faces.h"
#include "host/diagnostics.h"
#include "host/scilab_run.h"

namespace vantorel::host {

namespace em = vantorel::emulator;

Result<std::vector<em::Override>> overrides(const std::vector<std::string>& sets) {
    std::vector<em::Override> all;
    for (const std::string& set : sets) {
        const std::optional<em::Override> o = em::parseOverride(set);
        if (!o) return fail("--set needs KEY=VALUE, not \"" + set + "\"");
        all.push_back(*o);
    }
    return all;
}

// Scilab and the loader, found once for every run.
Result<RunOptions> runOptions(const EmulatorOptions& e) {
    const Result<std::filesystem::path> scilab = findScilab(e.scilab);
    if (!scilab) return scilab.failure();
    const Result<std::filesystem::path> loader = findLoader(e.gateway);
    if (!loader) return loader.failure();
    RunOptions options;
    options.scilab = *scilab;
    options.loader = *loader;
    options.script = e.script;
    return options;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char ch : text) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return quoted + "\"";
}

std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// A column's name with its unit, "Liquid.temperature [K]"; none for a text.
std::string withUnit(const std::string& name, const std::string& unit) {
    return unit.empty() ? name : name + " [" + unit + "]";
}

// The unit of a feed's key (feeds[0].temperature: K), else none.
std::string feedKeyUnit(const std::string& key) {
    if (key.rfind("feeds[", 0) != 0) return "";
    const std::pair<const char*, const char*> units[] = {
        {"temperature", "K"}, {"pressure", "Pa"}, {"flow", "mol/s"}, {"composition", "-"}};
    const std::string last = key.substr(key.rfind('.') + 1);
    for (const auto& [name, unit] : units)
        if (last.rfind(name, 0) == 0) return unit;
    return "";
}

// The sweep's columns: the varied value, how the run ended, then each
// product's figures and each output parameter, each with its unit.
std::vector<std::string> csvHeader(const std::string& key, const em::Unit& unit) {
    std::vector<std::string> header{withUnit(key, feedKeyUnit(key)), "completed", "error"};
    const std::pair<const char*, const char*> figures[] = {
        {"flow", "mol/s"}, {"temperature", "K"}, {"pressure", "Pa"}, {"vaporFraction", "-"}, {"enthalpy", "J/mol"}};
    for (const std::string& product : unit.products) {
        for (const auto& [figure, figureUnit] : figures) header.push_back(withUnit(product + "." + figure, figureUnit));
        for (const std::string& compound : unit.compounds) header.push_back(withUnit(product + ".x." + compound, "-"));
    }
    for (const em::Parameter& p : unit.parameters)
        if (p.mode == em::ParameterMode::output) header.push_back(withUnit(p.name, p.unit));
    return header;
}

std::vector<std::string> csvRow(double value, const em::Unit& unit, const em::RunResult& result) {
    std::vector<std::string> row{number(value), result.end.completed ? "1" : "0", result.end.error};
    for (std::size_t i = 0; i < unit.products.size(); ++i) {
        const em::Product* product = i < result.outcome.products.size() ? &result.outcome.products[i] : nullptr;
        const auto& s = product ? product->state : std::nullopt;
        for (double figure : {s ? s->flow : 0, s ? s->temperature : 0, s ? s->pressure : 0,
                              s ? s->vaporFraction : 0, s ? s->enthalpy : 0})
            row.push_back(s ? number(figure) : "");
        for (std::size_t c = 0; c < unit.compounds.size(); ++c)
            row.push_back(s && c < s->composition.size() ? number(s->composition[c]) : "");
    }
    for (const em::Parameter& p : result.outcome.parameters) {
        if (p.mode != em::ParameterMode::output) continue;
        switch (p.value.kind) {
        case em::ParameterKind::real: row.push_back(number(p.value.real)); break;
        case em::ParameterKind::integer: row.push_back(std::to_string(p.value.integer)); break;
        case em::ParameterKind::boolean: row.push_back(p.value.boolean ? "true" : "false"); break;
        case em::ParameterKind::text: row.push_back(p.value.text); break;
        }
    }
    return row;
}

std::string csvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + csvField(fields[i]);
    return line + "\n";
}

namespace {

// KEY=FROM:TO:N as the key and its N values, evenly spaced.
Result<std::pair<std::string, std::vector<double>>> parseVary(const std::string& text) {
    const std::optional<em::Override> o = em::parseOverride(text);
    double from = 0, to = 0;
    int count = 0;
    char end = 0;
    if (!o || std::sscanf(o->value.c_str(), "%lf:%lf:%d%c", &from, &to, &count, &end) != 3 || count < 1)
        return fail("--vary needs KEY=FROM:TO:N with N at least 1, not \"" + text + "\"");
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(count == 1 ? from : from + (to - from) * i / (count - 1));
    return std::pair{o->path, std::move(values)};
}

}  // namespace

int runFace(const RunCommand& run) {
    const Result<std::vector<em::Override>> sets = overrides(run.emulator.sets);
    if (!sets) return failWith(kExitUsage, sets.error());
    const Result<em::LoadedUnit> loaded = em::loadUnitFile(run.emulator.unitFile, *sets);
    if (!loaded) return failWith(kExitUsage, loaded.error());
    Result<RunOptions> options = runOptions(run.emulator);
    if (!options) return failWith(kExitUsage, options.error());
    options->keepDirectory = run.keepDirectory;

    std::string directory;
    std::fflush(stdout);
    const em::RunResult result = runScript(*loaded, *options, &directory);
    std::fputs(("\n" + em::summaryText(loaded->unit, result)).c_str(), stdout);
    if (run.keepDirectory) std::printf("\nworking directory kept: %s\n", directory.c_str());
    if (!run.results.empty()) {
        std::ofstream file(run.results, std::ios::binary | std::ios::trunc);
        file << em::resultsJson(loaded->unit, result);
        if (!file) return failWith(kExitUsage, "cannot write " + run.results);
    }
    return checkedRunExit(run, *loaded, result, result.end.completed ? kExitOk : kExitFailed);
}

int sweepFace(const SweepCommand& sweep) {
    const Result<std::vector<em::Override>> sets = overrides(sweep.emulator.sets);
    if (!sets) return failWith(kExitUsage, sets.error());
    const auto varied = parseVary(sweep.vary);
    if (!varied) return failWith(kExitUsage, varied.error());
    // Every run's unit is checked before the first one starts.
    std::vector<em::LoadedUnit> units;
    for (double value : varied->second) {
        std::vector<em::Override> all = *sets;
        all.push_back({varied->first, number(value)});
        Result<em::LoadedUnit> loaded = em::loadUnitFile(sweep.emulator.unitFile, all);
        if (!loaded) return failWith(kExitUsage, loaded.error());
        units.push_back(std::move(loaded).value());
    }
    if (!sweep.emitJobs.empty()) return emitJobsFace(sweep, varied->first, varied->second);
    if (const Status plot = checkSweepPlot(sweep, varied->first, units.front().unit); !plot)
        return failWith(kExitUsage, plot.error());
    Result<RunOptions> options = runOptions(sweep.emulator);
    if (!options) return failWith(kExitUsage, options.error());
    options->scilabOutput = "/dev/null";  // parallel runs would mix their output
    std::ofstream file(sweep.csv, std::ios::binary | std::ios::trunc);
    if (!file) return failWith(kExitUsage, "cannot write " + sweep.csv);

    // Each run has its own working directory and object names.
    std::vector<em::RunResult> results(units.size());
    std::atomic<std::size_t> next{0}, done{0};
    std::mutex progress;
    const bool terminal = isatty(STDERR_FILENO);
    auto worker = [&] {
        for (std::size_t i; (i = next++) < units.size();) {
            results[i] = runScript(units[i], *options);
            const std::size_t finished = ++done;
            std::lock_guard lock(progress);
            if (terminal) std::fprintf(stderr, "\rsweep: %zu of %zu runs done", finished, units.size());
        }
    };
    std::vector<std::thread> workers;
    for (unsigned j = 0; j < std::min<std::size_t>(sweep.jobs, units.size()); ++j) workers.emplace_back(worker);
    for (std::thread& t : workers) t.join();
    if (terminal) std::fputc('\n', stderr);

    file << csvLine(csvHeader(varied->first, units.front().unit));
    bool allCompleted = true;
    for (std::size_t i = 0; i < units.size(); ++i) {
        file << csvLine(csvRow(varied->second[i], units[i].unit, results[i]));
        allCompleted = allCompleted && results[i].end.completed;
    }
    file.close();
    if (!file) return failWith(kExitUsage, "cannot write " + sweep.csv);
    if (const Status plot = drawSweepPlot(sweep, units.front().unit); !plot) return failWith(kExitFailed, plot.error());
    std::printf("%zu runs, %s; rows in %s\n", units.size(),
                allCompleted ? "every one ran to its end" : "some stopped on an error (see the error column)",
                sweep.csv.c_str());
    return allCompleted ? kExitOk : kExitFailed;
}

}  // namespace vantorel::host
