// TP flashes of 2, 5 and 10 compounds under each property model, each at the
// temperature where that model puts the feed halfway through its two-phase
// region, so that every model splits the same feed at the same pressure.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/compound_database.h"
#include "model/flash.h"
#include "model/model_choice.h"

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

}  // namespace

BENCHMARK_MAIN();
