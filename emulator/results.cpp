#include "emulator/results.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "emulator/number_text.h"

namespace vantorel::emulator {
namespace {

using Json = nlohmann::ordered_json;

std::string valueText(const ParameterValue& value) {
    switch (value.kind) {
    case ParameterKind::real: return numberText(value.real);
    case ParameterKind::integer: return std::to_string(value.integer);
    case ParameterKind::boolean: return value.boolean ? "true" : "false";
    case ParameterKind::text: return "\"" + value.text + "\"";
    }
    return "";
}

Json valueJson(const ParameterValue& value) {
    switch (value.kind) {
    case ParameterKind::real: return value.real;
    case ParameterKind::integer: return value.integer;
    case ParameterKind::boolean: return value.boolean;
    case ParameterKind::text: return value.text;
    }
    return nullptr;
}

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

Json streamJson(const StreamColumn& stream) {
    Json entry = {{"name", stream.name}};
    if (!stream.feed) entry["set"] = stream.figures.has_value();
    if (const auto& s = stream.figures) {
        const double values[] = {s->temperature, s->pressure, s->vaporFraction, s->molarFlow, s->massFlow, s->enthalpyFlow};
        for (std::size_t i = 0; i < std::size(kStreamFigures); ++i) entry[kStreamFigures[i].key] = values[i];
        entry["composition"] = s->composition;
    }
    return entry;
}

Json streamsJson(const StreamTable& table) {
    Json units = Json::object(), feeds = Json::array(), products = Json::array();
    for (const StreamFigure& f : kStreamFigures) units[f.key] = f.unit;
    units["composition"] = "-";
    for (const StreamColumn& stream : table.streams) (stream.feed ? feeds : products).push_back(streamJson(stream));
    const Balance& b = table.balance;
    return {{"units", units},
            {"feeds", feeds},
            {"products", products},
            {"balance",
             {{"massIn", b.massIn}, {"massOut", b.massOut}, {"enthalpyIn", b.enthalpyIn},
              {"enthalpyOut", b.enthalpyOut}, {"allProductsSet", b.allProductsSet}}}};
}

}  // namespace

std::string summaryText(const Unit& unit, const RunResult& result) {
    std::string out = unit.name + ": ";
    const RunEnd& end = result.end;
    out += !end.completed        ? "the script stopped: " + end.error + "\n"
           : end.ended.empty() ? std::string("the script ran to its end\n")
                               : "the script ended Scilab with " + end.ended + "\n";
    return out + summaryBody(unit, result);
}

std::string summaryBody(const Unit& unit, const RunResult& result) {
    std::string out;
    if (unit.thermoModel != "ideal" || unit.enthalpiesFromElements || !unit.thermoNotes.empty()) {
        out += "\nThermodynamics: " + unit.thermoModel + "\n";
        for (const std::string& note : unit.thermoNotes) out += "  " + note + "\n";
        if (unit.enthalpiesFromElements)
            out += "  enthalpies referred to the elements: each includes the ideal-gas enthalpies of formation at "
                   "298.15 K\n";
    }

    out += "\nStreams\n" + streamTableText(result.streams);

    bool anyOutput = false;
    for (const Parameter& p : result.outcome.parameters) {
        if (p.mode != ParameterMode::output) continue;
        if (!anyOutput) out += "\nOutput parameters\n";
        anyOutput = true;
        out += "  " + p.name + " = " + valueText(p.value) + (p.unit.empty() ? "" : " " + p.unit) + "\n";
    }
    if (!result.outcome.warnings.empty()) {
        out += "\nWarnings\n";
        for (const RangeWarning& w : result.outcome.warnings) out += "  " + w.text + "\n";
    }
    if (!result.outcome.log.empty()) {
        out += "\nLog\n";
        for (const std::string& line : result.outcome.log) out += "  " + line + "\n";
    }
    if (result.outcome.report.set) {
        out += "\nReport: " + result.outcome.report.title + "\n";
        for (const std::string& line : result.outcome.report.lines) out += "  " + line + "\n";
    }
    return out;
}

std::string resultsJson(const Unit& unit, const RunResult& result) {
    Json products = Json::array();
    for (const Product& product : result.outcome.products) {
        Json entry = {{"name", product.name}, {"set", product.state.has_value()}};
        if (const auto& s = product.state) {
            entry["flow"] = s->flow;
            entry["composition"] = s->composition;
            entry["temperature"] = s->temperature;
            entry["pressure"] = s->pressure;
            entry["vaporFraction"] = s->vaporFraction;
            entry["enthalpy"] = s->enthalpy;
        }
        products.push_back(entry);
    }
    Json parameters = Json::object();
    for (const Parameter& p : result.outcome.parameters) parameters[p.name] = valueJson(p.value);
    Json warnings = Json::array();
    for (const RangeWarning& w : result.outcome.warnings)
        warnings.push_back(
            {{"compound", w.compound}, {"correlation", w.correlation}, {"temperature", w.temperature}, {"text", w.text}});
    // Pairs the model estimated or took as ideal are a warning about every
    // number of the run.
    for (const std::string& note : unit.thermoNotes)
        warnings.push_back({{"compound", nullptr}, {"correlation", nullptr}, {"temperature", nullptr}, {"text", note}});
    Json report = nullptr;
    if (result.outcome.report.set)
        report = {{"title", result.outcome.report.title}, {"lines", result.outcome.report.lines}};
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

}  // namespace vantorel::emulator
