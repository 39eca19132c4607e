#include "model/flash.h"

#include <cmath>
#include <string>
#include <vector>

#include "model/ideal_phase.h"
#include "model/phase_split.h"
#include "model/root_finding.h"
#include "model/saturation.h"
#include "model/state_checks.h"
#include "model/text.h"

namespace vantorel::model {

namespace {

using Compounds = std::span<const Compound>;

constexpr double kTemperatureTolerance = 1e-9;  // K
constexpr double kLnPressureTolerance = 1e-13;  // relative pressure
constexpr double kVapourFractionTolerance = 1e-14;

std::vector<double> lnKValues(Compounds compounds, double temperature, double pressure) {
    std::vector<double> lnK;
    lnK.reserve(compounds.size());
    for (const Compound& compound : compounds) {
        lnK.push_back(lnKValue(compound, temperature, pressure));
    }
    return lnK;
}

FlashPhase phaseAt(Compounds compounds, Phase phase, double temperature, double pressure,
                   std::vector<double> composition) {
    FlashPhase result;
    result.temperature = temperature;
    result.pressure = pressure;
    result.molarEnthalpy = phaseEnthalpy(compounds, phase, temperature, composition);
    result.composition = std::move(composition);
    return result;
}

FlashResult onePhase(Compounds compounds, Phase phase, double temperature, double pressure,
                     std::span<const double> z) {
    FlashResult result;
    result.temperature = temperature;
    result.pressure = pressure;
    result.vapourFraction = phase == Phase::vapour ? 1.0 : 0.0;
    FlashPhase present = phaseAt(compounds, phase, temperature, pressure, {z.begin(), z.end()});
    result.molarEnthalpy = present.molarEnthalpy;
    (phase == Phase::vapour ? result.vapour : result.liquid) = std::move(present);
    return result;
}

FlashResult bothPhases(Compounds compounds, double temperature, double pressure, PhaseSplit split) {
    FlashResult result;
    result.temperature = temperature;
    result.pressure = pressure;
    result.vapourFraction = split.vapourFraction;
    result.liquid =
        phaseAt(compounds, Phase::liquid, temperature, pressure, std::move(split.liquid));
    result.vapour =
        phaseAt(compounds, Phase::vapour, temperature, pressure, std::move(split.vapour));
    result.molarEnthalpy = result.vapourFraction * result.vapour->molarEnthalpy +
                           (1.0 - result.vapourFraction) * result.liquid->molarEnthalpy;
    return result;
}

// Both phases at (T, P) when a fraction V of the feed is vapour.
FlashResult bothPhasesAt(Compounds compounds, double temperature, double pressure,
                         std::span<const double> z, double vapourFraction) {
    return bothPhases(compounds, temperature, pressure,
                      splitAt(lnKValues(compounds, temperature, pressure), z, vapourFraction));
}

// The temperature at which the feed at this pressure is a fraction V vapour,
// between its bubble and dew temperatures. The Rachford-Rice residual at a
// fixed V rises with temperature: negative at the bubble point (where V = 0
// solves it), positive at the dew point.
double temperatureAtVapourFraction(Compounds compounds, double pressure, double vapourFraction,
                                   std::span<const double> z, double bubble, double dew) {
    if (vapourFraction <= 0.0) return bubble;
    if (vapourFraction >= 1.0) return dew;
    const auto residual = [&](double t) {
        return rachfordRiceResidual(lnKValues(compounds, t, pressure), z, vapourFraction);
    };
    if (residual(bubble) >= 0.0) return bubble;  // a pure compound: bubble and dew coincide
    if (residual(dew) <= 0.0) return dew;
    // The ends bracket the root and the residual is finite, so Brent finds it.
    return findRoot(residual, bubble, dew, kTemperatureTolerance).value_or(bubble);
}

std::optional<Failure> checkVapourFraction(double vapourFraction) {
    if (vapourFraction >= 0.0 && vapourFraction <= 1.0) return std::nullopt;
    return fail("the vapour fraction must lie between 0 and 1, not " +
                formatNumber(vapourFraction));
}

Result<FlashResult> withContext(const std::string& flashName, Result<FlashResult> result) {
    if (result) return result;
    return fail(flashName + ": " + result.error());
}

Result<FlashResult> solveTP(const IdealMixture& mixture, double temperature, double pressure,
                            std::span<const double> feed) {
    if (auto problem = checkTemperature(temperature)) return *problem;
    if (auto problem = checkPressure(pressure)) return *problem;
    const auto z = checkComposition(feed, mixture.size());
    if (!z) return z.failure();
    const Compounds compounds = mixture.compounds();
    const std::vector<double> lnK = lnKValues(compounds, temperature, pressure);
    const double vapourFraction = equilibriumVapourFraction(lnK, *z);
    if (vapourFraction <= 0.0) return onePhase(compounds, Phase::liquid, temperature, pressure, *z);
    if (vapourFraction >= 1.0) return onePhase(compounds, Phase::vapour, temperature, pressure, *z);
    return bothPhases(compounds, temperature, pressure, splitAt(lnK, *z, vapourFraction));
}

// A single phase of the feed whose enthalpy equals the target, sought between
// two temperatures of that phase's branch.
Result<FlashResult> singlePhaseAtEnthalpy(Compounds compounds, Phase phase, double pressure,
                                          double enthalpy, std::span<const double> z, double low,
                                          double high) {
    const auto excess = [&](double t) { return phaseEnthalpy(compounds, phase, t, z) - enthalpy; };
    const std::string name(phaseName(phase));
    if (excess(low) > 0.0) {
        return fail("the enthalpy " + formatNumber(enthalpy) + " J/mol is below the " + name +
                    "'s at " + formatNumber(low) + " K (" +
                    formatNumber(phaseEnthalpy(compounds, phase, low, z)) + " J/mol)");
    }
    if (excess(high) < 0.0) {
        return fail("the enthalpy " + formatNumber(enthalpy) + " J/mol is above the " + name +
                    "'s at " + formatNumber(high) + " K (" +
                    formatNumber(phaseEnthalpy(compounds, phase, high, z)) + " J/mol)");
    }
    const auto temperature = findRoot(excess, low, high, kTemperatureTolerance);
    if (!temperature) return fail("no temperature found for the enthalpy");
    return onePhase(compounds, phase, *temperature, pressure, z);
}

Result<FlashResult> solvePH(const IdealMixture& mixture, double pressure, double enthalpy,
                            std::span<const double> feed) {
    if (auto problem = checkPressure(pressure)) return *problem;
    if (!std::isfinite(enthalpy)) {
        return fail("the enthalpy must be a number of J/mol, not " + formatNumber(enthalpy));
    }
    const auto z = checkComposition(feed, mixture.size());
    if (!z) return z.failure();
    const Compounds compounds = mixture.compounds();
    using Outcome = SaturationSearch::Outcome;
    const TemperatureRange range = kTemperatureSearchRange;
    const SaturationSearch bubble =
        findSaturationTemperature(compounds, SaturationKind::bubble, pressure, *z);
    const SaturationSearch dew =
        findSaturationTemperature(compounds, SaturationKind::dew, pressure, *z);

    // Liquid up to the bubble point (all of the range if that lies above it).
    if (bubble.outcome != Outcome::belowRange) {
        const double top = bubble.outcome == Outcome::found ? bubble.temperature : range.max;
        if (enthalpy <= phaseEnthalpy(compounds, Phase::liquid, top, *z)) {
            return singlePhaseAtEnthalpy(compounds, Phase::liquid, pressure, enthalpy, *z,
                                         range.min, top);
        }
    }
    // Vapour from the dew point (all of the range if that lies below it).
    if (dew.outcome != Outcome::aboveRange) {
        const double bottom = dew.outcome == Outcome::found ? dew.temperature : range.min;
        if (enthalpy >= phaseEnthalpy(compounds, Phase::vapour, bottom, *z)) {
            return singlePhaseAtEnthalpy(compounds, Phase::vapour, pressure, enthalpy, *z, bottom,
                                         range.max);
        }
    }
    if (bubble.outcome != Outcome::found) {
        return outsideSearchRange(SaturationKind::bubble, pressure, bubble);
    }
    if (dew.outcome != Outcome::found) {
        return outsideSearchRange(SaturationKind::dew, pressure, dew);
    }

    // Two phases. The enthalpy rises with the vapour fraction along the
    // isobar, from the bubble point's to the dew point's; searching on the
    // vapour fraction rather than the temperature also serves a pure compound,
    // whose temperature does not change across the region.
    const auto stateAt = [&](double vapourFraction) {
        const double t = temperatureAtVapourFraction(compounds, pressure, vapourFraction, *z,
                                                     bubble.temperature, dew.temperature);
        return bothPhasesAt(compounds, t, pressure, *z, vapourFraction);
    };
    const auto excess = [&](double v) { return stateAt(v).molarEnthalpy - enthalpy; };
    const auto vapourFraction = findRoot(excess, 0.0, 1.0, kVapourFractionTolerance);
    if (!vapourFraction) return fail("no vapour fraction found for the enthalpy");
    return stateAt(*vapourFraction);
}

Result<FlashResult> solveTVF(const IdealMixture& mixture, double temperature, double vapourFraction,
                             std::span<const double> feed) {
    if (auto problem = checkTemperature(temperature)) return *problem;
    if (auto problem = checkVapourFraction(vapourFraction)) return *problem;
    const auto z = checkComposition(feed, mixture.size());
    if (!z) return z.failure();
    const Compounds compounds = mixture.compounds();
    const double lnBubble =
        lnSaturationPressure(compounds, SaturationKind::bubble, temperature, *z);
    const double lnDew = lnSaturationPressure(compounds, SaturationKind::dew, temperature, *z);
    if (!std::isfinite(std::exp(lnBubble)) || !(std::exp(lnDew) > 0.0)) {
        return fail("the saturation pressures at " + formatNumber(temperature) +
                    " K are beyond the range of numbers");
    }
    // At a fixed vapour fraction the residual falls as pressure rises:
    // positive at the dew pressure, negative at the bubble pressure.
    const auto residual = [&](double lnP) {
        return rachfordRiceResidual(lnKValues(compounds, temperature, std::exp(lnP)), *z,
                                    vapourFraction);
    };
    double lnPressure;
    if (vapourFraction <= 0.0 || residual(lnBubble) >= 0.0) {
        lnPressure = lnBubble;
    } else if (vapourFraction >= 1.0 || residual(lnDew) <= 0.0) {
        lnPressure = lnDew;
    } else {
        lnPressure = findRoot(residual, lnDew, lnBubble, kLnPressureTolerance).value_or(lnBubble);
    }
    return bothPhasesAt(compounds, temperature, std::exp(lnPressure), *z, vapourFraction);
}

Result<FlashResult> solvePVF(const IdealMixture& mixture, double pressure, double vapourFraction,
                             std::span<const double> feed) {
    if (auto problem = checkPressure(pressure)) return *problem;
    if (auto problem = checkVapourFraction(vapourFraction)) return *problem;
    const auto z = checkComposition(feed, mixture.size());
    if (!z) return z.failure();
    const Compounds compounds = mixture.compounds();
    const SaturationSearch bubble =
        findSaturationTemperature(compounds, SaturationKind::bubble, pressure, *z);
    if (bubble.outcome != SaturationSearch::Outcome::found) {
        return outsideSearchRange(SaturationKind::bubble, pressure, bubble);
    }
    const SaturationSearch dew =
        findSaturationTemperature(compounds, SaturationKind::dew, pressure, *z);
    if (dew.outcome != SaturationSearch::Outcome::found) {
        return outsideSearchRange(SaturationKind::dew, pressure, dew);
    }
    const double temperature = temperatureAtVapourFraction(compounds, pressure, vapourFraction, *z,
                                                           bubble.temperature, dew.temperature);
    return bothPhasesAt(compounds, temperature, pressure, *z, vapourFraction);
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

}  // namespace

Result<FlashResult> flashTP(const IdealMixture& mixture, double temperature, double pressure,
                            std::span<const double> feed) {
    return withContext("TP flash", solveTP(mixture, temperature, pressure, feed));
}

Result<FlashResult> flashPH(const IdealMixture& mixture, double pressure, double molarEnthalpy,
                            std::span<const double> feed) {
    return withContext("PH flash", solvePH(mixture, pressure, molarEnthalpy, feed));
}

Result<FlashResult> flashTVF(const IdealMixture& mixture, double temperature, double vapourFraction,
                             std::span<const double> feed) {
    return withContext("T-vapour fraction flash",
                       solveTVF(mixture, temperature, vapourFraction, feed));
}

Result<FlashResult> flashPVF(const IdealMixture& mixture, double pressure, double vapourFraction,
                             std::span<const double> feed) {
    return withContext("P-vapour fraction flash",
                       solvePVF(mixture, pressure, vapourFraction, feed));
}

Result<FlashResult> flash(const IdealMixture& mixture, FlashCondition first, FlashCondition second,
                          std::span<const double> feed) {
    if (first.variable == second.variable) {
        return fail("a flash needs two different conditions, not the " +
                    variableName(first.variable) + " twice");
    }
    const auto given = [&](FlashVariable v) { return first.variable == v || second.variable == v; };
    const auto value = [&](FlashVariable v) {
        return first.variable == v ? first.value : second.value;
    };
    using V = FlashVariable;
    if (given(V::temperature) && given(V::pressure)) {
        return flashTP(mixture, value(V::temperature), value(V::pressure), feed);
    }
    if (given(V::pressure) && given(V::enthalpy)) {
        return flashPH(mixture, value(V::pressure), value(V::enthalpy), feed);
    }
    if (given(V::temperature) && given(V::vapourFraction)) {
        return flashTVF(mixture, value(V::temperature), value(V::vapourFraction), feed);
    }
    if (given(V::pressure) && given(V::vapourFraction)) {
        return flashPVF(mixture, value(V::pressure), value(V::vapourFraction), feed);
    }
    return fail("no flash for the " + variableName(first.variable) + " with the " +
                variableName(second.variable) +
                ": the model offers temperature with pressure, pressure with enthalpy, and "
                "temperature or pressure with vapour fraction");
}

}  // namespace vantorel::model
