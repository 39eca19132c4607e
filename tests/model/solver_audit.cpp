// The solver audit: random states and compositions under every model, every
// flash kind and the four saturation points, each answer checked against its
// definition: equal fugacities of the phases returned, the material balance,
// the stability of the phases returned (under an equation of state a
// tangent-plane test of its own, started from each pure compound; under the
// other models, the side of the bubble or dew point a phase alone lies on),
// and the TP flash at the answer giving the same state. Under a model whose
// liquid may split, the flashes over a vapour and two liquids too (kinds
// "... 3-phase"): equal fugacities in every phase returned, the balance, the
// enthalpy or vapour fraction asked, no phase that lowers the Gibbs energy
// missing, and the TP flash over three phases at the answer the same state.
// Prints, per model and kind, how many were answered, refused and wrong;
// wrong must be zero.
//
//   solver_audit [states per model]     (default 40; VANTOREL_AUDIT_STATES
//                                        overrides; VANTOREL_AUDIT_SEED the seed;
//                                        VANTOREL_AUDIT_VERBOSE lists refusals)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <random>
#include <string>
#include <vector>

#include "model/compound_database.h"
#include "model/equilibrium_ratios.h"
#include "model/flash.h"
#include "model/liquid_liquid.h"
#include "model/model_choice.h"
#include "model/saturation.h"
#include "model/three_phase_flash.h"

namespace vantorel::model {
namespace {

constexpr double kFugacityTolerance = 1e-7;  // |ln f_L - ln f_V|
constexpr double kBalanceTolerance = 1e-9;   // mole fraction
constexpr double kFlashAgreement = 1e-5;     // vapour fraction of the TP flash at an answer
constexpr double kStateAgreement = 1e-7;     // mole fraction: that difference times the phases' difference
constexpr double kSideTolerance = 1e-6;      // relative, saturation pressure against the state's

// What the checks say of an answer where a phase the model does not seek
// would split off: a second liquid, or a third phase.
const std::string kThreePhases = "three phases";

struct Pool {
    std::vector<std::string> compounds;
    double lowestTemperature, highestTemperature;  // K
    double lowestPressure, highestPressure;        // Pa
};

// Compounds each kind of model describes: a cubic without k_ij does not
// describe alcohols with water, the activity models have their built-in
// pairs; a model without binary parameters takes the broadest mixtures.
const Pool kCubicPool{
    {"methane", "ethane", "propane", "n-butane", "n-pentane", "nitrogen", "carbon dioxide", "benzene", "toluene"},
    150.0, 550.0, 1e4, 1.5e7};
const Pool kActivityPool{{"ethanol", "water", "1-propanol", "methanol", "benzene", "toluene"}, 280.0, 480.0, 1e3, 1e6};
const Pool kBroadPool{{"methane", "propane", "n-hexane", "benzene", "toluene", "water", "ethanol", "nitrogen"},
                      200.0, 600.0, 1e3, 5e6};

const Pool& poolOf(const ModelEntry& entry) {
    if (entry.parameterKey == "kij") return kCubicPool;
    return entry.parameterKey.empty() ? kBroadPool : kActivityPool;
}

struct Tally {
    int answered = 0, refused = 0, wrong = 0;
};

struct Audit {
    std::mt19937_64 random;
    std::map<std::string, std::map<std::string, Tally>> tallies;  // model, kind
    std::vector<std::string> wrongs;

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }
    double logUniform(double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); }

    bool verbose = std::getenv("VANTOREL_AUDIT_VERBOSE") != nullptr;
    int threePhases = 0;

    void record(const std::string& model, const std::string& kind, const std::string& state, bool answered,
                const std::string& problem) {
        Tally& t = tallies[model][kind];
        if (problem == kThreePhases) {
            ++t.answered;
            ++threePhases;
            if (verbose) std::printf("THREE PHASES %s %s %s\n", model.c_str(), kind.c_str(), state.c_str());
        } else if (!answered) {
            ++t.refused;
        } else if (problem.empty()) {
            ++t.answered;
        } else {
            ++t.answered;
            ++t.wrong;
            wrongs.push_back(model + " " + kind + " " + state + ": " + problem);
        }
    }
};

