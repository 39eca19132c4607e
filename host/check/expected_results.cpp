#include "host/check/expected_results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "common/exact_number.h"
#include "emulator/figure_table.h"
#include "emulator/results_json.h"
#include "host/engine/file_text.h"

namespace vantorel::host {
namespace {

namespace em = vantorel::emulator;
namespace fs = std::filesystem;

constexpr auto kReplaceInvalid = Json::error_handler_t::replace;

// The results as keys and values, in the document's order: "a.b[2].c".
void flatten(const Json& value, const std::string& key, std::vector<std::pair<std::string, const Json*>>& out) {
    if (value.is_object() && !value.empty()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            flatten(it.value(), key.empty() ? it.key() : key + "." + it.key(), out);
    } else if (value.is_array() && !value.empty()) {
        for (std::size_t i = 0; i < value.size(); ++i) flatten(value[i], key + "[" + std::to_string(i) + "]", out);
    } else {
        out.emplace_back(key, &value);
    }
}

// The key itself, or one under it.
bool covers(const std::string& outer, const std::string& key) {
    if (key.rfind(outer, 0) != 0) return false;
    return key.size() == outer.size() || key[outer.size()] == '.' || key[outer.size()] == '[';
}

Tolerance toleranceOf(const ExpectedResults& expected, const std::string& key) {
    const std::pair<std::string, Tolerance>* best = nullptr;
    for (const auto& entry : expected.keyTolerances)
        if (covers(entry.first, key) && (!best || entry.first.size() > best->first.size())) best = &entry;
    return best ? best->second : expected.tolerance;
}

std::string shown(const Json* value) {
    if (!value) return "(none)";
    if (value->is_number_float()) return exactNumberText(value->get<double>());
    return value->dump(-1, ' ', false, kReplaceInvalid);
}

std::string numberDifference(double expected, double got) {
    char text[80];
    if (expected != 0)
        std::snprintf(text, sizeof text, "%+.3g (%.3g relative)", got - expected, std::fabs(got - expected) / std::fabs(expected));
    else
        std::snprintf(text, sizeof text, "%+.3g", got - expected);
    return text;
}

// Why the two differ, or nothing when they agree.
std::optional<std::string> differenceOf(const Json& expected, const Json& got, const Tolerance& tolerance) {
    if (expected.is_number() && got.is_number()) {
        const double e = expected.get<double>(), g = got.get<double>();
        if (std::fabs(g - e) <= std::max(tolerance.absolute, tolerance.relative * std::fabs(e))) return std::nullopt;
        return numberDifference(e, g);
    }
    if (expected == got) return std::nullopt;
    if (expected.type() != got.type()) return std::string("not the same kind of value");
    return std::string(expected.is_string() ? "another text" : "differs");
}

Result<Tolerance> readTolerance(const Json& entry, const std::string& where, Tolerance tolerance) {
    if (!entry.is_object()) return fail(where + ": expected an object with relative, absolute or ignore");
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& name = it.key();
        if (name == "ignore") {
            if (!it->is_boolean()) return fail(where + ".ignore: expected true or false");
            tolerance.ignore = it->get<bool>();
        } else if (name == "relative" || name == "absolute") {
            if (!it->is_number() || it->get<double>() < 0 || !std::isfinite(it->get<double>()))
                return fail(where + "." + name + ": expected a number of at least 0");
            (name == "relative" ? tolerance.relative : tolerance.absolute) = it->get<double>();
        } else {
            return fail(where + ": unknown key " + name + " (relative, absolute, ignore)");
        }
    }
    return tolerance;
}

Result<std::string> optionalText(const Json& document, const char* key) {
    if (!document.contains(key)) return std::string();
    if (!document[key].is_string()) return fail(std::string(key) + ": expected a path");
    return document[key].get<std::string>();
}

}  // namespace

Json checkedResults(const em::Unit& unit, const em::RunResult& result) {
    Json products = Json::object();
    for (const em::Product& product : result.outcome.products) {
        Json& entry = products[product.name];
        if (!product.state) continue;  // stays null
        const em::ProductState& s = *product.state;
        entry = Json::object();
        em::putProductFigures(entry, s);
        Json composition = Json::object();
        for (std::size_t c = 0; c < s.composition.size(); ++c)
            composition[c < unit.compounds.size() ? unit.compounds[c] : std::to_string(c + 1)] = s.composition[c];
        entry[std::string(em::kCompositionKey)] = composition;
    }
    Json parameters = Json::object();
    for (const em::Parameter& p : result.outcome.parameters)
        if (p.mode == em::ParameterMode::output) parameters[p.name] = em::parameterValueJson(p.value);
    Json report = nullptr;
    if (result.outcome.report.set)
        report = {{"title", result.outcome.report.title}, {"lines", result.outcome.report.lines}};
    const Json document = {{"completed", result.end.completed},
                           {"error", result.end.completed ? Json(nullptr) : Json(result.end.error)},
                           {"products", products},
                           {"parameters", parameters},
                           {"log", result.outcome.log},
                           {"report", report}};
    // Through its text, so that it is what the file would hold: NaN as
    // null, texts that are not UTF-8 mended.
    return Json::parse(document.dump(-1, ' ', false, kReplaceInvalid));
}

