#include "model/saturation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/constants.h"
#include "model/liquid_liquid.h"
#include "model/root_finding.h"
#include "model/state_checks.h"
#include "model/text.h"

namespace vantorel::model {

namespace {

constexpr double kTemperatureTolerance = 1e-9;  // K
constexpr double kLnPressureTolerance = 1e-13;  // relative pressure
constexpr int kMaxPressureSteps = 200;
constexpr int kGridSteps = 60;        // temperatures tried where the ends have no point

// The pressures an equation of state's two-phase region is looked for in,
// and how finely the tangent-plane test scans them and the temperatures.
constexpr double kLowestPressure = 1.0;   // Pa
constexpr double kHighestPressure = 1e9;  // Pa
constexpr int kPressureScanSteps = 36;
constexpr int kTemperatureScanSteps = 40;
constexpr int kScanHalvings = 16;  // of a scan step where the feed's stability changes
constexpr double kEdgeStep = 1e-3;          // relative step past a point to test the feed's stability
constexpr double kTPAgreement = 1e-6;       // vapour fraction of the TP flash at a point, from 0 or 1
constexpr double kRelabelTolerance = 1e-8;  // residual of a point read as the other kind
constexpr double kRootGibbsTolerance = 1e-10;  // G / RT of the feed's root above its other root's
constexpr int kMaxPureSteps = 400;

std::vector<double> negated(std::span<const double> values) {
    std::vector<double> result(values.begin(), values.end());
    for (double& v : result) v = -v;
    return result;
}

std::string kindName(SaturationKind kind) { return kind == SaturationKind::bubble ? "bubble" : "dew"; }

double vapourFractionOf(SaturationKind kind) { return kind == SaturationKind::bubble ? 0.0 : 1.0; }

std::string heldText(FreeVariable free, double held) {
    return free == FreeVariable::pressure ? formatNumber(held) + " K" : formatNumber(held) + " Pa";
}

// The one compound of the feed, when only one is present.
std::optional<std::size_t> onlyCompound(std::span<const double> z) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (z[i] <= 0.0) continue;
        if (found) return std::nullopt;
        found = i;
    }
    return found;
}

SplitPoint pointAt(const PropertyModel& model, double temperature, double pressure, std::span<const double> z) {
    return {temperature, pressure, lnKValues(model, temperature, pressure, z, z)};
}

// ---- A pure compound under an equation of state ----

// ln Psat where the liquid and vapour roots of the compound have equal
// fugacities: d(ln phi_L - ln phi_V)/d ln P = Z_L - Z_V, so Newton's steps on
// ln P, kept inside a bracket that each state narrows (one liquid-like root:
// Psat lies below; one vapour-like root: above).
Result<double> pureLnSaturationPressure(const PropertyModel& model, SaturationKind kind, double temperature,
                                        std::span<const double> z, std::size_t k) {
    const Compound& compound = model.compounds()[k];
    if (temperature >= compound.criticalTemperature) {
        return fail("no " + kindName(kind) + " point at " + formatNumber(temperature) + " K: above the critical " +
                    "temperature of " + compound.name + " (" + formatNumber(compound.criticalTemperature) +
                    " K) its liquid and vapour are one fluid (the critical region)");
    }
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::log(compound.criticalPressure);
    // The model's estimate: its K-value at 1 Pa is the vapour pressure it expects.
    double lnP = std::min(hi - 1e-6, model.initialLnKValues(temperature, 1.0)[k]);
    for (int step = 0; step < kMaxPureSteps; ++step) {
        const double pressure = std::exp(lnP);
        if (!(pressure > 1e-300)) break;
        const double vLiquid = model.molarVolume(Phase::liquid, temperature, pressure, z);
        const double vVapour = model.molarVolume(Phase::vapour, temperature, pressure, z);
        if (!std::isfinite(vLiquid) || !std::isfinite(vVapour)) break;
        double next;
        if (vLiquid == vVapour) {
            const bool liquid = model.singlePhaseKind(temperature, pressure, z) == Phase::liquid;
            (liquid ? hi : lo) = lnP;
            next = std::isinf(lo) ? lnP - 2.0 : 0.5 * (lo + hi);
        } else {
            const double g = model.lnFugacityCoefficients(Phase::liquid, temperature, pressure, z)[k] -
                             model.lnFugacityCoefficients(Phase::vapour, temperature, pressure, z)[k];
            if (std::fabs(g) < 1e-13) return lnP;
            (g > 0.0 ? lo : hi) = lnP;
            const double zLiquid = pressure * vLiquid / (kGasConstant * temperature);
            const double zVapour = pressure * vVapour / (kGasConstant * temperature);
            next = lnP - g / (zLiquid - zVapour);
            if (!(next > lo && next < hi)) next = std::isinf(lo) ? lnP - 2.0 : 0.5 * (lo + hi);
        }
        if (hi - lo <= 1e-14 * std::max(1.0, std::fabs(hi))) return 0.5 * (lo + hi);
        lnP = next;
    }
    return fail("no " + kindName(kind) + " point of " + compound.name + " found at " + formatNumber(temperature) +
                " K: its vapour pressure there is below the range of numbers");
}