std::string describe(const std::vector<std::string>& names, const std::vector<double>& z, double a, double b) {
    std::string text = "{";
    for (std::size_t i = 0; i < names.size(); ++i) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s%s %.6g", i ? ", " : "", names[i].c_str(), z[i]);
        text += buffer;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "} at %.10g, %.10g", a, b);
    return text + buffer;
}

// A second, independent tangent-plane test of the feed z as the phase
// given: trial phases started from each pure compound (the model's own test
// starts from Wilson's K), each converged by substitution, and of each root.
// A trial proves z unstable where its tangent-plane distance
// sum_i w_i (ln w_i + ln phi_i(w) - ln z_i - ln phi_i(z)) is negative, met on
// the way or where it settles (there it is -ln sum W; the last such trial is
// returned, the settled one where it lowers it): the sum W > 1 of a
// substitution that has not settled proves nothing (far outside the models'
// range, UNIFAC's trials from pure nitrogen at 65 K cycle between two
// compositions, each with sum W > 1 and a positive distance). The
// composition of such a trial, or nothing.
std::optional<std::pair<std::vector<double>, Phase>> unstableFromPureTrials(const PropertyModel& model, double t,
                                                                           double p, std::span<const double> z,
                                                                           Phase feed) {
    const std::size_t n = z.size();
    const std::vector<double> lnPhiFeed = model.lnFugacityCoefficients(feed, t, p, z);
    for (std::size_t start = 0; start < n; ++start) {
        for (const Phase root : {Phase::vapour, Phase::liquid}) {
            std::vector<double> w(n, 1e-10);
            w[start] = 1.0;
            bool settled = false;
            std::optional<std::vector<double>> lower;  // the last trial met that lowers it
            for (int round = 0; round <= 400; ++round) {
                double sum = 0.0;
                for (double v : w) sum += v;
                std::vector<double> x(n);
                for (std::size_t i = 0; i < n; ++i) x[i] = w[i] / sum;
                const std::vector<double> lnPhi = model.lnFugacityCoefficients(root, t, p, x);
                double tpd = 0.0, distance = 0.0;
                for (std::size_t i = 0; i < n; ++i) {
                    if (z[i] <= 0.0 || x[i] <= 0.0) continue;
                    tpd += x[i] * (std::log(x[i]) + lnPhi[i] - std::log(z[i]) - lnPhiFeed[i]);
                    distance = std::max(distance, std::fabs(x[i] - z[i]));
                }
                if (!std::isfinite(tpd)) break;
                if (tpd < -1e-7 && distance > 1e-4) lower = x;
                if (settled || round == 400) break;
                double change = 0.0;
                for (std::size_t i = 0; i < n; ++i) {
                    const double next = z[i] > 0.0 ? std::exp(std::log(z[i]) + lnPhiFeed[i] - lnPhi[i]) : 0.0;
                    change = std::max(change, std::fabs(next - w[i]));
                    w[i] = next;
                }
                if (!std::isfinite(change)) break;
                settled = change < 1e-12;
            }
            if (lower) return std::pair{*lower, root};
        }
    }
    return std::nullopt;
}

