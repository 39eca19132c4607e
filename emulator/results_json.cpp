/*
 * Turns a finished run into one JSON document, and rebuilds from such a document whether the run
 * completed, its error, its products and its parameters. Writing and reading a product both walk
 * the same table of figures, so a figure is looked up under the key it was written with. A NaN
 * leaves as null and comes back as NaN. Streams, warnings, log and report are written for other
 * programs and are not read back here.
 */
#include "emulator/results_json.h"

#include <limits>

#include "emulator/figure_table.h"

namespace vantorel::emulator {
namespace {

// An empty text and an absent one both come out as null, so a consumer has one case to test
// instead of two.
Json textOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

Json locationJson(const std::optional<ErrorLocation>& at) {
    if (!at) return nullptr;
    return {{"file", textOrNull(at->file)},
            {"line", at->line},
            {"function", textOrNull(at->function)},
            {"functionLine", at->function.empty() ? Json(nullptr) : Json(at->functionLine)},
            {"builtin", textOrNull(at->builtin)},
            {"where", at->where}};
}

// Only products carry "set". A product without figures is just its name and "set": false, so a
// consumer must look at "set" before asking for a figure.
Json streamJson(const StreamColumn& stream) {
    Json entry = {{"name", stream.name}};
    if (!stream.feed) entry["set"] = stream.figures.has_value();
    if (const auto& s = stream.figures) {
        // A row of the table holds both the key and a pointer to the member, so a figure added to
        // the table appears here without a change to this loop.
        for (const StreamFigure& f : kStreamFigures) entry[std::string(f.key)] = (*s).*f.value;
        entry[std::string(kCompositionKey)] = s->composition;
    }
    return entry;
}

// Splits the one list of columns into feeds and products, each keeping the table's order. Units
// are given once for all streams, under the same keys as the figures.
Json streamsJson(const StreamTable& table) {
    Json units = Json::object(), feeds = Json::array(), products = Json::array();
    for (const StreamFigure& f : kStreamFigures) units[std::string(f.key)] = f.unit;
    units[std::string(kCompositionKey)] = "-";
    for (const StreamColumn& stream : table.streams) (stream.feed ? feeds : products).push_back(streamJson(stream));
    const Balance& b = table.balance;
    return {{"units", units},
            {"feeds", feeds},
            {"products", products},
            {"balance",
             {{"massIn", b.massIn}, {"massOut", b.massOut}, {"enthalpyIn", b.enthalpyIn},
              {"enthalpyOut", b.enthalpyOut}, {"allProductsSet", b.allProductsSet}}}};
}

// A number of the results; null is how JSON wrote a NaN.
double numberOf(const Json& value) {
    // The library writes infinities as null too, so an infinite figure also comes back as NaN. A
    // value that is neither null nor a number throws, which readResultsJson catches.
    return value.is_null() ? std::numeric_limits<double>::quiet_NaN() : value.get<double>();
}

// The kind must be set in advance: the JSON does not carry it, and a bare 3 could be a real or an
// integer. A value of the wrong JSON type throws.
void readParameterValue(const Json& value, ParameterValue& into) {
    switch (into.kind) {
    case ParameterKind::real: into.real = numberOf(value); break;
    case ParameterKind::integer: into.integer = value.get<std::int32_t>(); break;
    case ParameterKind::boolean: into.boolean = value.get<bool>(); break;
    case ParameterKind::text: into.text = value.get<std::string>(); break;
    }
}

}  // namespace

Json parameterValueJson(const ParameterValue& value) {
    switch (value.kind) {
    case ParameterKind::real: return value.real;
    case ParameterKind::integer: return value.integer;
    case ParameterKind::boolean: return value.boolean;
    case ParameterKind::text: return value.text;
    }
    // Reached only when kind holds none of the enumerators; the switch returns for each of the
    // four.
    return nullptr;
}

void putProductFigures(Json& entry, const ProductState& state) {
    for (const ProductFigure& f : kProductFigures) entry[std::string(f.key)] = state.*f.value;
}

std::string resultsJson(const Unit& unit, const RunResult& result) {
    Json products = Json::array();
    for (const Product& product : result.outcome.products) {
        Json entry = {{"name", product.name}, {"set", product.state.has_value()}};
        if (const auto& s = product.state) {
            putProductFigures(entry, *s);
            entry[std::string(kCompositionKey)] = s->composition;
        }
        products.push_back(entry);
    }
    // Keyed by name, so two parameters of one name would leave only the later value.
    Json parameters = Json::object();
    for (const Parameter& p : result.outcome.parameters) parameters[p.name] = parameterValueJson(p.value);
    Json warnings = Json::array();
    for (const RangeWarning& w : result.outcome.warnings)
        warnings.push_back(
            {{"compound", w.compound}, {"correlation", w.correlation}, {"temperature", w.temperature}, {"text", w.text}});
    // Pairs the model estimated or took as ideal are a warning about every
    // number of the run.
    for (const std::string& note : unit.thermoNotes)
        warnings.push_back({{"compound", nullptr}, {"correlation", nullptr}, {"temperature", nullptr}, {"text", note}});
    // Stays null unless the script set a report, which keeps "no report" apart from a report with
    // an empty title and no lines.
    Json report = nullptr;
    if (result.outcome.report.set)
        report = {{"title", result.outcome.report.title}, {"lines", result.outcome.report.lines}};
    // The ordered JSON type keeps keys in the order listed here. A completed run writes a null
    // error whatever text the run holds.
    const Json document = {{"unit", unit.name},
                           {"completed", result.end.completed},
                           {"error", result.end.completed ? Json(nullptr) : Json(result.end.error)},
                           {"ended", textOrNull(result.end.ended)},
                           {"errorLocation", locationJson(result.end.location)},
                           {"products", products},
                           {"streams", streamsJson(result.streams)},
                           {"parameters", parameters},
                           {"warnings", warnings},
                           {"log", result.outcome.log},
                           {"report", report}};
    // Texts from a script may hold any bytes: invalid UTF-8 is replaced, not fatal.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// The reading itself is the check: bad syntax, a missing key and a wrong type each throw an
// exception derived from Json::exception, and the one catch turns it into a failure.
Result<RunResult> readResultsJson(std::string_view text, const Unit& unit) {
    RunResult result;
    try {
        const Json document = Json::parse(text);
        result.end.completed = document.at("completed").get<bool>();
        // Read only for a run that did not complete, because a completed one has null here and
        // asking null for a string throws.
        if (!result.end.completed) result.end.error = document.at("error").get<std::string>();
        for (const Json& entry : document.at("products")) {
            Product product{entry.at("name").get<std::string>(), std::nullopt};
            if (entry.at("set").get<bool>()) {
                ProductState state;
                for (const ProductFigure& f : kProductFigures) state.*f.value = numberOf(entry.at(std::string(f.key)));
                state.composition = entry.at(std::string(kCompositionKey)).get<std::vector<double>>();
                product.state = std::move(state);
            }
            result.outcome.products.push_back(std::move(product));
        }
        const Json& parameters = document.at("parameters");
        // Starting from the unit's parameters keeps their kinds, units and limits; only the values
        // come from the file. A parameter missing in the file is a failure, while one the unit
        // does not have is passed over.
        result.outcome.parameters = unit.parameters;
        for (Parameter& p : result.outcome.parameters) readParameterValue(parameters.at(p.name), p.value);
    } catch (const Json::exception& e) {
        return fail(std::string("not the results of a run of this unit: ") + e.what());
    }
    return result;
}

}  // namespace vantorel::emulator