// The temperature at which the compound's vapour pressure is the given one,
// between a low estimate and just below its critical temperature.
SaturationSearch pureSaturationTemperature(const PropertyModel& model, double pressure, std::span<const double> z,
                                           std::size_t k) {
    const Compound& compound = model.compounds()[k];
    if (pressure >= compound.criticalPressure) return {SaturationSearch::Outcome::none, 0.0};
    const double lnPressure = std::log(pressure);
    const auto excess = [&](double t) {
        const auto lnSaturation = pureLnSaturationPressure(model, SaturationKind::bubble, t, z, k);
        return lnSaturation ? *lnSaturation - lnPressure : std::numeric_limits<double>::quiet_NaN();
    };
    const double high = compound.criticalTemperature * (1.0 - 1e-7);
    if (!(excess(high) > 0.0)) return {SaturationSearch::Outcome::none, 0.0};
    double low = std::max(kTemperatureSearchRange.min, 0.5 * compound.criticalTemperature);
    while (!(excess(low) < 0.0)) {
        if (low <= kTemperatureSearchRange.min) return {SaturationSearch::Outcome::belowRange, 0.0};
        low = std::max(kTemperatureSearchRange.min, 0.8 * low);
    }
    const auto root = findRoot(excess, low, high, kTemperatureTolerance);
    if (!root) return {SaturationSearch::Outcome::none, 0.0};
    return {SaturationSearch::Outcome::found, *root};
}

// ---- Mixtures whose fugacity coefficients depend on composition ----

// The model's own K-values at the held variable and the free one that
// makes sum z K = 1 (bubble) or sum z / K = 1 (dew) with them.
std::optional<SplitPoint> estimatedPoint(const PropertyModel& model, SaturationKind kind, FreeVariable free,
                                         double held, std::span<const double> z) {
    const auto distance = [&](double t, double p) {
        const std::vector<double> lnK = model.initialLnKValues(t, p);
        return kind == SaturationKind::bubble ? lnWeightedSum(z, lnK) : -lnWeightedSum(z, negated(lnK));
    };
    if (free == FreeVariable::pressure) {
        const double pressure = kStandardAtmosphere * std::exp(distance(held, kStandardAtmosphere));
        if (!(pressure > 0.0) || !std::isfinite(pressure)) return std::nullopt;
        return SplitPoint{held, pressure, model.initialLnKValues(held, pressure)};
    }
    const TemperatureRange range = kTemperatureSearchRange;
    const auto temperature =
        findRoot([&](double t) { return distance(t, held); }, range.min, range.max, kTemperatureTolerance);
    if (!temperature) return std::nullopt;
    return SplitPoint{*temperature, held, model.initialLnKValues(*temperature, held)};
}

struct Boundary {
    SplitPoint point;
    SaturationKind kind;
};

// Kay's rule: the pseudo-critical temperature sum x_i Tc_i of a phase.
double pseudoCriticalTemperature(const PropertyModel& model, std::span<const double> x) {
    double t = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) t += x[i] * model.compounds()[i].criticalTemperature;
    return t;
}