// What is wrong with a flash answer, or "".
std::string checkFlash(const Mixture& mixture, const FlashResult& r, const std::vector<double>& z) {
    const PropertyModel& model = mixture.model();
    char buffer[200];
    const double v = r.vapourFraction;
    if (!(v >= 0.0 && v <= 1.0)) return "vapour fraction " + std::to_string(v);
    if (!r.liquid && !r.vapour) return "no phase";
    if (r.liquid && r.vapour) {
        for (std::size_t i = 0; i < z.size(); ++i) {
            const double balance = v * r.vapour->composition[i] + (1.0 - v) * r.liquid->composition[i] - z[i];
            if (std::fabs(balance) > kBalanceTolerance) {
                std::snprintf(buffer, sizeof buffer, "material balance of compound %zu off by %.3g", i, balance);
                return buffer;
            }
        }
        const auto lnK = mixture.lnPhaseRatios(Phase::vapour, Phase::liquid, r.temperature, r.pressure,
                                               r.vapour->composition, r.liquid->composition);
        if (!lnK) return lnK.error();
        for (std::size_t i = 0; i < z.size(); ++i) {
            if (r.liquid->composition[i] <= 0.0 || r.vapour->composition[i] <= 0.0) continue;
            const double actual = std::log(r.vapour->composition[i] / r.liquid->composition[i]);
            if (std::fabs(actual - (*lnK)[i]) > kFugacityTolerance) {
                std::snprintf(buffer, sizeof buffer, "fugacities of compound %zu differ: ln(fL/fV) = %.3g", i,
                              actual - (*lnK)[i]);
                return buffer;
            }
        }
        // Each phase stable on its own, by the independent test below. Three
        // phases are not sought: a phase that splits off a third one, unlike
        // the other one returned (a second liquid), is a limit of the model,
        // not a wrong answer.
        if (model.phasesShareOneEquation() && v > 0.0 && v < 1.0) {
            for (const bool liquid : {true, false}) {
                const FlashPhase& phase = liquid ? *r.liquid : *r.vapour;
                const FlashPhase& other = liquid ? *r.vapour : *r.liquid;
                const auto unstable = unstableFromPureTrials(model, r.temperature, r.pressure, phase.composition,
                                                             liquid ? Phase::liquid : Phase::vapour);
                if (!unstable) continue;
                // Towards the other phase: its composition on its root. Any
                // other trial is a third phase (a liquid of the vapour's own
                // composition, say, where that vapour is below its dew point).
                double distance = 0.0;
                for (std::size_t i = 0; i < z.size(); ++i)
                    distance = std::max(distance, std::fabs(unstable->first[i] - other.composition[i]));
                const Phase otherRoot = liquid ? Phase::vapour : Phase::liquid;
                if (distance > 1e-3 || unstable->second != otherRoot) return kThreePhases;
                return "a returned phase splits again towards the other";
            }
        }
    }
    return "";
}

// The TP flash at an answer gives it back.
std::string checkAgainstTP(const Mixture& mixture, const FlashResult& r, const std::vector<double>& z) {
    const auto tp = flashTP(mixture, r.temperature, r.pressure, z);
    if (!tp) return "the TP flash at the answer fails: " + tp.error();
    // At a bubble or dew point the TP flash sees the feed alone, whichever
    // name it gives it (near a critical point a saturated vapour is dense).
    const bool edge = r.vapourFraction == 0.0 || r.vapourFraction == 1.0;
    const bool alone = tp->vapourFraction == 0.0 || tp->vapourFraction == 1.0;
    if (edge && alone) return "";
    // Near an azeotrope the phases differ little, and the vapour fraction
    // that splits the feed between them is only as sharp as their
    // difference: the state is the same if the amounts differ by less than
    // kFlashAgreement, or shift the balance by less than kStateAgreement
    // (an ethanol-water dew point 3.4 mPa from its bubble point: phases
    // 4e-5 apart, the TP flash's vapour fraction 0.99974).
    double spread = 0.0;
    if (r.liquid && r.vapour) {
        for (std::size_t i = 0; i < z.size(); ++i)
            spread = std::max(spread, std::fabs(r.vapour->composition[i] - r.liquid->composition[i]));
    }
    const double difference = std::fabs(tp->vapourFraction - r.vapourFraction);
    if (difference > kFlashAgreement && difference * spread > kStateAgreement) {
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "the TP flash at the answer gives vapour fraction %.9g, not %.9g",
                      tp->vapourFraction, r.vapourFraction);
        return buffer;
    }
    return "";
}

