// TP flashes of 2, 5 and 10 compounds under each property model, each at the
// temperature where that model puts the feed halfway through its two-phase
// region, so that every model splits the same feed at the same pressure.
// Then real non-ideal mixtures under the model that describes them, each
// beside the ideal model on the same feed: TP and P-vapour fraction flashes
// of ethanol - water under NRTL and of a natural gas under Peng-Robinson,
// and the flashes over a vapour and two liquids (TP, PH, P-vapour fraction)
// of methane, n-hexane and water under NRTL.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/compound_database.h"
#include "model/flash.h"
#include "model/liquid_liquid.h"
#include "model/model_choice.h"
#include "model/three_phase_flash.h"

namespace {

using namespace vantorel::model;

struct Case {
    std::vector<std::string> compounds;
    std::vector<double> z;
    double pressure;  // Pa
};

const Case kCases[] = {
    {{"benzene", "toluene"}, {0.5, 0.5}, 101325.0},
    {{"methane", "ethane", "propane", "n-butane", "n-pentane"}, {0.5, 0.2, 0.15, 0.1, 0.05}, 2e6},
    {{"methane", "ethane", "propane", "n-butane", "n-pentane", "n-hexane", "n-heptane", "n-octane", "benzene",
      "toluene"},
     {0.4, 0.1, 0.1, 0.08, 0.07, 0.06, 0.05, 0.04, 0.05, 0.05},
     2e6},
};

void TPFlash(benchmark::State& state, const std::string& model, const Case& c) {
    std::vector<Compound> compounds;
    for (const std::string& name : c.compounds) compounds.push_back(findCompound(name).value());
    ModelChoice choice;
    choice.model = model;
    const Result<ChosenMixture> chosen = chooseMixture(std::move(compounds), choice);
    if (!chosen) return state.SkipWithError(chosen.error().c_str());
    const Mixture& mixture = chosen->mixture;
    const Result<FlashResult> halfway = flashPVF(mixture, c.pressure, 0.5, c.z);
    if (!halfway) return state.SkipWithError(halfway.error().c_str());
    const double temperature = halfway->temperature;
    for (auto _ : state) {
        Result<FlashResult> result = flashTP(mixture, temperature, c.pressure, c.z);
        if (!result) return state.SkipWithError(result.error().c_str());
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}

struct RealMixture {
    std::string name, model;
    std::vector<std::string> compounds;
    std::vector<double> z;
    double pressure;                   // Pa
    double temperature;                // K, of the flashes over two liquids; else halfway through the region
    bool twoLiquids;
};

const RealMixture kRealMixtures[] = {
    {"ethanol-water", "nrtl", {"ethanol", "water"}, {0.4, 0.6}, 101325.0, 0.0, false},
    {"natural-gas", "peng-robinson",
     {"methane", "ethane", "propane", "n-butane", "n-pentane", "nitrogen", "carbon dioxide"},
     {0.70, 0.10, 0.08, 0.05, 0.03, 0.02, 0.02}, 3e6, 0.0, false},
    {"methane-hexane-water", "nrtl", {"methane", "n-hexane", "water"}, {0.2, 0.4, 0.4}, 101325.0, 320.0, true},
};

enum class Kind { tp, pvf, ph };

// One flash of a real mixture under the model named (its own, or ideal),
// at the state its own model gives: halfway through the two-phase region,
// or over three phases at the mixture's temperature.
void RealFlash(benchmark::State& state, const RealMixture& m, const std::string& model, Kind kind) {
    const auto mixtureUnder = [&](const std::string& name) -> Result<ChosenMixture> {
        std::vector<Compound> compounds;
        for (const std::string& compound : m.compounds) compounds.push_back(findCompound(compound).value());
        ModelChoice choice;
        choice.model = name;
        return chooseMixture(std::move(compounds), choice);
    };
    const auto own = mixtureUnder(m.model);
    const auto chosen = mixtureUnder(model);
    if (!own || !chosen) return state.SkipWithError((!own ? own : chosen).error().c_str());
    const Mixture& mixture = chosen->mixture;
    const bool twoLiquids = m.twoLiquids && model == m.model;
    const Result<FlashResult> at = m.twoLiquids ? flashTPWithTwoLiquids(own->mixture, m.temperature, m.pressure, m.z)
                                                : flashPVF(own->mixture, m.pressure, 0.5, m.z);
    if (!at) return state.SkipWithError(at.error().c_str());
    const double temperature = at->temperature, enthalpy = at->molarEnthalpy, fraction = at->vapourFraction;
    for (auto _ : state) {
        Result<FlashResult> result =
            kind == Kind::tp  ? (twoLiquids ? flashTPWithTwoLiquids(mixture, temperature, m.pressure, m.z)
                                            : flashTP(mixture, temperature, m.pressure, m.z))
            : kind == Kind::pvf ? (twoLiquids ? flashPVFWithTwoLiquids(mixture, m.pressure, fraction, m.z)
                                              : flashPVF(mixture, m.pressure, fraction, m.z))
                                : flashPHWithTwoLiquids(mixture, m.pressure, enthalpy, m.z);
        if (!result) return state.SkipWithError(result.error().c_str());
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}

const int kRegistered = [] {
    for (const ModelEntry& entry : modelTable()) {
        const std::string_view model = entry.name;
        for (const Case& c : kCases) {
            const std::string name = "TPFlash/" + std::string(model) + "/" + std::to_string(c.compounds.size());
            benchmark::RegisterBenchmark(name.c_str(), [model = std::string(model), &c](benchmark::State& state) {
                TPFlash(state, model, c);
            });
        }
    }
    return 0;
}();

const int kRegisteredRealMixtures = [] {
    // Real/<mixture>/<flash>/<model>: TP, PVF (and PH) under its own model
    // with two liquids where it has them ("TP3", "PVF3", "PH3"), and the
    // ideal model's TP and PVF flashes of the same feed.
    for (const RealMixture& m : kRealMixtures) {
        const std::string three = m.twoLiquids ? "3" : "";
        const std::pair<std::string, Kind> own[] = {{"TP" + three, Kind::tp}, {"PVF" + three, Kind::pvf},
                                                    {"PH3", Kind::ph}};
        for (const auto& [flash, kind] : own) {
            if (kind == Kind::ph && !m.twoLiquids) continue;
            const std::string name = "Real/" + m.name + "/" + flash + "/" + m.model;
            benchmark::RegisterBenchmark(name.c_str(), [&m, kind](benchmark::State& state) {
                RealFlash(state, m, m.model, kind);
            });
        }
        for (const auto& [flash, kind] : {std::pair{std::string("TP"), Kind::tp}, std::pair{std::string("PVF"), Kind::pvf}}) {
            const std::string name = "Real/" + m.name + "/" + flash + "/ideal";
            benchmark::RegisterBenchmark(name.c_str(), [&m, kind](benchmark::State& state) {
                RealFlash(state, m, "ideal", kind);
            });
        }
    }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
