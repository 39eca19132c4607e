#include "emulator/results.h"

#include <cstdio>

#include "emulator/number_text.h"

namespace vantorel::emulator {
namespace {

std::string valueText(const ParameterValue& value) {
    switch (value.kind) {
    case ParameterKind::real: return numberText(value.real);
    case ParameterKind::integer: return std::to_string(value.integer);
    case ParameterKind::boolean: return value.boolean ? "true" : "false";
    case ParameterKind::text: return "\"" + value.text + "\"";
    }
    return "";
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

}  // namespace vantorel::emulator
