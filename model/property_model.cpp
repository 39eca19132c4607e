#include "model/property_model.h"

namespace vantorel::model {

std::string_view phaseName(Phase phase) { return phase == Phase::vapour ? "vapour" : "liquid"; }

std::vector<double> lnKValues(const PropertyModel& model, double temperature, double pressure,
                              std::span<const double> liquid, std::span<const double> vapour) {
    std::vector<double> lnK = model.lnFugacityCoefficients(Phase::liquid, temperature, pressure, liquid);
    const std::vector<double> lnPhiVapour = model.lnFugacityCoefficients(Phase::vapour, temperature, pressure, vapour);
    for (std::size_t i = 0; i < lnK.size(); ++i) lnK[i] -= lnPhiVapour[i];
    return lnK;
}

}  // namespace vantorel::model
