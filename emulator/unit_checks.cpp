#include "emulator/unit_checks.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "model/text.h"

namespace vantorel::emulator {
namespace {

std::string feedPath(std::size_t i, const char* key) { return "feeds[" + std::to_string(i) + "]." + key; }

std::string listOf(const std::vector<std::string>& labels) {
    std::string list;
    for (const std::string& label : labels) list += (list.empty() ? "" : ", ") + label;
    return list;
}

void checkRange(std::vector<UnitProblem>& problems, std::size_t feed, const PhysicalRange& range, double value) {
    if (value >= range.lowest && value <= range.highest) return;
    problems.push_back({feedPath(feed, range.key), model::formatNumber(value) + " " + range.unit +
                                                       " lies outside the physical range " +
                                                       model::formatNumber(range.lowest) + " to " +
                                                       model::formatNumber(range.highest) + " " + range.unit});
}

void checkPhaseLabels(const Unit& unit, std::vector<UnitProblem>& problems) {
    const auto declared = [&](const std::string& label) {
        return std::find(unit.phases.begin(), unit.phases.end(), label) != unit.phases.end();
    };
    for (const auto& [key, label] : {std::pair{"vaporPhase", &unit.vaporPhase}, std::pair{"liquidPhase", &unit.liquidPhase}})
        if (!declared(*label))
            problems.push_back({key, "\"" + *label + "\" is not among the phases (" + listOf(unit.phases) +
                                         "); name the label of the model's " +
                                         (std::string_view(key) == "vaporPhase" ? "vapour" : "liquid") +
                                         " phase, or add it to phases"});
    if (unit.vaporPhase == unit.liquidPhase)
        problems.push_back({"liquidPhase", "\"" + unit.liquidPhase +
                                               "\" is the vaporPhase's label too; the two phases need two labels"});
    if (unit.liquid2Phase.empty()) return;
    if (!declared(unit.liquid2Phase))
        problems.push_back({"liquid2Phase", "\"" + unit.liquid2Phase + "\" is not among the phases (" +
                                                listOf(unit.phases) + "); add it to phases"});
    else if (unit.liquid2Phase == unit.vaporPhase || unit.liquid2Phase == unit.liquidPhase)
        problems.push_back({"liquid2Phase", "\"" + unit.liquid2Phase +
                                                "\" is the label of another phase; the second liquid needs its own"});
}

}  // namespace

std::vector<UnitProblem> checkUnit(const Unit& unit) {
    std::vector<UnitProblem> problems;
    std::set<std::string> names;
    for (std::size_t i = 0; i < unit.feeds.size(); ++i) {
        const Feed& feed = unit.feeds[i];
        if (!names.insert(feed.name).second) problems.push_back({feedPath(i, "name"), "\"" + feed.name + "\" is used twice"});
        checkRange(problems, i, kFeedTemperatureRange, feed.temperature);
        checkRange(problems, i, kFeedPressureRange, feed.pressure);
        checkRange(problems, i, kFeedFlowRange, feed.flow);
    }
    checkPhaseLabels(unit, problems);
    return problems;
}

}  // namespace vantorel::emulator