// Which kind of point a converged solution of kind solvedAs is: a bubble
// point's incipient phase is the lighter, a dew point's the denser. Where
// the lighter of the two is a liquid, the two are liquids and the point is
// none: liquid by the model's phase identification, and below its own
// pseudo-critical temperature (near a mixture's critical point a vapour
// can be dense enough to pass for a liquid by the first alone). A solution
// whose phases are the other way round is that kind's point if its
// equations hold read so.
std::optional<Boundary> classified(const PropertyModel& model, std::span<const double> z, SaturationKind solvedAs,
                                   const SplitPoint& point) {
    const std::vector<double> incipient = incipientComposition(solvedAs, point.lnK, z);
    const bool bubble = solvedAs == SaturationKind::bubble;
    const double t = point.temperature, p = point.pressure;
    const Phase feedRoot = bubble ? Phase::liquid : Phase::vapour;
    const Phase incipientRoot = bubble ? Phase::vapour : Phase::liquid;
    const double vFeed = model.molarVolume(feedRoot, t, p, z);
    const double vIncipient = model.molarVolume(incipientRoot, t, p, incipient);
    const bool incipientLighter = vIncipient > vFeed;
    const std::span<const double> lighter = incipientLighter ? std::span<const double>(incipient) : z;
    const auto kind = model.rootKind(incipientLighter ? incipientRoot : feedRoot, t, p, lighter);
    if (kind == Phase::liquid && t < pseudoCriticalTemperature(model, lighter)) return std::nullopt;
    const SaturationKind found = incipientLighter ? SaturationKind::bubble : SaturationKind::dew;
    if (found == solvedAs) return Boundary{point, found};
    SplitPoint other{t, p, negated(point.lnK)};
    if (equalFugacityResidual(model, z, vapourFractionOf(found), other) < kRelabelTolerance) {
        return Boundary{std::move(other), found};
    }
    return std::nullopt;
}

// The TP flash at the point agrees: one phase, or a split whose vapour
// fraction is the point's own (the point is not inside a two-phase region).
// And the feed is the root of its kind's side (the liquid at a bubble point,
// the vapour at a dew point) unless the other root is no lower in Gibbs
// energy: a point of the feed's metastable root is none (carbon dioxide with
// a trace of pentane at 1 bar under SRK has a "dew point" of its vapour where
// the liquid is the stable phase, below the bubble temperature).
bool flashAgrees(const PropertyModel& model, std::span<const double> z, const Boundary& b) {
    const double t = b.point.temperature, p = b.point.pressure;
    const Phase feedRoot = b.kind == SaturationKind::bubble ? Phase::liquid : Phase::vapour;
    const Phase otherRoot = b.kind == SaturationKind::bubble ? Phase::vapour : Phase::liquid;
    if (residualGibbs(model, feedRoot, t, p, z) > residualGibbs(model, otherRoot, t, p, z) + kRootGibbsTolerance) {
        return false;
    }
    const auto split = equilibriumSplit(model, t, p, z);
    if (!split) return false;
    const double v = split->split.vapourFraction;
    return v <= 0.0 || v >= 1.0 || std::fabs(v - vapourFractionOf(b.kind)) <= kTPAgreement;
}

// The feed is one phase just past the point, on the side away from the
// two-phase region of its kind: above a bubble pressure, below a dew
// pressure, below a bubble temperature, above a dew temperature.
bool stableBeyond(const PropertyModel& model, std::span<const double> z, FreeVariable free, const Boundary& b) {
    const bool up = (free == FreeVariable::pressure) == (b.kind == SaturationKind::bubble);
    const double factor = up ? 1.0 + kEdgeStep : 1.0 - kEdgeStep;
    double t = b.point.temperature, p = b.point.pressure;
    (free == FreeVariable::pressure ? p : t) *= factor;
    return !unstableLnK(model, t, p, z);
}

std::optional<Boundary> converged(const PropertyModel& model, std::span<const double> z, SaturationKind solvedAs,
                                  FreeVariable free, SplitPoint start, std::string& lastProblem) {
    auto point = solveAtVapourFraction(model, z, vapourFractionOf(solvedAs), free, std::move(start));
    if (!point) {
        lastProblem = point.error();
        return std::nullopt;
    }
    auto boundary = classified(model, z, solvedAs, *point);
    if (!boundary || !flashAgrees(model, z, *boundary)) return std::nullopt;
    return boundary;
}

