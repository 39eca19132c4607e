#include "emulator/key_path.h"

#include <algorithm>

namespace vantorel::emulator {
namespace {

std::string listOf(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list.empty() ? "none" : list;
}

template <class Item>
std::vector<std::string> namesOf(const std::vector<Item>& items) {
    std::vector<std::string> names;
    for (const Item& item : items) names.push_back(item.name);
    return names;
}

// An [index] or [NAME] step as a message gives it: 5, "Feed".
std::string stepText(const PathStep& step) {
    if (const auto* index = std::get_if<std::size_t>(&step)) return std::to_string(*index);
    if (const auto* named = std::get_if<NamedElement>(&step)) return "\"" + named->name + "\"";
    return std::get<std::string>(step);
}

// The feed figures a path may end in, with their units.
constexpr std::pair<const char*, const char*> kFeedKeyUnits[] = {
    {"temperature", "K"}, {"pressure", "Pa"}, {"flow", "mol/s"}, {"composition", "-"}};

}  // namespace

std::optional<std::vector<PathStep>> pathSteps(std::string_view path) {
    std::vector<PathStep> steps;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '[') {
            const std::size_t close = path.find(']', i);
            if (close == std::string_view::npos || close == i + 1) return std::nullopt;
            const std::string_view inside = path.substr(i + 1, close - i - 1);
            if (std::all_of(inside.begin(), inside.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                std::size_t index = 0;
                for (const char c : inside) index = index * 10 + std::size_t(c - '0');
                steps.emplace_back(index);
            } else {
                steps.emplace_back(NamedElement{std::string(inside)});
            }
            i = close + 1;
            if (i < path.size() && path[i] == '.') ++i;
            continue;
        }
        const std::size_t end = std::min(path.find_first_of(".[", i), path.size());
        if (end == i) return std::nullopt;
        steps.emplace_back(std::string(path.substr(i, end - i)));
        i = end < path.size() && path[end] == '.' ? end + 1 : end;
    }
    if (steps.empty()) return std::nullopt;
    return steps;
}

model::Result<std::size_t> positionIn(const std::vector<std::string>& names, const PathStep& step) {
    if (const auto* index = std::get_if<std::size_t>(&step)) {
        if (*index < names.size()) return *index;
        return model::fail("has no element " + std::to_string(*index));
    }
    if (const auto* named = std::get_if<NamedElement>(&step)) {
        const auto found = std::find(names.begin(), names.end(), named->name);
        if (found != names.end()) return static_cast<std::size_t>(found - names.begin());
        return model::fail("has no element named \"" + named->name + "\"; the names are " + listOf(names));
    }
    return model::fail("does not lead through a list");
}

std::string keyUnit(const Unit& unit, std::string_view path) {
    const auto steps = pathSteps(path);
    if (!steps || steps->size() < 3) return "";
    const auto* list = std::get_if<std::string>(&(*steps)[0]);
    const auto* key = std::get_if<std::string>(&(*steps)[2]);
    if (list == nullptr || key == nullptr) return "";
    if (*list == "feeds" && positionIn(namesOf(unit.feeds), (*steps)[1]))
        for (const auto& [name, figureUnit] : kFeedKeyUnits)
            if (*key == name) return figureUnit;
    if (const Parameter* p = parameterAt(unit, path)) return p->unit;
    return "";
}

const Parameter* parameterAt(const Unit& unit, std::string_view path) {
    const auto steps = pathSteps(path);
    if (!steps || steps->size() != 3) return nullptr;
    const auto* list = std::get_if<std::string>(&(*steps)[0]);
    const auto* key = std::get_if<std::string>(&(*steps)[2]);
    if (list == nullptr || *list != "parameters" || key == nullptr || *key != "value") return nullptr;
    const model::Result<std::size_t> at = positionIn(namesOf(unit.parameters), (*steps)[1]);
    return at ? &unit.parameters[*at] : nullptr;
}

std::optional<model::Result<std::pair<std::size_t, std::size_t>>> moleFractionAt(const Unit& unit,
                                                                                std::string_view path) {
    const auto steps = pathSteps(path);
    if (!steps || steps->size() != 4) return std::nullopt;
    const auto* list = std::get_if<std::string>(&(*steps)[0]);
    const auto* key = std::get_if<std::string>(&(*steps)[2]);
    if (list == nullptr || *list != "feeds" || key == nullptr || *key != "composition" ||
        std::holds_alternative<std::string>((*steps)[1]) || std::holds_alternative<std::string>((*steps)[3]))
        return std::nullopt;
    const std::vector<std::string> feeds = namesOf(unit.feeds);
    const model::Result<std::size_t> feed = positionIn(feeds, (*steps)[1]);
    if (!feed) return model::fail("the unit has no feed " + stepText((*steps)[1]) + "; its feeds: " + listOf(feeds));
    const model::Result<std::size_t> compound = positionIn(unit.compounds, (*steps)[3]);
    if (!compound)
        return model::fail("the unit has no compound " + stepText((*steps)[3]) + "; its compounds: " +
                           listOf(unit.compounds));
    return std::pair{*feed, *compound};
}

}  // namespace vantorel::emulator