// A one-phase TP answer is the stable state.
std::string checkOnePhase(const Mixture& mixture, const FlashResult& r, const std::vector<double>& z) {
    const PropertyModel& model = mixture.model();
    if (r.liquid && r.vapour) return "";
    if (model.phasesShareOneEquation()) {
        const Phase feed = r.liquid ? Phase::liquid : Phase::vapour;
        const auto unstable = unstableFromPureTrials(model, r.temperature, r.pressure, z, feed);
        if (!unstable) return "";
        // A liquid that would split off a second liquid: not sought.
        const auto& [trial, root] = *unstable;
        if (r.liquid && model.rootKind(root, r.temperature, r.pressure, trial) == Phase::liquid) return kThreePhases;
        return "a single phase a tangent-plane test from the pure compounds splits";
    }
    // Liquid lies above its bubble pressure, vapour below its dew pressure.
    const bool liquid = r.liquid.has_value();
    const auto saturation = liquid ? bubblePressure(mixture, r.temperature, z) : dewPressure(mixture, r.temperature, z);
    if (!saturation) return "";
    const bool right = liquid ? r.pressure >= *saturation * (1.0 - kSideTolerance)
                              : r.pressure <= *saturation * (1.0 + kSideTolerance);
    return right ? "" : std::string(liquid ? "a liquid below" : "a vapour above") + " its saturation pressure";
}

struct PresentPhase {
    Phase kind;
    const FlashPhase* phase;
    double amount;
};

std::vector<PresentPhase> phasesOf(const FlashResult& r) {
    std::vector<PresentPhase> present;
    if (r.vapour) present.push_back({Phase::vapour, &*r.vapour, r.vapourFraction});
    if (r.liquid) present.push_back({Phase::liquid, &*r.liquid, 1.0 - r.vapourFraction - r.secondLiquidFraction});
    if (r.secondLiquid) present.push_back({Phase::liquid, &*r.secondLiquid, r.secondLiquidFraction});
    return present;
}

// What is wrong with an answer over a vapour and two liquids, or "".
// asked: the enthalpy or vapour fraction it was asked for, if any.
std::string checkThreePhaseFlash(const Mixture& mixture, const FlashResult& r, const std::vector<double>& z,
                                 std::optional<FlashCondition> asked) {
    const PropertyModel& model = mixture.model();
    char buffer[200];
    const std::vector<PresentPhase> present = phasesOf(r);
    if (present.empty()) return "no phase";
    std::vector<double> made(z.size(), 0.0), lnF0;
    double enthalpy = 0.0;
    for (const PresentPhase& p : present) {
        if (!(p.amount >= -1e-12 && p.amount <= 1.0 + 1e-12)) return "a phase's amount " + std::to_string(p.amount);
        std::vector<double> lnF = model.lnFugacityCoefficients(p.kind, r.temperature, r.pressure, p.phase->composition);
        for (std::size_t i = 0; i < z.size(); ++i) {
            lnF[i] += std::log(p.phase->composition[i]);
            made[i] += p.amount * p.phase->composition[i];
        }
        enthalpy += p.amount * p.phase->molarEnthalpy;
        if (lnF0.empty()) lnF0 = lnF;
        for (std::size_t i = 0; i < z.size(); ++i) {
            if (z[i] <= 0.0) continue;
            if (std::fabs(lnF[i] - lnF0[i]) > kFugacityTolerance) {
                std::snprintf(buffer, sizeof buffer, "fugacities of compound %zu differ by %.3g in ln f", i,
                              lnF[i] - lnF0[i]);
                return buffer;
            }
        }
    }
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (std::fabs(made[i] - z[i]) > kBalanceTolerance) {
            std::snprintf(buffer, sizeof buffer, "material balance of compound %zu off by %.3g", i, made[i] - z[i]);
            return buffer;
        }
    }
    if (std::fabs(enthalpy - r.molarEnthalpy) > 1e-6 * std::max(1.0, std::fabs(r.molarEnthalpy)))
        return "the enthalpy is not the phases' sum";
    if (asked && asked->variable == FlashVariable::enthalpy &&
        std::fabs(r.molarEnthalpy - asked->value) > 1e-6 * std::max(1.0, std::fabs(asked->value)))
        return "the enthalpy is not the one asked";
    if (asked && asked->variable == FlashVariable::vapourFraction && std::fabs(r.vapourFraction - asked->value) > 1e-9)
        return "the vapour fraction is not the one asked";
    // All phases share their fugacities, so one tangent-plane test from any
    // of them tells whether a phase the answer lacks would lower the Gibbs energy.
    if (unstableFromPureTrials(model, r.temperature, r.pressure, present[0].phase->composition, present[0].kind))
        return "a phase the answer lacks lowers the Gibbs energy";
    return "";
}