// The state of the scan's k-th step.
void scanState(FreeVariable free, double held, double k, double& t, double& p) {
    if (free == FreeVariable::pressure) {
        t = held;
        p = kLowestPressure * std::pow(kHighestPressure / kLowestPressure, k / kPressureScanSteps);
    } else {
        p = held;
        const TemperatureRange r = kTemperatureSearchRange;
        t = r.min * std::pow(r.max / r.min, k / kTemperatureScanSteps);
    }
}

// The point of an equation of state's mixture: the model's estimate first;
// where that is not the outer end of its region, the ends the tangent-plane
// scan finds.
Result<SplitPoint> mixturePoint(const PropertyModel& model, SaturationKind kind, FreeVariable free, double held,
                                std::span<const double> z, bool usualEnd = true) {
    std::string lastProblem;
    std::vector<Boundary> found;
    if (auto start = estimatedPoint(model, kind, free, held, z)) {
        if (auto b = converged(model, z, kind, free, std::move(*start), lastProblem)) {
            if (usualEnd && b->kind == kind && stableBeyond(model, z, free, *b)) return b->point;
            found.push_back(std::move(*b));
        }
    }
    const int steps = free == FreeVariable::pressure ? kPressureScanSteps : kTemperatureScanSteps;
    std::vector<std::optional<Instability>> scan;
    double firstUnstable = 0.0, lastUnstable = 0.0;
    bool onlyLiquids = true;  // every instability found is a liquid's towards a second liquid
    for (int k = 0; k <= steps; ++k) {
        double t, p;
        scanState(free, held, k, t, p);
        scan.push_back(unstableLnK(model, t, p, z));
        if (scan.back()) {
            if (firstUnstable == 0.0) firstUnstable = free == FreeVariable::pressure ? p : t;
            lastUnstable = free == FreeVariable::pressure ? p : t;
            const Instability& found = *scan.back();
            const SaturationKind as = found.trial == Phase::vapour ? SaturationKind::bubble : SaturationKind::dew;
            const std::vector<double> trial = incipientComposition(as, found.lnK, z);
            onlyLiquids = onlyLiquids && feedPhase(model, t, p, z) == Phase::liquid &&
                          model.rootKind(found.trial, t, p, trial) == Phase::liquid;
        }
    }
    for (int k = 0; k < steps; ++k) {
        if (scan[k].has_value() == scan[k + 1].has_value()) continue;
        // Narrow the change of stability by halving (in the scan's
        // logarithmic steps), then converge from its unstable side.
        double stableAt = scan[k] ? k + 1.0 : k, unstableAt = scan[k] ? k : k + 1.0;
        Instability instability = *scan[scan[k] ? k : k + 1];
        for (int halving = 0; halving < kScanHalvings; ++halving) {
            const double middle = 0.5 * (stableAt + unstableAt);
            double t, p;
            scanState(free, held, middle, t, p);
            if (auto found = unstableLnK(model, t, p, z)) {
                unstableAt = middle;
                instability = std::move(*found);
            } else {
                stableAt = middle;
            }
        }
        double t, p;
        scanState(free, held, unstableAt, t, p);
        const SaturationKind solvedAs = instability.trial == Phase::vapour ? SaturationKind::bubble : SaturationKind::dew;
        if (auto b = converged(model, z, solvedAs, free, SplitPoint{t, p, instability.lnK}, lastProblem)) {
            found.push_back(std::move(*b));
        }
    }
    const Boundary* best = nullptr;
    for (const Boundary& b : found) {
        if (b.kind != kind) continue;
        const double value = free == FreeVariable::pressure ? b.point.pressure : b.point.temperature;
        const double bestValue = best ? (free == FreeVariable::pressure ? best->point.pressure : best->point.temperature) : 0.0;
        // Highest bubble pressure, lowest dew pressure, lowest bubble temperature, highest dew temperature.
        const bool higherWanted = ((free == FreeVariable::pressure) == (kind == SaturationKind::bubble)) == usualEnd;
        if (!best || (higherWanted ? value > bestValue : value < bestValue)) best = &b;
    }
    if (best) return best->point;
    const std::string unit = free == FreeVariable::pressure ? " Pa" : " K";
    const std::string what = "no " + kindName(kind) + " point at " + heldText(free, held) + ": ";
    if (lastUnstable == 0.0 && found.empty()) {
        return fail(what + "the mixture is one phase at every " +
                    (free == FreeVariable::pressure
                         ? "pressure from " + formatNumber(kLowestPressure) + " to " + formatNumber(kHighestPressure) + " Pa"
                         : "temperature from " + formatNumber(kTemperatureSearchRange.min) + " to " +
                               formatNumber(kTemperatureSearchRange.max) + " K") +
                    " (above its critical region)");
    }
    std::string text = what;
    if (lastUnstable > 0.0) {
        double t, p;
        scanState(free, held, 0.0, t, p);
        const bool fromBottom = firstUnstable == (free == FreeVariable::pressure ? p : t);
        scanState(free, held, steps, t, p);
        const bool toTop = lastUnstable == (free == FreeVariable::pressure ? p : t);
        text += std::string(onlyLiquids && found.empty() ? "its liquid splits into two liquids"
                                                          : "it is two phases") +
                " from " + (fromBottom ? "below " : "about ") + formatNumber(firstUnstable) + " to " +
                (toTop ? "beyond " : "about ") + formatNumber(lastUnstable) + unit;
        if (onlyLiquids && found.empty()) return fail(text + ", and has no vapour-liquid point here");
    } else {
        text += "its two-phase region is narrower than the scan";
    }
    if (!found.empty()) {
        return fail(text + ", a region that ends in " + kindName(found.front().kind) + " points only (" +
                    "past the mixture's critical point, or where its liquid splits in two)");
    }
    return fail(text + ", but its ends were not found" + (lastProblem.empty() ? "" : " (" + lastProblem + ")"));
}

