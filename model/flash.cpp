#include "model/flash.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/equilibrium_ratios.h"
#include "model/phase_split.h"
#include "model/root_finding.h"
#include "model/saturation.h"
#include "model/state_checks.h"
#include "model/text.h"

namespace vantorel::model {

namespace {

constexpr double kTemperatureTolerance = 1e-9;  // K
constexpr double kLnPressureTolerance = 1e-13;  // relative pressure
constexpr double kVapourFractionTolerance = 1e-14;
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

FlashPhase phaseAt(const PropertyModel& model, Phase phase, double temperature, double pressure,
                   std::vector<double> composition) {
    FlashPhase result;
    result.temperature = temperature;
    result.pressure = pressure;
    result.molarEnthalpy = model.enthalpy(phase, temperature, pressure, composition);
    result.composition = std::move(composition);
    return result;
}

FlashResult onePhase(const PropertyModel& model, Phase phase, double temperature, double pressure,
                     std::span<const double> z) {
    FlashResult result;
    result.temperature = temperature;
    result.pressure = pressure;
    result.vapourFraction = phase == Phase::vapour ? 1.0 : 0.0;
    FlashPhase present = phaseAt(model, phase, temperature, pressure, {z.begin(), z.end()});
    result.molarEnthalpy = present.molarEnthalpy;
    (phase == Phase::vapour ? result.vapour : result.liquid) = std::move(present);
    return result;
}

FlashResult bothPhases(const PropertyModel& model, double temperature, double pressure, PhaseSplit split) {
    FlashResult result;
    result.temperature = temperature;
    result.pressure = pressure;
    result.vapourFraction = split.vapourFraction;
    result.liquid = phaseAt(model, Phase::liquid, temperature, pressure, std::move(split.liquid));
    result.vapour = phaseAt(model, Phase::vapour, temperature, pressure, std::move(split.vapour));
    result.molarEnthalpy = result.vapourFraction * result.vapour->molarEnthalpy +
                           (1.0 - result.vapourFraction) * result.liquid->molarEnthalpy;
    return result;
}

// Both phases at (T, P) when a fraction V of the feed is vapour.
Result<FlashResult> bothPhasesAt(const PropertyModel& model, double temperature, double pressure,
                                 std::span<const double> z, double vapourFraction) {
    auto split = splitAtVapourFraction(model, temperature, pressure, z, vapourFraction);
    if (!split) return split.failure();
    return bothPhases(model, temperature, pressure, std::move(split).value().split);
}

// The Rachford-Rice residual at a fixed vapour fraction, with K-values that
// agree with the phases of that split; not a number where none are found.
double residualAtVapourFraction(const PropertyModel& model, double temperature, double pressure,
                                std::span<const double> z, double vapourFraction) {
    const auto split = splitAtVapourFraction(model, temperature, pressure, z, vapourFraction);
    return split ? rachfordRiceResidual(split->lnK, z, vapourFraction) : kNotANumber;
}

// The temperature at which the feed at this pressure is a fraction V vapour,
// between its bubble and dew temperatures. The Rachford-Rice residual at a
// fixed V rises with temperature: negative at the bubble point (where V = 0
// solves it), positive at the dew point.
double temperatureAtVapourFraction(const PropertyModel& model, double pressure, double vapourFraction,
                                   std::span<const double> z, double bubble, double dew) {
    if (vapourFraction <= 0.0) return bubble;
    if (vapourFraction >= 1.0) return dew;
    const auto residual = [&](double t) { return residualAtVapourFraction(model, t, pressure, z, vapourFraction); };
    if (residual(bubble) >= 0.0) return bubble;  // a pure compound: bubble and dew coincide
    if (residual(dew) <= 0.0) return dew;
    // The ends bracket the root and the residual is finite, so the root finder finds it.
    return findRoot(residual, bubble, dew, kTemperatureTolerance).value_or(bubble);
}

std::optional<Failure> checkVapourFraction(double vapourFraction) {
    if (vapourFraction >= 0.0 && vapourFraction <= 1.0) return std::nullopt;
    return fail("the vapour fraction must lie between 0 and 1, not " + formatNumber(vapourFraction));
}

Result<FlashResult> withContext(const std::string& flashName, Result<FlashResult> result) {
    if (result) return result;
    return fail(flashName + ": " + result.error());
}

Result<FlashResult> solveTP(const Mixture& mixture, double temperature, double pressure,
                            std::span<const double> feed) {
    if (auto problem = checkTemperature(temperature)) return *problem;
    if (auto problem = checkPressure(pressure)) return *problem;
    const auto z = checkComposition(feed, mixture.size());
    if (!z) return z.failure();
    const PropertyModel& model = mixture.model();
    auto equilibrium = equilibriumSplit(model, temperature, pressure, *z);
    if (!equilibrium) return equilibrium.failure();
    const double vapourFraction = equilibrium->split.vapourFraction;
    if (vapourFraction <= 0.0) return onePhase(model, Phase::liquid, temperature, pressure, *z);
    if (vapourFraction >= 1.0) return onePhase(model, Phase::vapour, temperature, pressure, *z);
    return bothPhases(model, temperature, pressure, std::move(equilibrium).value().split);
}

// A single phase of the feed whose enthalpy equals the target, sought between
// two temperatures of that phase's branch.
Result<FlashResult> singlePhaseAtEnthalpy(const PropertyModel& model, Phase phase, double pressure, double enthalpy,
                                          std::span<const double> z, double low, double high) {
    const auto enthalpyAt = [&](double t) { return model.enthalpy(phase, t, pressure, z); };
    const auto excess = [&](double t) { return enthalpyAt(t) - enthalpy; };
    const std::string name(phaseName(phase));
    if (excess(low) > 0.0) {
        return fail("the enthalpy " + formatNumber(enthalpy) + " J/mol is below the " + name + "'s at " +
                    formatNumber(low) + " K (" + formatNumber(enthalpyAt(low)) + " J/mol)");
    }
    if (excess(high) < 0.0) {
        return fail("the enthalpy " + formatNumber(enthalpy) + " J/mol is above the " + name + "'s at " +
                    formatNumber(high) + " K (" + formatNumber(enthalpyAt(high)) + " J/mol)");
    }
    const auto temperature = findRoot(excess, low, high, kTemperatureTolerance);
    if (!temperature) return fail("no temperature found for the enthalpy");
    return onePhase(model, phase, *temperature, pressure, z);
}

Result<FlashResult> solvePH(const Mixture& mixture, double pressure, double enthalpy, std::span<const double> feed) {
    if (auto problem = checkPressure(pressure)) return *problem;
    if (!std::isfinite(enthalpy)) {
        return fail("the enthalpy must be a number of J/mol, not " + formatNumber(enthalpy));
    }
    const auto z = checkComposition(feed, mixture.size());
    if (!z) return z.failure();
    const PropertyModel& model = mixture.model();
    using Outcome = SaturationSearch::Outcome;
    const TemperatureRange range = kTemperatureSearchRange;
    const SaturationSearch bubble = findSaturationTemperature(model, SaturationKind::bubble, pressure, *z);
    const SaturationSearch dew = findSaturationTemperature(model, SaturationKind::dew, pressure, *z);

    // Liquid up to the bubble point (all of the range if that lies above it).
    if (bubble.outcome != Outcome::belowRange) {
        const double top = bubble.outcome == Outcome::found ? bubble.temperature : range.max;
        if (enthalpy <= model.enthalpy(Phase::liquid, top, pressure, *z)) {
            return singlePhaseAtEnthalpy(model, Phase::liquid, pressure, enthalpy, *z, range.min, top);
        }
    }
    // Vapour from the dew point (all of the range if that lies below it).
    if (dew.outcome != Outcome::aboveRange) {
        const double bottom = dew.outcome == Outcome::found ? dew.temperature : range.min;
        if (enthalpy >= model.enthalpy(Phase::vapour, bottom, pressure, *z)) {
            return singlePhaseAtEnthalpy(model, Phase::vapour, pressure, enthalpy, *z, bottom, range.max);
        }
    }
    if (bubble.outcome != Outcome::found) return outsideSearchRange(SaturationKind::bubble, pressure, bubble);
    if (dew.outcome != Outcome::found) return outsideSearchRange(SaturationKind::dew, pressure, dew);

    // Two phases. The enthalpy rises with the vapour fraction along the
    // isobar, from the bubble point's to the dew point's; searching on the
    // vapour fraction rather than the temperature also serves a pure compound,
    // whose temperature does not change across the region.
    const auto stateAt = [&](double vapourFraction) {
        const double t = temperatureAtVapourFraction(model, pressure, vapourFraction, *z, bubble.temperature,
                                                     dew.temperature);
        return bothPhasesAt(model, t, pressure, *z, vapourFraction);
    };
    const auto excess = [&](double v) {
        const auto state = stateAt(v);
        return state ? state->molarEnthalpy - enthalpy : kNotANumber;
    };
    const auto vapourFraction = findRoot(excess, 0.0, 1.0, kVapourFractionTolerance);
    if (!vapourFraction) return fail("no vapour fraction found for the enthalpy");
    return stateAt(*vapourFraction);
}

Result<FlashResult> solveTVF(const Mixture& mixture, double temperature, double vapourFraction,
                             std::span<const double> feed) {
    if (auto problem = checkTemperature(temperature)) return *problem;
    if (auto problem = checkVapourFraction(vapourFraction)) return *problem;
    const auto z = checkComposition(feed, mixture.size());
    if (!z) return z.failure();
    const PropertyModel& model = mixture.model();
    const auto lnBubble = lnSaturationPressure(model, SaturationKind::bubble, temperature, *z);
    if (!lnBubble) return lnBubble.failure();
    const auto lnDew = lnSaturationPressure(model, SaturationKind::dew, temperature, *z);
    if (!lnDew) return lnDew.failure();
    if (!std::isfinite(std::exp(*lnBubble)) || !(std::exp(*lnDew) > 0.0)) {
        return fail("the saturation pressures at " + formatNumber(temperature) + " K are beyond the range of numbers");
    }
    // At a fixed vapour fraction the residual falls as pressure rises:
    // positive at the dew pressure, negative at the bubble pressure.
    const auto residual = [&](double lnP) {
        return residualAtVapourFraction(model, temperature, std::exp(lnP), *z, vapourFraction);
    };
    double lnPressure;
    if (vapourFraction <= 0.0 || residual(*lnBubble) >= 0.0) {
        lnPressure = *lnBubble;
    } else if (vapourFraction >= 1.0 || residual(*lnDew) <= 0.0) {
        lnPressure = *lnDew;
    } else {
        lnPressure = findRoot(residual, *lnDew, *lnBubble, kLnPressureTolerance).value_or(*lnBubble);
    }
    return bothPhasesAt(model, temperature, std::exp(lnPressure), *z, vapourFraction);
}

Result<FlashResult> solvePVF(const Mixture& mixture, double pressure, double vapourFraction,
                             std::span<const double> feed) {
    if (auto problem = checkPressure(pressure)) return *problem;
    if (auto problem = checkVapourFraction(vapourFraction)) return *problem;
    const auto z = checkComposition(feed, mixture.size());
    if (!z) return z.failure();
    const PropertyModel& model = mixture.model();
    const SaturationSearch bubble = findSaturationTemperature(model, SaturationKind::bubble, pressure, *z);
    if (bubble.outcome != SaturationSearch::Outcome::found) {
        return outsideSearchRange(SaturationKind::bubble, pressure, bubble);
    }
    const SaturationSearch dew = findSaturationTemperature(model, SaturationKind::dew, pressure, *z);
    if (dew.outcome != SaturationSearch::Outcome::found) {
        return outsideSearchRange(SaturationKind::dew, pressure, dew);
    }
    const double temperature =
        temperatureAtVapourFraction(model, pressure, vapourFraction, *z, bubble.temperature, dew.temperature);
    return bothPhasesAt(model, temperature, pressure, *z, vapourFraction);
}

std::string variableName(FlashVariable variable) {
    switch (variable) {
    case FlashVariable::temperature: return "temperature";
    case FlashVariable::pressure: return "pressure";
    case FlashVariable::enthalpy: return "enthalpy";
    case FlashVariable::vapourFraction: return "vapour fraction";
    }
    return "unknown variable";
}

using Solver = Result<FlashResult> (*)(const Mixture&, double, double, std::span<const double>);

// The solver of each pair of kFlashPairs, in its order, taking the values in
// the pair's order.
constexpr Solver kSolvers[] = {flashTP, flashPH, flashTVF, flashPVF};
static_assert(std::size(kSolvers) == std::size(kFlashPairs));

}  // namespace

Result<FlashResult> flashTP(const Mixture& mixture, double temperature, double pressure,
                            std::span<const double> feed) {
    return withContext("TP flash", solveTP(mixture, temperature, pressure, feed));
}

Result<FlashResult> flashPH(const Mixture& mixture, double pressure, double molarEnthalpy,
                            std::span<const double> feed) {
    return withContext("PH flash", solvePH(mixture, pressure, molarEnthalpy, feed));
}

Result<FlashResult> flashTVF(const Mixture& mixture, double temperature, double vapourFraction,
                             std::span<const double> feed) {
    return withContext("T-vapour fraction flash", solveTVF(mixture, temperature, vapourFraction, feed));
}

Result<FlashResult> flashPVF(const Mixture& mixture, double pressure, double vapourFraction,
                             std::span<const double> feed) {
    return withContext("P-vapour fraction flash", solvePVF(mixture, pressure, vapourFraction, feed));
}

bool solvesFlash(FlashVariable a, FlashVariable b) {
    for (const FlashPair& pair : kFlashPairs) {
        if ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a)) return true;
    }
    return false;
}

Result<FlashResult> flash(const Mixture& mixture, FlashCondition first, FlashCondition second,
                          std::span<const double> feed) {
    if (first.variable == second.variable) {
        return fail("a flash needs two different conditions, not the " + variableName(first.variable) + " twice");
    }
    for (std::size_t i = 0; i < std::size(kFlashPairs); ++i) {
        const FlashPair& pair = kFlashPairs[i];
        if (pair.first == first.variable && pair.second == second.variable) {
            return kSolvers[i](mixture, first.value, second.value, feed);
        }
        if (pair.first == second.variable && pair.second == first.variable) {
            return kSolvers[i](mixture, second.value, first.value, feed);
        }
    }
    return fail("no flash for the " + variableName(first.variable) + " with the " + variableName(second.variable) +
                ": the model offers temperature with pressure, pressure with enthalpy, and "
                "temperature or pressure with vapour fraction");
}

}  // namespace vantorel::model
