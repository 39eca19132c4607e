// Key paths into a unit file, as --set and --vary take them:
// feeds[0].temperature, parameters[2].value, and the same by name,
// feeds[Feed].temperature, parameters[Reflux ratio].value: an [index]
// counts from 0, any other [NAME] picks the element of a list whose "name"
// is NAME (in a list of texts, the text itself).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "emulator/unit.h"
#include "model/result.h"

namespace vantorel::emulator {

struct NamedElement {
    std::string name;
};
using PathStep = std::variant<std::string, std::size_t, NamedElement>;

// The steps of a path; nullopt when it is not one.
std::optional<std::vector<PathStep>> pathSteps(std::string_view path);

// The 0-based position in a list of names that an [index] or a [NAME]
// step picks; a failure naming the list's names when there is none.
model::Result<std::size_t> positionIn(const std::vector<std::string>& names, const PathStep& step);

// The unit of the value a path names (K for feeds[Feed].temperature, the
// parameter's own for parameters[NAME].value); empty when it has none or
// the path names nothing known.
std::string keyUnit(const Unit& unit, std::string_view path);

// The parameter whose value the path names (parameters[NAME].value), if any.
const Parameter* parameterAt(const Unit& unit, std::string_view path);

// The feed and compound of a feed's mole fraction, feeds[F].composition[C]
// (C an index or a compound's name as the unit file gives it); nullopt for
// any other path, a failure when F or C is not in the unit.
std::optional<model::Result<std::pair<std::size_t, std::size_t>>> moleFractionAt(const Unit& unit,
                                                                                std::string_view path);

}  // namespace vantorel::emulator