// An activity model's point: from Raoult's law, on the full equations (a
// vapour of the ideal gas and a liquid of its own equation have no trivial
// solution to fall into).
Result<SplitPoint> activityPointAtTemperature(const PropertyModel& model, SaturationKind kind, double temperature,
                                              std::span<const double> z) {
    auto start = estimatedPoint(model, kind, FreeVariable::pressure, temperature, z);
    if (!start) return fail("no estimate of the " + kindName(kind) + " pressure at " + formatNumber(temperature) + " K");
    return solveAtVapourFraction(model, z, vapourFractionOf(kind), FreeVariable::pressure, std::move(*start));
}

Result<double> saturationPressure(const Mixture& mixture, SaturationKind kind, double temperature,
                                  std::span<const double> moleFractions) {
    if (auto problem = checkTemperature(temperature)) return *problem;
    const auto z = checkComposition(moleFractions, mixture.size());
    if (!z) return z.failure();
    const auto point = saturationPoint(mixture.model(), kind, FreeVariable::pressure, temperature, *z);
    if (!point) return fail("the " + kindName(kind) + " pressure at " + formatNumber(temperature) + " K: " +
                            point.error());
    const double pressure = point->pressure;
    if (!(pressure > 0.0) || !std::isfinite(pressure)) {
        return fail("the " + kindName(kind) + " pressure at " + formatNumber(temperature) +
                    " K is beyond the range of numbers");
    }
    if (auto problem = checkPressure(pressure)) {
        return fail("the " + kindName(kind) + " pressure at " + formatNumber(temperature) + " K: " + problem->message);
    }
    return pressure;
}

Result<double> saturationTemperature(const Mixture& mixture, SaturationKind kind, double pressure,
                                     std::span<const double> moleFractions) {
    if (auto problem = checkPressure(pressure)) return *problem;
    const auto z = checkComposition(moleFractions, mixture.size());
    if (!z) return z.failure();
    const auto point = saturationPoint(mixture.model(), kind, FreeVariable::temperature, pressure, *z);
    if (!point) return point.failure();
    if (auto problem = checkTemperature(point->temperature)) {
        return fail("the " + kindName(kind) + " temperature at " + formatNumber(pressure) + " Pa: " + problem->message);
    }
    return point->temperature;
}

}  // namespace

Result<SplitPoint> retrogradeDewPoint(const PropertyModel& model, FreeVariable free, double held,
                                      std::span<const double> z) {
    if (!model.phasesShareOneEquation() || onlyCompound(z)) {
        return fail("no retrograde dew point at " + heldText(free, held) + " under this model");
    }
    return mixturePoint(model, SaturationKind::dew, free, held, z, false);
}