// The TP flash over three phases at an answer gives it back, unless the
// answer has more phases than compounds (a binary's three phases at its one
// temperature, whose amounts the TP flash cannot tell) or lies on a bubble
// or dew point.
std::string checkAgainstThreePhaseTP(const Mixture& mixture, const FlashResult& r, const std::vector<double>& z) {
    const std::vector<PresentPhase> present = phasesOf(r);
    const auto compounds = static_cast<std::size_t>(std::count_if(z.begin(), z.end(), [](double x) { return x > 0.0; }));
    if (present.size() > compounds || r.vapourFraction == 0.0 || r.vapourFraction == 1.0) return "";
    const auto tp = flashTPWithTwoLiquids(mixture, r.temperature, r.pressure, z);
    if (!tp) return "the TP flash over three phases at the answer fails: " + tp.error();
    double spread = 0.0;
    for (const PresentPhase& a : present)
        for (const PresentPhase& b : present)
            for (std::size_t i = 0; i < z.size(); ++i)
                spread = std::max(spread, std::fabs(a.phase->composition[i] - b.phase->composition[i]));
    const double difference = std::max(std::fabs(tp->vapourFraction - r.vapourFraction),
                                       std::fabs(tp->secondLiquidFraction - r.secondLiquidFraction));
    if (difference > kFlashAgreement && difference * spread > kStateAgreement) {
        char buffer[200];
        std::snprintf(buffer, sizeof buffer,
                      "the TP flash over three phases at the answer gives amounts %.9g, %.9g, not %.9g, %.9g",
                      tp->vapourFraction, tp->secondLiquidFraction, r.vapourFraction, r.secondLiquidFraction);
        return buffer;
    }
    return "";
}

void auditThreePhaseFlashes(Audit& audit, const std::string& modelName, const Mixture& mixture,
                            const std::vector<std::string>& names, const std::vector<double>& z, double t, double p,
                            double fraction) {
    const auto record = [&](const std::string& kind, double a, double b, const Result<FlashResult>& r,
                            std::optional<FlashCondition> asked) {
        std::string problem;
        if (r) problem = checkThreePhaseFlash(mixture, *r, z, asked);
        if (r && problem.empty() && asked) problem = checkAgainstThreePhaseTP(mixture, *r, z);
        if (!r && audit.verbose) std::printf("REFUSED %s %s %s: %s\n", modelName.c_str(), kind.c_str(),
                                             describe(names, z, a, b).c_str(), r.error().c_str());
        audit.record(modelName, kind, describe(names, z, a, b), static_cast<bool>(r), problem);
    };
    const auto tp = flashTPWithTwoLiquids(mixture, t, p, z);
    record("TP 3-phase", t, p, tp, std::nullopt);
    if (tp)
        record("PH 3-phase", p, tp->molarEnthalpy, flashPHWithTwoLiquids(mixture, p, tp->molarEnthalpy, z),
               FlashCondition{FlashVariable::enthalpy, tp->molarEnthalpy});
    for (const double v : {0.0, fraction, 1.0}) {
        const FlashCondition asked{FlashVariable::vapourFraction, v};
        record("TVF 3-phase", t, v, flashTVFWithTwoLiquids(mixture, t, v, z), asked);
        record("PVF 3-phase", p, v, flashPVFWithTwoLiquids(mixture, p, v, z), asked);
    }
}

