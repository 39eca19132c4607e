#include "model/flash.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "model/equal_fugacity.h"
#include "model/equilibrium_ratios.h"
#include "model/liquid_liquid.h"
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
constexpr double kBalanceTolerance = 1e-7;  // Rachford-Rice residual of a split, in mole fractions
constexpr double kCheckTolerance = 1e-6;    // vapour fraction of the TP flash at a vapour-fraction flash's answer
constexpr int kRetrogradeSteps = 32;        // TP flashes between two dew points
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

// Both phases at (T, P) when a fraction V of the feed is vapour. The split
// must balance (a Rachford-Rice residual of zero): where a model has more
// than one set of K-values at this state and the search found the wrong one,
// this is a failure, not an answer with unequal fugacities.
Result<FlashResult> bothPhasesAt(const PropertyModel& model, double temperature, double pressure,
                                 std::span<const double> z, double vapourFraction) {
    auto split = splitAtVapourFraction(model, temperature, pressure, z, vapourFraction);
    if (!split) return split.failure();
    if (!(std::fabs(rachfordRiceResidual(split->lnK, z, vapourFraction)) <= kBalanceTolerance)) {
        return fail("no split with equal fugacities at vapour fraction " + formatNumber(vapourFraction) + ", " +
                    formatNumber(temperature) + " K and " + formatNumber(pressure) +
                    " Pa (the model may see two liquids, or a critical region, here)");
    }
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
// two temperatures of that phase's branch; kindAt says which phase the feed
// is at a temperature (one phase throughout a branch, or as the model says
// where no two-phase region divides the range).
template <typename KindAt>
Result<FlashResult> singlePhaseAtEnthalpy(const PropertyModel& model, KindAt kindAt, double pressure,
                                          double enthalpy, std::span<const double> z, double low, double high) {
    const auto enthalpyAt = [&](double t) { return model.enthalpy(kindAt(t), t, pressure, z); };
    const auto excess = [&](double t) { return enthalpyAt(t) - enthalpy; };
    if (excess(low) > 0.0) {
        return fail("the enthalpy " + formatNumber(enthalpy) + " J/mol is below the " +
                    std::string(phaseName(kindAt(low))) + "'s at " + formatNumber(low) + " K (" +
                    formatNumber(enthalpyAt(low)) + " J/mol)");
    }
    if (excess(high) < 0.0) {
        return fail("the enthalpy " + formatNumber(enthalpy) + " J/mol is above the " +
                    std::string(phaseName(kindAt(high))) + "'s at " + formatNumber(high) + " K (" +
                    formatNumber(enthalpyAt(high)) + " J/mol)");
    }
    const auto temperature = findRoot(excess, low, high, kTemperatureTolerance);
    if (!temperature) return fail("no temperature found for the enthalpy");
    return onePhase(model, kindAt(*temperature), *temperature, pressure, z);
}

Result<FlashResult> singlePhaseAtEnthalpy(const PropertyModel& model, Phase phase, double pressure,
                                          double enthalpy, std::span<const double> z, double low, double high) {
    return singlePhaseAtEnthalpy(model, [phase](double) { return phase; }, pressure, enthalpy, z, low, high);
}

// A PH flash by TP flashes: the equilibrium enthalpy at a fixed pressure
// rises with temperature, so the temperature is the root of H_TP(T) - H.
// Where H_TP jumps (a pure compound boils at one temperature) the root
// lands on the jump, and the vapour fraction there follows from the two
// phases' enthalpies. Used for models whose phases share one equation, whose
// saturation curves end in a critical region where a search along them fails,
// and for those whose liquid may split.
Result<FlashResult> solvePHByTemperature(const PropertyModel& model, double pressure, double enthalpy,
                                         std::span<const double> z) {
    const TemperatureRange range = kTemperatureSearchRange;
    std::optional<Failure> failure;
    const auto stateAt = [&](double t) -> std::optional<FlashResult> {
        auto split = equilibriumSplit(model, t, pressure, z);
        if (!split) {
            failure = split.failure();
            return std::nullopt;
        }
        const double v = split->split.vapourFraction;
        if (v <= 0.0) return onePhase(model, Phase::liquid, t, pressure, z);
        if (v >= 1.0) return onePhase(model, Phase::vapour, t, pressure, z);
        return bothPhases(model, t, pressure, std::move(split).value().split);
    };
    const auto excess = [&](double t) {
        const auto state = stateAt(t);
        return state ? state->molarEnthalpy - enthalpy : kNotANumber;
    };
    for (const double end : {range.min, range.max}) {
        const auto state = stateAt(end);
        if (!state) return *failure;
        const bool below = end == range.min;
        if (below ? state->molarEnthalpy > enthalpy : state->molarEnthalpy < enthalpy) {
            const Phase phase = state->vapourFraction >= 1.0 ? Phase::vapour : Phase::liquid;
            return fail("the enthalpy " + formatNumber(enthalpy) + " J/mol is " + (below ? "below" : "above") +
                        " the " + std::string(phaseName(phase)) + "'s at " + formatNumber(end) + " K (" +
                        formatNumber(state->molarEnthalpy) + " J/mol)");
        }
    }
    const auto temperature = findRoot(excess, range.min, range.max, kTemperatureTolerance);
    if (!temperature) return failure ? *failure : fail("no temperature found for the enthalpy");
    auto state = stateAt(*temperature);
    if (!state) return *failure;
    const double hLiquid = model.enthalpy(Phase::liquid, *temperature, pressure, z);
    const double hVapour = model.enthalpy(Phase::vapour, *temperature, pressure, z);
    const double tolerance = 1e-6 * std::max(1.0, std::fabs(enthalpy));
    if (std::fabs(state->molarEnthalpy - enthalpy) > tolerance && hVapour - hLiquid > tolerance) {
        // On a jump: liquid and vapour of the feed's composition side by side.
        const double v = std::clamp((enthalpy - hLiquid) / (hVapour - hLiquid), 0.0, 1.0);
        return bothPhases(model, *temperature, pressure,
                          PhaseSplit{v, {z.begin(), z.end()}, {z.begin(), z.end()}});
    }
    return std::move(state).value();
}

Result<FlashResult> solvePH(const Mixture& mixture, double pressure, double enthalpy, std::span<const double> feed) {
    if (auto problem = checkPressure(pressure)) return *problem;
    if (!std::isfinite(enthalpy)) {
        return fail("the enthalpy must be a number of J/mol, not " + formatNumber(enthalpy));
    }
    const auto z = checkComposition(feed, mixture.size());
    if (!z) return z.failure();
    const PropertyModel& model = mixture.model();
    // Where the liquid may split into two, the bubble and dew points of one
    // liquid need not bound the two-phase region: there, too, the enthalpy
    // is met by the TP flashes themselves.
    if (model.phasesShareOneEquation() || liquidsMaySplit(model))
        return solvePHByTemperature(model, pressure, enthalpy, *z);
    using Outcome = SaturationSearch::Outcome;
    const TemperatureRange range = kTemperatureSearchRange;
    const SaturationSearch bubble = findSaturationTemperature(model, SaturationKind::bubble, pressure, *z);
    const SaturationSearch dew = findSaturationTemperature(model, SaturationKind::dew, pressure, *z);
    if (bubble.outcome == Outcome::none || dew.outcome == Outcome::none) {
        // No two-phase region at this pressure: one fluid from end to end.
        const auto kindAt = [&](double t) { return feedPhase(model, t, pressure, *z); };
        return singlePhaseAtEnthalpy(model, kindAt, pressure, enthalpy, *z, range.min, range.max);
    }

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

// Along a free variable s (ln P with the temperature held, or T with the
// pressure held): the state at s, the s of a point, and the TP flash's
// vapour fraction at s less the one sought (not a number where it fails).
std::pair<double, double> stateAlong(FreeVariable free, double held, double s) {
    return free == FreeVariable::pressure ? std::pair{held, std::exp(s)} : std::pair{s, held};
}

double freeValue(FreeVariable free, const SplitPoint& point) {
    return free == FreeVariable::pressure ? std::log(point.pressure) : point.temperature;
}

double flashExcess(const PropertyModel& model, FreeVariable free, double held, double vapourFraction,
                   std::span<const double> z, double s) {
    const auto [t, p] = stateAlong(free, held, s);
    const auto split = equilibriumSplit(model, t, p, z);
    return split ? split->split.vapourFraction - vapourFraction : kNotANumber;
}

// The split at a fixed vapour fraction along the free variable s (ln P or
// T) between lo and hi, where excess(s), the TP flash's vapour fraction less
// the one sought, changes sign: bracketed by the root finder, then pinned
// by Newton's method on the full equations at exactly this vapour fraction,
// from the TP flash's K-values there (else from fallbackLnK); the TP flash
// at the answer must agree before it is returned.
Result<FlashResult> pinnedSplit(const PropertyModel& model, FreeVariable free, double held, double vapourFraction,
                                std::span<const double> z, const std::function<double(double)>& excess, double lo,
                                double hi, std::vector<double> fallbackLnK) {
    const double tolerance = free == FreeVariable::pressure ? kLnPressureTolerance : kTemperatureTolerance;
    const auto root = findRoot(excess, std::min(lo, hi), std::max(lo, hi), tolerance);
    const double s = root.value_or(0.5 * (lo + hi));
    const auto [t, p] = stateAlong(free, held, s);
    SplitPoint start{t, p, std::move(fallbackLnK)};
    const auto split = equilibriumSplit(model, t, p, z);
    if (split && split->split.vapourFraction > 0.0 && split->split.vapourFraction < 1.0) start.lnK = split->lnK;
    const auto point = solveAtVapourFraction(model, z, vapourFraction, free, std::move(start));
    if (!point) return point.failure();
    const auto check = equilibriumSplit(model, point->temperature, point->pressure, z);
    if (!check || std::fabs(check->split.vapourFraction - vapourFraction) > kCheckTolerance) {
        return fail("the split at vapour fraction " + formatNumber(vapourFraction) + " found at " +
                    formatNumber(point->temperature) + " K and " + formatNumber(point->pressure) +
                    " Pa is not what the TP flash there gives (" +
                    (check ? "vapour fraction " + formatNumber(check->split.vapourFraction) : check.error()) + ")");
    }
    return bothPhases(model, point->temperature, point->pressure, splitAt(point->lnK, z, vapourFraction));
}

// Past a mixture's critical point the region along the free variable is
// bounded by two dew points, and the vapour fraction falls from 1 at each
// to a least value between: the split sought is the first one met going in
// from the usual dew point, found on a grid of TP flashes.
Result<FlashResult> retrogradeSplit(const PropertyModel& model, FreeVariable free, double held,
                                    double vapourFraction, std::span<const double> z, const Failure& noBubble) {
    const auto dew = saturationPoint(model, SaturationKind::dew, free, held, z);
    const auto other = retrogradeDewPoint(model, free, held, z);
    if (!dew || !other) return noBubble;
    const double from = freeValue(free, *dew), to = freeValue(free, *other);
    if (std::fabs(to - from) <= 1e-9 * std::max(1.0, std::fabs(from))) return noBubble;
    const auto excess = [&](double s) {
        if (s == from || s == to) return 1.0 - vapourFraction;
        return flashExcess(model, free, held, vapourFraction, z, s);
    };
    double previous = from, least = 1.0;
    for (int k = 1; k <= kRetrogradeSteps; ++k) {
        const double s = from + (to - from) * k / kRetrogradeSteps;
        const double e = excess(s);
        if (std::isfinite(e)) least = std::min(least, e + vapourFraction);
        if (e < 0.0) return pinnedSplit(model, free, held, vapourFraction, z, excess, previous, s, dew->lnK);
        previous = s;
    }
    return fail(noBubble.message + "; between its dew points the vapour fraction is at least about " +
                formatNumber(least));
}

// A vapour-fraction flash of a model whose fugacity coefficients depend on
// the phases' compositions, along the free variable with the other held:
// between the bubble and dew points the TP flash's vapour fraction runs from
// 0 to 1, so the split is pinned there. At 0 or 1 the bubble or dew point
// itself, with its incipient phase of zero amount.
Result<FlashResult> splitAlong(const PropertyModel& model, FreeVariable free, double held, double vapourFraction,
                               std::span<const double> z) {
    const auto bubble = saturationPoint(model, SaturationKind::bubble, free, held, z);
    if (!bubble) {
        if (vapourFraction <= 0.0 || !model.phasesShareOneEquation()) return bubble.failure();
        if (vapourFraction >= 1.0) {
            const auto dew = saturationPoint(model, SaturationKind::dew, free, held, z);
            if (!dew) return dew.failure();
            return bothPhases(model, dew->temperature, dew->pressure, splitAt(dew->lnK, z, 1.0));
        }
        return retrogradeSplit(model, free, held, vapourFraction, z, bubble.failure());
    }
    const auto dew = saturationPoint(model, SaturationKind::dew, free, held, z);
    if (!dew) return dew.failure();
    const auto splitOf = [&](const SplitPoint& point, double v) {
        return bothPhases(model, point.temperature, point.pressure, splitAt(point.lnK, z, v));
    };
    if (vapourFraction <= 0.0) return splitOf(*bubble, 0.0);
    if (vapourFraction >= 1.0) return splitOf(*dew, 1.0);
    const double atBubble = freeValue(free, *bubble), atDew = freeValue(free, *dew);
    if (atBubble == atDew) {
        // A pure compound: both phases of the feed's composition side by side.
        return bothPhases(model, bubble->temperature, bubble->pressure,
                          PhaseSplit{vapourFraction, {z.begin(), z.end()}, {z.begin(), z.end()}});
    }
    const auto excess = [&](double s) {
        if (s == atBubble) return -vapourFraction;
        if (s == atDew) return 1.0 - vapourFraction;
        return flashExcess(model, free, held, vapourFraction, z, s);
    };
    // The fallback first estimate: a blend of the two saturation points.
    std::vector<double> blend;
    for (std::size_t i = 0; i < z.size(); ++i) {
        blend.push_back((1.0 - vapourFraction) * bubble->lnK[i] + vapourFraction * dew->lnK[i]);
    }
    return pinnedSplit(model, free, held, vapourFraction, z, excess, atBubble, atDew, std::move(blend));
}

Result<FlashResult> solveTVF(const Mixture& mixture, double temperature, double vapourFraction,
                             std::span<const double> feed) {
    if (auto problem = checkTemperature(temperature)) return *problem;
    if (auto problem = checkVapourFraction(vapourFraction)) return *problem;
    const auto z = checkComposition(feed, mixture.size());
    if (!z) return z.failure();
    const PropertyModel& model = mixture.model();
    if (model.dependsOnComposition()) return splitAlong(model, FreeVariable::pressure, temperature, vapourFraction, *z);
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
    if (model.dependsOnComposition()) return splitAlong(model, FreeVariable::temperature, pressure, vapourFraction, *z);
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


// The answer, unless its liquid (present or incipient) splits into two
// liquids that a vapour-liquid flash does not follow.
Result<FlashResult> withStableLiquid(const Mixture& mixture, const std::string& flashName,
                                     Result<FlashResult> result) {
    if (!result || !result->liquid) return result;
    if (auto split = liquidSplits(mixture.model(), result->temperature, result->pressure,
                                  result->liquid->composition, flashName))
        return *split;
    return result;
}

}  // namespace

Result<FlashResult> withContext(const std::string& flashName, Result<FlashResult> result) {
    if (result) {
        auto problem = checkTemperature(result->temperature);
        if (!problem) problem = checkPressure(result->pressure);
        if (!problem) return result;
        return fail(flashName + ": the answer's " + problem->message.substr(4));
    }
    return fail(flashName + ": " + result.error());
}

Result<FlashResult> flashTP(const Mixture& mixture, double temperature, double pressure,
                            std::span<const double> feed) {
    return withStableLiquid(mixture, "TP flash", withContext("TP flash", solveTP(mixture, temperature, pressure, feed)));
}

Result<FlashResult> flashPH(const Mixture& mixture, double pressure, double molarEnthalpy,
                            std::span<const double> feed) {
    return withStableLiquid(mixture, "PH flash", withContext("PH flash", solvePH(mixture, pressure, molarEnthalpy, feed)));
}

Result<FlashResult> flashTVF(const Mixture& mixture, double temperature, double vapourFraction,
                             std::span<const double> feed) {
    return withStableLiquid(mixture, "T-vapour fraction flash", withContext("T-vapour fraction flash", solveTVF(mixture, temperature, vapourFraction, feed)));
}

Result<FlashResult> flashPVF(const Mixture& mixture, double pressure, double vapourFraction,
                             std::span<const double> feed) {
    return withStableLiquid(mixture, "P-vapour fraction flash", withContext("P-vapour fraction flash", solvePVF(mixture, pressure, vapourFraction, feed)));
}

bool solvesFlash(FlashVariable a, FlashVariable b) {
    for (const FlashPair& pair : kFlashPairs) {
        if ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a)) return true;
    }
    return false;
}

Result<FlashResult> flash(const Mixture& mixture, FlashCondition first, FlashCondition second,
                          std::span<const double> feed) {
    static constexpr FlashSolvers kSolvers{flashTP, flashPH, flashTVF, flashPVF};
    return flashBy(kSolvers, mixture, first, second, feed);
}

Result<FlashResult> flashBy(const FlashSolvers& solvers, const Mixture& mixture, FlashCondition first,
                            FlashCondition second, std::span<const double> feed) {
    if (first.variable == second.variable) {
        return fail("a flash needs two different conditions, not the " + variableName(first.variable) + " twice");
    }
    for (std::size_t i = 0; i < std::size(kFlashPairs); ++i) {
        const FlashPair& pair = kFlashPairs[i];
        if (pair.first == first.variable && pair.second == second.variable) {
            return solvers[i](mixture, first.value, second.value, feed);
        }
        if (pair.first == second.variable && pair.second == first.variable) {
            return solvers[i](mixture, second.value, first.value, feed);
        }
    }
    return fail("no flash for the " + variableName(first.variable) + " with the " + variableName(second.variable) +
                ": the model offers temperature with pressure, pressure with enthalpy, and "
                "temperature or pressure with vapour fraction");
}

}  // namespace vantorel::model