Result<SplitPoint> saturationPoint(const PropertyModel& model, SaturationKind kind, FreeVariable free, double held,
                                   std::span<const double> z) {
    const bool atTemperature = free == FreeVariable::pressure;
    if (model.phasesShareOneEquation()) {
        if (const auto k = onlyCompound(z)) {
            if (atTemperature) {
                const auto lnP = pureLnSaturationPressure(model, kind, held, z, *k);
                if (!lnP) return lnP.failure();
                return pointAt(model, held, std::exp(*lnP), z);
            }
            const SaturationSearch search = pureSaturationTemperature(model, held, z, *k);
            if (search.outcome != SaturationSearch::Outcome::found) return outsideSearchRange(kind, held, search);
            const auto lnP = pureLnSaturationPressure(model, kind, search.temperature, z, *k);
            return pointAt(model, search.temperature, lnP ? std::exp(*lnP) : held, z);
        }
        return mixturePoint(model, kind, free, held, z);
    }
    if (atTemperature) {
        if (model.dependsOnComposition()) return activityPointAtTemperature(model, kind, held, z);
        const auto lnP = lnSaturationPressure(model, kind, held, z);
        if (!lnP) return lnP.failure();
        return pointAt(model, held, std::exp(*lnP), z);
    }
    const SaturationSearch search = findSaturationTemperature(model, kind, held, z);
    if (search.outcome != SaturationSearch::Outcome::found) return outsideSearchRange(kind, held, search);
    if (model.dependsOnComposition()) return activityPointAtTemperature(model, kind, search.temperature, z);
    return pointAt(model, search.temperature, held, z);
}

Result<double> lnSaturationPressure(const PropertyModel& model, SaturationKind kind, double temperature,
                                    std::span<const double> z) {
    // At the bubble point ln sum z K = 0. K falls as the pressure rises, about
    // as 1 / P, so P sum z K (or, at the dew point, P / sum z / K) is the next
    // estimate: exact at once where K is exactly proportional to 1 / P.
    double lnPressure = std::log(kStandardAtmosphere);
    if (!model.dependsOnComposition()) {
        const double sign = kind == SaturationKind::bubble ? 1.0 : -1.0;
        for (int step = 0; step < kMaxPressureSteps; ++step) {
            const double change =
                sign * lnSaturationDistance(model, kind, temperature, std::exp(lnPressure), z);
            lnPressure += change;
            // A pressure beyond the range of numbers cannot be tried again; the
            // caller says so, or compares its logarithm.
            const double next = std::exp(lnPressure);
            if (!(next > 0.0) || !std::isfinite(next)) return lnPressure;
            if (std::fabs(change) <= kLnPressureTolerance * std::max(1.0, std::fabs(lnPressure))) return lnPressure;
        }
        return fail("the " + kindName(kind) + " pressure did not converge at " + formatNumber(temperature) + " K");
    }
    const auto point = saturationPoint(model, kind, FreeVariable::pressure, temperature, z);
    if (!point) return point.failure();
    return std::log(point->pressure);
}

SaturationSearch findSaturationTemperature(const PropertyModel& model, SaturationKind kind, double pressure,
                                           std::span<const double> z) {
    // Both saturation pressures rise with temperature; the point is where
    // they reach the given pressure.
    const double lnPressure = std::log(pressure);
    const auto excess = [&](double t) {
        const auto lnSaturation = lnSaturationPressure(model, kind, t, z);
        return lnSaturation ? *lnSaturation - lnPressure : std::numeric_limits<double>::quiet_NaN();
    };
    const TemperatureRange range = kTemperatureSearchRange;
    // Under an equation of state the curve ends at the mixture's critical
    // region, far below its boiling range the numbers leave the range of
    // doubles, and an iteration may fail at an extreme temperature: then
    // the sign change is sought on a grid of the temperatures where there is
    // a point, and the root between its two.
    const auto onGrid = [&]() -> SaturationSearch {
        bool anyBelow = false, anyAbove = false;
        double previousT = 0.0, previous = std::numeric_limits<double>::quiet_NaN();
        for (int k = 0; k <= kGridSteps; ++k) {
            const double t = range.min * std::pow(range.max / range.min, static_cast<double>(k) / kGridSteps);
            const double value = excess(t);
            if (std::isnan(value)) continue;
            (value > 0.0 ? anyAbove : anyBelow) = true;
            if (!std::isnan(previous) && previous <= 0.0 && value > 0.0) {
                const auto root = findRoot(excess, previousT, t, kTemperatureTolerance);
                if (root) return {SaturationSearch::Outcome::found, *root};
                return {SaturationSearch::Outcome::unsolved, 0.0};
            }
            previousT = t;
            previous = value;
        }
        if (anyAbove && !anyBelow) return {SaturationSearch::Outcome::belowRange, 0.0};
        if (anyBelow && !anyAbove) return {SaturationSearch::Outcome::aboveRange, 0.0};
        return {SaturationSearch::Outcome::none, 0.0};
    };
    const double atLowest = excess(range.min);
    const double atHighest = excess(range.max);
    if (std::isnan(atLowest) || std::isnan(atHighest)) return onGrid();
    if (atLowest > 0.0) return {SaturationSearch::Outcome::belowRange, 0.0};
    if (atHighest < 0.0) return {SaturationSearch::Outcome::aboveRange, 0.0};
    const auto root = findRoot(excess, range.min, range.max, kTemperatureTolerance);
    if (!root) return onGrid();
    return {SaturationSearch::Outcome::found, *root};
}