Result<ExpectedResults> readExpectedResults(const fs::path& file) {
    const Result<std::string> text = readFileText(file);
    if (!text) return text.failure();
    const std::string name = file.string();
    Json document;
    try {
        document = Json::parse(*text);
    } catch (const Json::parse_error& e) {
        return fail(name + ": not JSON: " + e.what());
    }
    if (!document.is_object() || !document.contains("results") || !document["results"].is_object())
        return fail(name + ": expected an object with results (as --save-expected writes it)");
    ExpectedResults expected;
    expected.results = document["results"];
    for (auto it = document.begin(); it != document.end(); ++it) {
        static const char* const known[] = {"results", "tolerance", "tolerances", "unit", "script", "set", "timeout"};
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) ==
            std::end(known))
            return fail(name + ": unknown key " + it.key() +
                        " (results, tolerance, tolerances, unit, script, set, timeout)");
    }
    if (document.contains("timeout")) {
        const Json& timeout = document["timeout"];
        if (!timeout.is_number() || !(timeout.get<double>() > 0) || !std::isfinite(timeout.get<double>()))
            return fail(name + ": timeout: expected a number of seconds above 0");
        expected.timeout = timeout.get<double>();
    }
    if (document.contains("tolerance")) {
        Result<Tolerance> t = readTolerance(document["tolerance"], "tolerance", expected.tolerance);
        if (!t) return fail(name + ": " + t.error());
        expected.tolerance = *t;
    }
    std::vector<std::pair<std::string, const Json*>> keys;
    flatten(expected.results, "", keys);
    if (document.contains("tolerances")) {
        const Json& table = document["tolerances"];
        if (!table.is_object()) return fail(name + ": tolerances: expected an object of keys");
        for (auto it = table.begin(); it != table.end(); ++it) {
            const bool known = std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return covers(it.key(), k.first); });
            if (!known) return fail(name + ": tolerances: " + it.key() + " is no key of the results");
            Result<Tolerance> t = readTolerance(it.value(), "tolerances." + it.key(), expected.tolerance);
            if (!t) return fail(name + ": " + t.error());
            expected.keyTolerances.emplace_back(it.key(), *t);
        }
    }
    for (const char* key : {"unit", "script"}) {
        Result<std::string> path = optionalText(document, key);
        if (!path) return fail(name + ": " + path.error());
        (std::string(key) == "unit" ? expected.unit : expected.script) = *path;
    }
    if (document.contains("set")) {
        const Json& sets = document["set"];
        if (!sets.is_array() || !std::all_of(sets.begin(), sets.end(), [](const Json& s) { return s.is_string(); }))
            return fail(name + ": set: expected a list of KEY=VALUE texts");
        for (const Json& s : sets) expected.sets.push_back(s.get<std::string>());
    }
    return expected;
}

std::string expectedResultsText(const Json& results, const fs::path& file, const fs::path& unit,
                                const fs::path& script, const std::vector<std::string>& sets) {
    const fs::path folder = fs::absolute(file).parent_path();
    const auto relative = [&](const fs::path& path) {
        return fs::absolute(path).lexically_normal().lexically_relative(folder.lexically_normal()).generic_string();
    };
    const Tolerance defaults;
    const Json document = {{"unit", relative(unit)},
                           {"script", relative(script)},
                           {"set", sets},
                           {"tolerance", {{"relative", defaults.relative}, {"absolute", defaults.absolute}}},
                           {"tolerances", Json::object()},
                           {"results", results}};
    return document.dump(2, ' ', false, kReplaceInvalid) + "\n";
}

std::vector<Difference> compareResults(const ExpectedResults& expected, const Json& got) {
    std::vector<std::pair<std::string, const Json*>> wanted, found;
    flatten(expected.results, "", wanted);
    flatten(got, "", found);
    std::map<std::string, const Json*> foundByKey(found.begin(), found.end());
    std::map<std::string, const Json*> wantedByKey(wanted.begin(), wanted.end());
    std::vector<Difference> differences;
    for (const auto& [key, value] : wanted) {
        const Tolerance tolerance = toleranceOf(expected, key);
        if (tolerance.ignore) continue;
        const auto it = foundByKey.find(key);
        if (it == foundByKey.end()) {
            differences.push_back({key, shown(value), shown(nullptr), "missing"});
        } else if (const std::optional<std::string> why = differenceOf(*value, *it->second, tolerance)) {
            differences.push_back({key, shown(value), shown(it->second), *why});
        }
    }
    for (const auto& [key, value] : found)
        if (!wantedByKey.count(key) && !toleranceOf(expected, key).ignore)
            differences.push_back({key, shown(nullptr), shown(value), "not expected"});
    return differences;
}

std::string differenceTable(const std::vector<Difference>& differences) {
    constexpr std::size_t kWidest = 60;  // a long log line is cut in the table, not in the check
    const auto cut = [](const std::string& text) {
        return text.size() <= kWidest ? text : text.substr(0, kWidest - 3) + "...";
    };
    std::vector<std::vector<std::string>> rows{{"key", "expected", "got", "difference"}};
    for (const Difference& d : differences) rows.push_back({cut(d.key), cut(d.expected), cut(d.got), d.difference});
    std::size_t widths[3] = {0, 0, 0};
    for (const auto& row : rows)
        for (std::size_t i = 0; i < 3; ++i) widths[i] = std::max(widths[i], row[i].size());
    std::string table;
    for (const auto& row : rows) {
        std::string line = "  ";
        for (std::size_t i = 0; i < 3; ++i) line += row[i] + std::string(widths[i] - row[i].size() + 2, ' ');
        table += line + row[3] + "\n";
    }
    return table;
}

}  // namespace vantorel::host