void auditState(Audit& audit, const std::string& modelName, const Mixture& mixture,
                const std::vector<std::string>& names, const std::vector<double>& z, double t, double p) {
    const auto record = [&](const std::string& kind, double a, double b, const Result<FlashResult>& r, bool againstTP) {
        std::string problem;
        if (r) {
            problem = checkFlash(mixture, *r, z);
            // A pure compound at saturation is any mixture of its two
            // phases: the TP flash there cannot give the vapour fraction back.
            const bool pure = std::count_if(z.begin(), z.end(), [](double x) { return x > 0.0; }) == 1;
            const bool saturated = pure && r->liquid && r->vapour;
            if (problem.empty() && againstTP && !saturated) problem = checkAgainstTP(mixture, *r, z);
        }
        if (!r && audit.verbose) std::printf("REFUSED %s %s %s: %s\n", modelName.c_str(), kind.c_str(),
                                             describe(names, z, a, b).c_str(), r.error().c_str());
        audit.record(modelName, kind, describe(names, z, a, b), static_cast<bool>(r), r ? problem : "");
    };
    const auto tp = flashTP(mixture, t, p, z);
    if (tp) {
        std::string problem = checkFlash(mixture, *tp, z);
        if (problem.empty()) problem = checkOnePhase(mixture, *tp, z);
        audit.record(modelName, "TP", describe(names, z, t, p), true, problem);
        record("PH", p, tp->molarEnthalpy, flashPH(mixture, p, tp->molarEnthalpy, z), true);
    } else {
        record("TP", t, p, tp, false);
    }
    const double fraction = audit.uniform(0.0, 1.0);
    for (const double v : {0.0, fraction, 1.0}) {
        record("TVF", t, v, flashTVF(mixture, t, v, z), true);
        record("PVF", p, v, flashPVF(mixture, p, v, z), true);
    }
    if (liquidsMaySplit(mixture.model())) auditThreePhaseFlashes(audit, modelName, mixture, names, z, t, p, fraction);
    // Dew below bubble at one temperature, bubble below dew at one pressure.
    const auto bubbleP = bubblePressure(mixture, t, z), dewP = dewPressure(mixture, t, z);
    const auto bubbleT = bubbleTemperature(mixture, p, z), dewT = dewTemperature(mixture, p, z);
    std::string problem;
    if (bubbleP && dewP && *dewP > *bubbleP * (1.0 + 1e-9)) problem = "dew pressure above bubble pressure";
    audit.record(modelName, "saturation P", describe(names, z, t, 0), bubbleP && dewP, problem);
    problem.clear();
    if (bubbleT && dewT && *bubbleT > *dewT + 1e-7) problem = "bubble temperature above dew temperature";
    audit.record(modelName, "saturation T", describe(names, z, p, 0), bubbleT && dewT, problem);
}

// States the random ones once answered wrongly, audited after them (the
// random sequence stays the seed's): bubble points over two liquids where
// the amounts change steeply or the liquids change (SRK), a dew point of a
// metastable vapour (SRK, a trace of pentane in carbon dioxide), and bubble
// points of UNIFAC far below the models' range whose pure-compound trials do
// not settle.
struct KnownState {
    std::string model;
    std::vector<std::string> names;
    std::vector<double> z;
    double temperature, pressure;
};
const KnownState kKnownStates[] = {
    {"srk", {"carbon dioxide", "n-pentane", "toluene"}, {0.39146, 0.473965, 0.134575}, 300.0, 20190.38402},
    {"unifac", {"ethanol", "nitrogen", "water", "propane"}, {0.60564, 0.263567, 0.0766436, 0.0541493}, 300.0, 13741.893},
    {"unifac", {"nitrogen", "benzene", "toluene"}, {0.400109, 0.394087, 0.205803}, 300.0, 6502.394677},
    {"unifac", {"benzene", "nitrogen", "toluene"}, {0.777757, 0.140748, 0.0814953}, 300.0, 1212.759186},
    {"unifac", {"water", "propane", "methane", "ethanol"}, {0.0302152, 0.163205, 0.3056, 0.50098}, 300.0, 5951.858548},
    {"srk", {"n-pentane", "n-butane", "carbon dioxide"}, {0.185, 0.099, 0.716}, 164.17, 22615.87},
    {"srk", {"n-pentane", "carbon dioxide"}, {0.00034, 0.99966}, 200.0, 98481.0},
};

