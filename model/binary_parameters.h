// Published binary interaction parameters the models use when a unit file
// gives none for a pair: k_ij of the cubic equations, NRTL and Wilson
// parameters of the activity models. Each entry carries its source.
#pragma once

#include <optional>
#include <string_view>

#include "model/activity_model.h"
#include "model/cubic_eos.h"

namespace vantorel::model {

// k_ij for the pair of CAS numbers, in either order.
std::optional<double> builtInKij(CubicEquation equation, std::string_view casI, std::string_view casJ);

// The pair's parameters read with i the first CAS number given (a table
// entry stored the other way round is turned).
std::optional<ActivityParameters> builtInActivityParameters(ActivityEquation equation, std::string_view casI,
                                                            std::string_view casJ);

}  // namespace vantorel::model