Failure outsideSearchRange(SaturationKind kind, double pressure, const SaturationSearch& search) {
    if (search.outcome == SaturationSearch::Outcome::unsolved) {
        return fail("the " + kindName(kind) + " temperature at " + formatNumber(pressure) +
                    " Pa was not found: the model's " + kindName(kind) + " pressure did not converge near it");
    }
    if (search.outcome == SaturationSearch::Outcome::none) {
        return fail("there is no " + kindName(kind) + " temperature at " + formatNumber(pressure) +
                    " Pa: the pressure is above the mixture's two-phase region");
    }
    const bool below = search.outcome == SaturationSearch::Outcome::belowRange;
    return fail("the " + kindName(kind) + " temperature at " + formatNumber(pressure) + " Pa is " +
                (below ? "below " + formatNumber(kTemperatureSearchRange.min) + " K, the lowest"
                       : "above " + formatNumber(kTemperatureSearchRange.max) + " K, the highest") +
                " temperature the model covers");
}

namespace {

// The saturation point, unless its liquid (the feed at a bubble point, the
// first drop at a dew point) splits into two liquids, which these searches
// do not follow.
Result<double> withStableLiquid(const Mixture& mixture, SaturationKind kind, double temperature, double pressure,
                                std::span<const double> z, Result<double> found, bool foundIsPressure) {
    const PropertyModel& model = mixture.model();
    if (!found || !liquidsMaySplit(model)) return found;
    const double t = foundIsPressure ? temperature : *found, p = foundIsPressure ? *found : pressure;
    std::vector<double> liquid(z.begin(), z.end());
    if (kind == SaturationKind::dew) {
        const auto drop = splitAtVapourFraction(model, t, p, z, 1.0);
        if (!drop) return found;
        liquid = drop->split.liquid;
    }
    if (auto split = liquidSplits(model, t, p, liquid, kind == SaturationKind::bubble ? "bubble point" : "dew point"))
        return *split;
    return found;
}

}  // namespace

Result<double> bubblePressure(const Mixture& mixture, double temperature, std::span<const double> moleFractions) {
    return withStableLiquid(mixture, SaturationKind::bubble, temperature, 0.0, moleFractions,
                            saturationPressure(mixture, SaturationKind::bubble, temperature, moleFractions), true);
}

Result<double> dewPressure(const Mixture& mixture, double temperature, std::span<const double> moleFractions) {
    return withStableLiquid(mixture, SaturationKind::dew, temperature, 0.0, moleFractions,
                            saturationPressure(mixture, SaturationKind::dew, temperature, moleFractions), true);
}

Result<double> bubbleTemperature(const Mixture& mixture, double pressure, std::span<const double> moleFractions) {
    return withStableLiquid(mixture, SaturationKind::bubble, 0.0, pressure, moleFractions,
                            saturationTemperature(mixture, SaturationKind::bubble, pressure, moleFractions), false);
}

Result<double> dewTemperature(const Mixture& mixture, double pressure, std::span<const double> moleFractions) {
    return withStableLiquid(mixture, SaturationKind::dew, 0.0, pressure, moleFractions,
                            saturationTemperature(mixture, SaturationKind::dew, pressure, moleFractions), false);
}

}  // namespace vantorel::model
