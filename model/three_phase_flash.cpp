#include "model/three_phase_flash.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/equal_fugacity.h"
#include "model/liquid_liquid.h"
#include "model/phase_split.h"
#include "model/root_finding.h"
#include "model/saturation.h"
#include "model/state_checks.h"
#include "model/text.h"

namespace vantorel::model {

namespace {

constexpr double kTemperatureTolerance = 1e-9;  // K
constexpr double kLnPressureTolerance = 1e-12;
// Where a vapour fraction of 0 or 1 is met: its phases are taken from the
// states either side, so these must lie close enough that the phases agree
// even where the amounts change steeply (a mixture's three phases over a few
// mK, the vapour rising by 250 per K: 2e-9 K apart left their fugacities
// 1e-7 apart).
constexpr double kEdgeTemperatureTolerance = 1e-12;  // K
constexpr double kEdgeLnPressureTolerance = 1e-14;
constexpr double kLowestLnPressure = 0.0, kHighestLnPressure = 20.7232658369;  // 1 Pa, 1 GPa
constexpr double kVapourFractionTolerance = 1e-9;
constexpr double kBalanceTolerance = 1e-9;  // mole fraction, of the amounts on a jump
constexpr double kSamePhase = 1e-5;         // mole fraction: one phase met on both sides of a jump
constexpr double kJumpFugacityTolerance = 1e-7;  // ln f_i between the phases taken on a jump, as of any answer
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// What is sought along the free variable: the enthalpy, or the vapour
// fraction.
struct Target {
    FlashVariable variable;  // enthalpy or vapourFraction
    double value;
};

double measured(const FlashResult& state, const Target& target) {
    return target.variable == FlashVariable::enthalpy ? state.molarEnthalpy : state.vapourFraction;
}

double toleranceOf(const Target& target) {
    return target.variable == FlashVariable::enthalpy ? 1e-6 * std::max(1.0, std::fabs(target.value))
                                                      : kVapourFractionTolerance;
}

// The free variable: the temperature at a held pressure, or ln P at a held
// temperature. The enthalpy and the vapour fraction rise with temperature
// and fall with pressure.
struct Path {
    FreeVariable free;
    double held;
    double lowest() const { return free == FreeVariable::temperature ? kTemperatureSearchRange.min : kLowestLnPressure; }
    double highest() const { return free == FreeVariable::temperature ? kTemperatureSearchRange.max : kHighestLnPressure; }
    double tolerance() const { return free == FreeVariable::temperature ? kTemperatureTolerance : kLnPressureTolerance; }
    double edgeTolerance() const {
        return free == FreeVariable::temperature ? kEdgeTemperatureTolerance : kEdgeLnPressureTolerance;
    }
    double first() const { return free == FreeVariable::temperature ? 300.0 : std::log(1e5); }
    double firstStep() const { return free == FreeVariable::temperature ? 10.0 : 1.0; }
    double rising() const { return free == FreeVariable::temperature ? 1.0 : -1.0; }
    double temperature(double s) const { return free == FreeVariable::temperature ? s : held; }
    double pressure(double s) const { return free == FreeVariable::temperature ? held : std::exp(s); }
};

// The feed's enthalpy: its phases' by their amounts.
double enthalpyOf(const FlashResult& r) {
    const double first = 1.0 - r.vapourFraction - r.secondLiquidFraction;
    return (r.vapour ? r.vapourFraction * r.vapour->molarEnthalpy : 0.0) +
           (r.liquid ? first * r.liquid->molarEnthalpy : 0.0) +
           (r.secondLiquid ? r.secondLiquidFraction * r.secondLiquid->molarEnthalpy : 0.0);
}

struct Candidate {
    Phase kind;
    std::vector<double> composition;
};

// The phases met on both sides of a jump at s, each once, the liquids in
// the order of the side that has both.
std::vector<Candidate> phasesAcross(const PropertyModel& model, const FlashResult& below, const FlashResult& above) {
    std::vector<Candidate> phases;
    // Under one equation for both phases, a vapour and a liquid of one
    // composition are one fluid (a critical region's).
    const bool oneEquation = model.phasesShareOneEquation();
    const auto add = [&](Phase kind, const std::optional<FlashPhase>& phase) {
        if (!phase) return;
        for (const Candidate& c : phases) {
            double distance = 0.0;
            for (std::size_t i = 0; i < c.composition.size(); ++i)
                distance = std::max(distance, std::fabs(c.composition[i] - phase->composition[i]));
            if ((c.kind == kind || oneEquation) && distance < kSamePhase) return;
        }
        phases.push_back({kind, phase->composition});
    };
    const bool belowFirst = below.secondLiquid.has_value() || !above.secondLiquid.has_value();
    const FlashResult& first = belowFirst ? below : above;
    const FlashResult& second = belowFirst ? above : below;
    for (const FlashResult* side : {&first, &second}) {
        add(Phase::liquid, side->liquid);
        add(Phase::liquid, side->secondLiquid);
        add(Phase::vapour, side->vapour);
    }
    return phases;
}

// The largest difference in ln f_i between the candidates, over the
// compounds of the feed.
double largestFugacityGap(const PropertyModel& model, double t, double p, std::span<const double> z,
                          const std::vector<Candidate>& phases) {
    double gap = 0.0;
    std::vector<double> first;
    for (const Candidate& c : phases) {
        std::vector<double> lnF = model.lnFugacityCoefficients(c.kind, t, p, c.composition);
        for (std::size_t i = 0; i < z.size(); ++i) lnF[i] += z[i] > 0.0 ? std::log(c.composition[i]) : 0.0;
        if (first.empty()) first = lnF;
        for (std::size_t i = 0; i < z.size(); ++i)
            if (z[i] > 0.0) gap = std::max(gap, std::fabs(lnF[i] - first[i]));
    }
    return gap;
}

// The phases on a jump at s with their amounts: the material balance and the
// target's own row (the phases' enthalpies, or the vapour's amount), solved
// by least squares and required to hold.
Result<FlashResult> onTheJump(const PropertyModel& model, const Path& path, double s, const Target& target,
                              std::span<const double> z, const FlashResult& below, const FlashResult& above) {
    const double t = path.temperature(s), p = path.pressure(s);
    const std::vector<Candidate> phases = phasesAcross(model, below, above);
    const std::size_t n = z.size(), k = phases.size();
    std::size_t liquids = 0, vapours = 0;
    for (const Candidate& c : phases) (c.kind == Phase::liquid ? liquids : vapours) += 1;
    const std::string where = formatNumber(t) + " K and " + formatNumber(p) + " Pa";
    if (liquids > 2 || vapours > 1)
        return fail("the phases on either side of the jump at " + where + " are more than a vapour and two liquids");
    // A jump has a reason: two liquids boiling together, a pure compound
    // boiling, or the ends of the two-phase region (a bubble or dew point
    // sought). Else it is a critical region's, where the phases merge.
    const bool edge = target.variable == FlashVariable::vapourFraction && (target.value <= 0.0 || target.value >= 1.0);
    const bool pure = std::count_if(z.begin(), z.end(), [](double x) { return x > 0.0; }) == 1;
    const bool split = below.secondLiquid.has_value() || above.secondLiquid.has_value();
    if (target.variable == FlashVariable::vapourFraction && vapours == 0)
        return fail("no vapour on either side of the jump at " + where + " (a critical region?)");
    if ((liquids == 2 && !split) || (!split && !pure && !edge))
        return fail("the " + std::string(target.variable == FlashVariable::enthalpy ? "enthalpy" : "vapour fraction") +
                    " jumps at " + where + " with no second liquid there (a critical region?)");
    // The phases taken from either side coexist only if they are in
    // equilibrium with one another: where the side with the vapour has other
    // liquids than the side without (SRK carbon dioxide with butane and
    // pentane near 164 K: its two liquids turn into a liquid and a vapour
    // within 1e-12 K), they are not, and no three-phase state is resolved.
    if (const double apart = largestFugacityGap(model, t, p, z, phases); !(apart <= kJumpFugacityTolerance))
        return fail("the phases on either side of the jump at " + where +
                    " are not in equilibrium with one another (ln f " + formatNumber(apart) +
                    " apart): the three-phase state between them is not resolved");
    std::vector<double> enthalpies;
    double scale = 1.0;
    for (const Candidate& c : phases) {
        enthalpies.push_back(model.enthalpy(c.kind, t, p, c.composition));
        scale = std::max(scale, std::fabs(enthalpies.back()));
    }
    Eigen::MatrixXd a(static_cast<Eigen::Index>(n + 1), static_cast<Eigen::Index>(k));
    Eigen::VectorXd b(static_cast<Eigen::Index>(n + 1));
    for (std::size_t j = 0; j < k; ++j) {
        const auto col = static_cast<Eigen::Index>(j);
        for (std::size_t i = 0; i < n; ++i) a(static_cast<Eigen::Index>(i), col) = phases[j].composition[i];
        a(static_cast<Eigen::Index>(n), col) = target.variable == FlashVariable::enthalpy
                                                   ? enthalpies[j] / scale
                                                   : (phases[j].kind == Phase::vapour ? 1.0 : 0.0);
    }
    for (std::size_t i = 0; i < n; ++i) b(static_cast<Eigen::Index>(i)) = z[i];
    b(static_cast<Eigen::Index>(n)) = target.variable == FlashVariable::enthalpy ? target.value / scale : target.value;
    const Eigen::VectorXd amounts = a.colPivHouseholderQr().solve(b);
    const double residual = (a * amounts - b).cwiseAbs().maxCoeff();
    if (!(residual <= kBalanceTolerance) || amounts.minCoeff() < -kBalanceTolerance)
        return fail("no amounts of the phases on the jump at " + formatNumber(t) + " K and " + formatNumber(p) +
                    " Pa make up the feed with the " +
                    (target.variable == FlashVariable::enthalpy ? "enthalpy" : "vapour fraction") + " given");
    FlashResult result;
    result.temperature = t;
    result.pressure = p;
    bool firstLiquid = true;
    for (std::size_t j = 0; j < k; ++j) {
        const double amount = std::max(0.0, amounts(static_cast<Eigen::Index>(j)));
        FlashPhase phase{phases[j].composition, t, p, enthalpies[j]};
        if (phases[j].kind == Phase::vapour) {
            result.vapourFraction = target.variable == FlashVariable::vapourFraction ? target.value : amount;
            result.vapour = std::move(phase);
        } else if (firstLiquid) {
            firstLiquid = false;
            result.liquid = std::move(phase);
        } else {
            result.secondLiquidFraction = amount;
            result.secondLiquid = std::move(phase);
        }
    }
    result.molarEnthalpy = enthalpyOf(result);
    return result;
}

// The two phases at a bubble or dew point met as the edge between two
// states, converged on the equal-fugacity equations at that vapour
// fraction; the edge itself where they do not converge nearby or the
// liquid would split.
Result<FlashResult> polishedEdge(const PropertyModel& model, const Path& path, double vapourFraction,
                                 std::span<const double> z, FlashResult edge) {
    if (!edge.vapour || !edge.liquid || edge.secondLiquid) return edge;
    const auto notHere = fail("the " + std::string(vapourFraction <= 0.0 ? "bubble" : "dew") + " point met at " +
                              formatNumber(edge.temperature) + " K and " + formatNumber(edge.pressure) +
                              " Pa does not converge (a critical region?)");
    std::vector<double> lnK(z.size(), 0.0);
    for (std::size_t i = 0; i < z.size(); ++i)
        if (z[i] > 0.0) lnK[i] = std::log(edge.vapour->composition[i] / edge.liquid->composition[i]);
    const auto point = solveAtVapourFraction(model, z, vapourFraction, path.free,
                                             SplitPoint{edge.temperature, edge.pressure, std::move(lnK)});
    if (!point || std::fabs(point->temperature - edge.temperature) > 1e-3 ||
        std::fabs(std::log(point->pressure / edge.pressure)) > 1e-5)
        return notHere;
    PhaseSplit split = splitAt(point->lnK, z, vapourFraction);
    if (secondLiquid(model, point->temperature, point->pressure, split.liquid)) return notHere;
    FlashResult result;
    result.temperature = point->temperature;
    result.pressure = point->pressure;
    result.vapourFraction = vapourFraction;
    const auto phaseOf = [&](Phase kind, std::vector<double> x) {
        const double h = model.enthalpy(kind, point->temperature, point->pressure, x);
        return FlashPhase{std::move(x), point->temperature, point->pressure, h};
    };
    result.vapour = phaseOf(Phase::vapour, std::move(split.vapour));
    result.liquid = phaseOf(Phase::liquid, std::move(split.liquid));
    result.molarEnthalpy = enthalpyOf(result);
    return result;
}

// The point between lo (excess <= 0) and hi (excess > 0) where the excess
// changes sign, to the tolerance; nothing where it is not a number.
std::optional<double> bisect(const std::function<double(double)>& excess, double lo, double hi, double tolerance) {
    while (hi - lo > tolerance) {
        const double mid = 0.5 * (lo + hi);
        const double e = excess(mid);
        if (std::isnan(e)) return std::nullopt;
        (e > 0.0 ? hi : lo) = mid;
    }
    return 0.5 * (lo + hi);
}

// The TP flash over three phases along the path whose enthalpy or vapour
// fraction is the target. A vapour fraction of 0 is met where the vapour
// first appears, of 1 where the last liquid goes.
Result<FlashResult> searchAlong(const Mixture& mixture, const Path& path, const Target& target,
                                std::span<const double> z) {
    std::optional<Failure> failure;
    const auto stateAt = [&](double s) -> std::optional<FlashResult> {
        auto state = flashTPWithTwoLiquids(mixture, path.temperature(s), path.pressure(s), z);
        if (!state) {
            failure = state.failure();
            return std::nullopt;
        }
        return std::move(state).value();
    };
    const bool bubble = target.variable == FlashVariable::vapourFraction && target.value <= 0.0;
    const bool dew = target.variable == FlashVariable::vapourFraction && target.value >= 1.0;
    // Below the target: negative; above: positive (along rising values).
    const auto excessOf = [&](const FlashResult& state) {
        const double m = measured(state, target);
        if (bubble) return path.rising() * (m > 0.0 ? 1.0 : -1.0);
        if (dew) return path.rising() * (m < 1.0 ? -1.0 : 1.0);
        return path.rising() * (m - target.value);
    };
    const auto excess = [&](double s) {
        const auto state = stateAt(s);
        return state ? excessOf(*state) : kNotANumber;
    };
    const std::string what = target.variable == FlashVariable::enthalpy
                                 ? "the enthalpy " + formatNumber(target.value) + " J/mol"
                                 : "the vapour fraction " + formatNumber(target.value);
    // The bracket: out from a first state in steps that double, so that
    // the far ends of the range (10 K, where a liquid hardly settles) are
    // reached only when the answer lies there.
    double lo = path.first(), hi = lo;
    const double first = excess(lo);
    if (std::isnan(first)) return *failure;
    const double direction = first > 0.0 ? -1.0 : 1.0;
    for (double step = path.firstStep(), e = first;; step *= 2.0) {
        const double end = direction < 0.0 ? path.lowest() : path.highest();
        double& near = direction < 0.0 ? hi : lo;
        double& far = direction < 0.0 ? lo : hi;
        near = far;
        if (far == end) {
            const auto bound = [&](double v) { return path.free == FreeVariable::temperature ? v : std::exp(v); };
            return fail(what + " is not met between " + formatNumber(bound(path.lowest())) + " and " +
                        formatNumber(bound(path.highest())) +
                        (path.free == FreeVariable::temperature ? " K" : " Pa"));
        }
        far = direction < 0.0 ? std::max(end, far - step) : std::min(end, far + step);
        e = excess(far);
        if (std::isnan(e)) return *failure;
        if ((direction < 0.0) == (e <= 0.0)) break;
    }
    // The edge where a vapour fraction of 0 or 1 is met: by halving, as the
    // excess there says only on which side a state lies.
    const double tolerance = bubble || dew ? path.edgeTolerance() : path.tolerance();
    const auto root = bubble || dew ? bisect(excess, lo, hi, tolerance) : findRoot(excess, lo, hi, tolerance);
    if (!root) return failure ? *failure : fail("no state found with " + what);
    const auto state = stateAt(*root);
    if (!state) return *failure;
    if (!bubble && !dew && std::fabs(measured(*state, target) - target.value) <= toleranceOf(target)) return *state;
    // On a jump (or at the edge of the region where a vapour fraction of 0
    // or 1 is met): the phases of both sides.
    const double step = 2.0 * tolerance;
    const auto below = stateAt(*root - step);
    const auto above = stateAt(*root + step);
    if (!below || !above) return *failure;
    auto jump = onTheJump(mixture.model(), path, *root, target, z, *below, *above);
    if (!jump || !(bubble || dew)) return jump;
    return polishedEdge(mixture.model(), path, target.value, z, std::move(jump).value());
}

// A vapour-fraction flash: the one-liquid answer where its liquid is
// stable, else the search over three phases.
Result<FlashResult> vapourFractionFlash(const Mixture& mixture, const Path& path, double vapourFraction,
                                        std::span<const double> feed, Result<FlashResult> oneLiquid,
                                        const std::string& name) {
    if (oneLiquid || !liquidsMaySplit(mixture.model()) || !(vapourFraction >= 0.0 && vapourFraction <= 1.0))
        return oneLiquid;
    const auto z = checkComposition(feed, mixture.size());
    if (!z) return z.failure();
    auto found = searchAlong(mixture, path, {FlashVariable::vapourFraction, vapourFraction}, *z);
    if (!found) return fail(oneLiquid.error() + "; over a vapour and two liquids: " + found.error());
    return withContext(name, std::move(found));
}

}  // namespace

Result<FlashResult> flashPHWithTwoLiquids(const Mixture& mixture, double pressure, double molarEnthalpy,
                                          std::span<const double> feed) {
    const std::string name = "PH flash";
    if (auto problem = checkPressure(pressure)) return fail(name + ": " + problem->message);
    if (!std::isfinite(molarEnthalpy))
        return fail(name + ": the enthalpy must be a number of J/mol, not " + formatNumber(molarEnthalpy));
    const auto z = checkComposition(feed, mixture.size());
    if (!z) return fail(name + ": " + z.error());
    return withContext(name, searchAlong(mixture, {FreeVariable::temperature, pressure},
                                      {FlashVariable::enthalpy, molarEnthalpy}, *z));
}

Result<FlashResult> flashTVFWithTwoLiquids(const Mixture& mixture, double temperature, double vapourFraction,
                                           std::span<const double> feed) {
    if (auto problem = checkTemperature(temperature)) return *problem;
    return vapourFractionFlash(mixture, {FreeVariable::pressure, temperature}, vapourFraction, feed,
                               flashTVF(mixture, temperature, vapourFraction, feed), "T-vapour fraction flash");
}

Result<FlashResult> flashPVFWithTwoLiquids(const Mixture& mixture, double pressure, double vapourFraction,
                                           std::span<const double> feed) {
    if (auto problem = checkPressure(pressure)) return *problem;
    return vapourFractionFlash(mixture, {FreeVariable::temperature, pressure}, vapourFraction, feed,
                               flashPVF(mixture, pressure, vapourFraction, feed), "P-vapour fraction flash");
}

Result<FlashResult> flashWithTwoLiquids(const Mixture& mixture, FlashCondition first, FlashCondition second,
                                        std::span<const double> feed) {
    static constexpr FlashSolvers kSolvers{flashTPWithTwoLiquids, flashPHWithTwoLiquids, flashTVFWithTwoLiquids,
                                           flashPVFWithTwoLiquids};
    return flashBy(kSolvers, mixture, first, second, feed);
}

}  // namespace vantorel::model
