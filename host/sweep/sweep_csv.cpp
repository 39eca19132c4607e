/*
 * Builds the text of a sweep's CSV: a header, then a row of fields for each run. csvHeader and
 * csvRow walk the varied keys, products, figures, compounds and output parameters in the same
 * order, and only that order ties a field to its column, so a change to one needs the same change
 * to the other. Both return plain fields; csvLine quotes and joins them.
 */
#include "host/sweep/sweep_csv.h"

#include <optional>
#include <utility>

#include "common/exact_number.h"
#include "emulator/figure_table.h"
#include "emulator/key_path.h"

namespace vantorel::host {

namespace em = vantorel::emulator;

namespace {

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside it: a "b" stays one field as "a ""b""".
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char ch : text) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return quoted + "\"";
}

}  // namespace

// A column's name with its unit, "Liquid.temperature [K]"; none for a text.
std::string withUnit(const std::string& name, const std::string& unit) {
    return unit.empty() ? name : name + " [" + unit + "]";
}

// The sweep's columns: the varied value, how the run ended, then each
// product's figures and each output parameter, each with its unit.
std::vector<std::string> csvHeader(const std::vector<std::string>& keys, const em::Unit& unit) {
    std::vector<std::string> header;
    for (const std::string& key : keys) header.push_back(withUnit(key, em::keyUnit(unit, key)));
    header.insert(header.end(), {"completed", "error"});
    for (const std::string& product : unit.products) {
        for (const em::ProductFigure& f : em::kProductFigures)
            header.push_back(withUnit(product + "." + std::string(f.key), std::string(f.unit)));
        for (const std::string& compound : unit.compounds) header.push_back(withUnit(product + ".x." + compound, "-"));
    }
    for (const em::Parameter& p : unit.parameters)
        if (p.mode == em::ParameterMode::output) header.push_back(withUnit(p.name, p.unit));
    return header;
}

// A run that stopped leaves its figures blank: what it set before it stopped is no result.
std::vector<std::string> csvRow(const std::vector<double>& values, const em::Unit& unit, const em::RunResult& result) {
    std::vector<std::string> row;
    for (const double value : values) row.push_back(exactNumberText(value));
    row.insert(row.end(), {result.end.completed ? "1" : "0", result.end.error});
    const bool completed = result.end.completed;
    for (std::size_t i = 0; i < unit.products.size(); ++i) {
        // Null stands both for a run that stopped and for a product the outcome does not list.
        // Either way the loops below still push one blank per column, so that later fields stay
        // under their headers.
        const em::Product* product =
            completed && i < result.outcome.products.size() ? &result.outcome.products[i] : nullptr;
        const auto& s = product ? product->state : std::nullopt;
        for (const em::ProductFigure& f : em::kProductFigures) row.push_back(s ? exactNumberText((*s).*f.value) : "");
        // A state whose composition is shorter than the unit's compounds leaves the rest blank.
        for (std::size_t c = 0; c < unit.compounds.size(); ++c)
            row.push_back(s && c < s->composition.size() ? exactNumberText(s->composition[c]) : "");
    }
    // These are read from the outcome, not from unit, so the outcome has to list the output
    // parameters in the unit's order for the values to match csvHeader.
    for (const em::Parameter& p : result.outcome.parameters) {
        if (p.mode != em::ParameterMode::output) continue;
        if (!completed) {
            row.emplace_back();
            continue;
        }
        switch (p.value.kind) {
        case em::ParameterKind::real: row.push_back(exactNumberText(p.value.real)); break;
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

}  // namespace vantorel::host