int run(int states, unsigned long seed) {
    Audit audit{std::mt19937_64(seed), {}, {}};
    for (const ModelEntry& entry : modelTable()) {
        const Pool& pool = poolOf(entry);
        const std::string modelName(entry.name);
        {
            for (int s = 0; s < states; ++s) {
                // Two to four compounds, one now and then alone.
                std::vector<std::string> names = pool.compounds;
                std::shuffle(names.begin(), names.end(), audit.random);
                const int count = s % 7 == 0 ? 1 : 2 + static_cast<int>(audit.uniform(0.0, 3.0));
                names.resize(static_cast<std::size_t>(count));
                std::vector<Compound> compounds;
                for (const std::string& n : names) compounds.push_back(*findCompound(n));
                ModelChoice choice;
                choice.model = modelName;
                const auto chosen = chooseMixture(compounds, choice);
                if (!chosen) {
                    std::printf("cannot make the mixture: %s\n", chosen.error().c_str());
                    return 2;
                }
                std::vector<double> z(names.size());
                double sum = 0.0;
                for (double& x : z) sum += x = -std::log(audit.uniform(1e-12, 1.0));
                for (double& x : z) x /= sum;
                const double t = audit.uniform(pool.lowestTemperature, pool.highestTemperature);
                const double p = audit.logUniform(pool.lowestPressure, pool.highestPressure);
                auditState(audit, modelName, chosen->mixture, names, z, t, p);
            }
        }
    }
    for (const KnownState& known : kKnownStates) {
        std::vector<Compound> compounds;
        for (const std::string& n : known.names) compounds.push_back(*findCompound(n));
        ModelChoice choice;
        choice.model = known.model;
        const auto chosen = chooseMixture(compounds, choice);
        if (!chosen) {
            std::printf("cannot make the mixture: %s\n", chosen.error().c_str());
            return 2;
        }
        std::vector<double> z = known.z;
        double sum = 0.0;
        for (double x : z) sum += x;
        for (double& x : z) x /= sum;
        auditState(audit, known.model, chosen->mixture, known.names, z, known.temperature, known.pressure);
    }
    int wrong = 0;
    std::printf("%-14s %-13s %9s %9s %7s\n", "model", "kind", "answered", "refused", "wrong");
    for (const auto& [model, kinds] : audit.tallies) {
        for (const auto& [kind, t] : kinds) {
            std::printf("%-14s %-13s %9d %9d %7d\n", model.c_str(), kind.c_str(), t.answered, t.refused, t.wrong);
            wrong += t.wrong;
        }
    }
    for (const std::string& w : audit.wrongs) std::printf("WRONG %s\n", w.c_str());
    std::printf("%d states per model, seed %lu: %d wrong (and %d answers where a second liquid or a third phase "
                "would split off, which the model does not seek)\n",
                states, seed, wrong, audit.threePhases);
    return wrong == 0 ? 0 : 1;
}

}  // namespace
}  // namespace vantorel::model

int main(int argc, char** argv) {
    int states = 40;
    if (const char* text = std::getenv("VANTOREL_AUDIT_STATES")) states = std::atoi(text);
    if (argc > 1) states = std::atoi(argv[1]);
    unsigned long seed = 1;
    if (const char* text = std::getenv("VANTOREL_AUDIT_SEED")) seed = std::strtoul(text, nullptr, 10);
    return vantorel::model::run(states, seed);
}
