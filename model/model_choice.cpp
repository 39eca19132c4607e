#include "model/model_choice.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "model/activity_estimate.h"
#include "model/binary_parameters.h"
#include "model/compound_database.h"
#include "model/cubic_eos.h"
#include "model/ideal_model.h"

namespace vantorel::model {

namespace {

// The positions in the mixture of a given pair's two compounds, named as
// the unit names its compounds (name, alias or CAS number).
Result<std::pair<std::size_t, std::size_t>> positionsOf(const std::vector<Compound>& compounds, const std::string& i,
                                                        const std::string& j, const std::string& where) {
    std::size_t found[2];
    const std::string* names[] = {&i, &j};
    for (int k = 0; k < 2; ++k) {
        std::optional<std::size_t> position;
        for (std::size_t p = 0; p < compounds.size(); ++p) {
            if (namedBy(compounds[p], *names[k])) position = p;
        }
        if (!position) return fail(where + ": \"" + *names[k] + "\" is not one of the unit's compounds");
        found[k] = *position;
    }
    if (found[0] == found[1]) return fail(where + ": a pair needs two different compounds");
    return std::pair{found[0], found[1]};
}

std::string pairName(const std::vector<Compound>& compounds, std::size_t i, std::size_t j) {
    return compounds[i].name + " - " + compounds[j].name;
}

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k) text += (k == 0 ? "" : ", ") + names[k];
    return text;
}

std::string idealPairsNote(const std::vector<std::string>& pairs) {
    return "no binary parameters for " + listed(pairs) + ": taken as ideal (zero)";
}

// A pair given twice (i-j, then i-j or j-i again) is refused rather than
// letting the later one win unseen.
Status refuseRepeatedPair(std::vector<bool>& given, std::size_t n, std::size_t i, std::size_t j,
                          const std::string& where, const std::vector<Compound>& compounds) {
    if (given[i * n + j])
        return fail(where + ": the pair " + pairName(compounds, std::min(i, j), std::max(i, j)) + " is given twice");
    given[i * n + j] = given[j * n + i] = true;
    return {};
}

Result<ChosenMixture> cubic(std::vector<Compound> compounds, const ModelChoice& choice, CubicEquation equation) {
    if (!choice.pairs.empty()) return fail("nrtl and wilson parameters do not apply to " + choice.model);
    const std::size_t n = compounds.size();
    std::vector<double> kij(n * n, 0.0);
    std::vector<bool> given(n * n, false);
    for (std::size_t k = 0; k < choice.kij.size(); ++k) {
        const GivenKij& g = choice.kij[k];
        const auto at = positionsOf(compounds, g.i, g.j, "kij[" + std::to_string(k) + "]");
        if (!at) return at.failure();
        const auto [i, j] = *at;
        if (const Status once = refuseRepeatedPair(given, n, i, j, "kij[" + std::to_string(k) + "]", compounds); !once)
            return once.failure();
        kij[i * n + j] = kij[j * n + i] = g.value;
    }
    std::vector<std::string> idealPairs;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (given[i * n + j]) continue;
            if (const auto value = builtInKij(equation, compounds[i].cas, compounds[j].cas)) {
                kij[i * n + j] = kij[j * n + i] = *value;
            } else {
                idealPairs.push_back(pairName(compounds, i, j));
            }
        }
    }
    std::vector<std::string> notes;
    if (!idealPairs.empty()) notes.push_back(idealPairsNote(idealPairs));
    return ChosenMixture{Mixture(std::make_shared<CubicModel>(std::move(compounds), equation, std::move(kij))),
                         std::move(notes)};
}

Result<ChosenMixture> activity(std::vector<Compound> compounds, const ModelChoice& choice,
                               ActivityEquation equation) {
    if (!choice.kij.empty()) return fail("kij does not apply to " + choice.model);
    const std::size_t n = compounds.size();
    std::vector<ActivityParameters> pairs(n * n);
    std::vector<bool> given(n * n, false);
    for (std::size_t k = 0; k < choice.pairs.size(); ++k) {
        const GivenActivityPair& g = choice.pairs[k];
        const std::string where = choice.model + "[" + std::to_string(k) + "]";
        const auto at = positionsOf(compounds, g.i, g.j, where);
        if (!at) return at.failure();
        auto [i, j] = *at;
        if (const Status once = refuseRepeatedPair(given, n, i, j, where, compounds); !once) return once.failure();
        ActivityParameters p = g.parameters;
        if (i > j) {
            std::swap(i, j);
            p = {p.aji, p.aij, p.bji, p.bij, p.alpha};
        }
        pairs[i * n + j] = p;
    }
    std::vector<std::string> estimatedPairs, idealPairs;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (given[i * n + j]) continue;
            if (const auto p = builtInActivityParameters(equation, compounds[i].cas, compounds[j].cas)) {
                pairs[i * n + j] = *p;
            } else if (const auto estimate = estimateFromUnifac(equation, compounds[i], compounds[j])) {
                pairs[i * n + j] = *estimate;
                estimatedPairs.push_back(pairName(compounds, i, j));
            } else {
                pairs[i * n + j] = ActivityParameters{0.0, 0.0, 0.0, 0.0, 0.3};
                idealPairs.push_back(pairName(compounds, i, j));
            }
        }
    }
    std::vector<std::string> notes;
    if (!estimatedPairs.empty())
        notes.push_back("binary parameters estimated from UNIFAC for " + listed(estimatedPairs));
    if (!idealPairs.empty()) notes.push_back(idealPairsNote(idealPairs));
    return ChosenMixture{Mixture(std::make_shared<ActivityModel>(std::move(compounds), equation, pairs)),
                         std::move(notes)};
}

// UNIFAC needs no pair parameters; a compound without groups is named.
Result<ChosenMixture> unifac(std::vector<Compound> compounds, const ModelChoice& choice) {
    if (!choice.kij.empty() || !choice.pairs.empty()) return fail("unifac takes no binary parameters");
    Result<Unifac> groups = Unifac::of(compounds);
    if (!groups) return groups.failure();
    std::vector<std::string> without;
    for (std::size_t i = 0; i < compounds.size(); ++i)
        if (!groups->describes(i)) without.push_back(compounds[i].name);
    std::vector<std::string> notes;
    if (!without.empty())
        notes.push_back("no UNIFAC groups for " + listed(without) + ": taken as ideal with every other compound");
    return ChosenMixture{Mixture(std::make_shared<ActivityModel>(std::move(compounds), std::move(groups).value())),
                         std::move(notes)};
}

Result<ChosenMixture> ideal(std::vector<Compound> compounds, const ModelChoice& choice) {
    if (!choice.kij.empty() || !choice.pairs.empty()) return fail("the ideal model takes no binary parameters");
    return ChosenMixture{Mixture::ideal(std::move(compounds)), {}};
}

void readKij(ParameterEntry& entry, std::string i, std::string j, ModelChoice& choice) {
    choice.kij.push_back({std::move(i), std::move(j), entry.number("value", true).value_or(0.0)});
}

void readActivityPair(ParameterEntry& entry, std::string i, std::string j, ModelChoice& choice, bool withAlpha) {
    ActivityParameters p;
    p.aij = entry.number("aij", false).value_or(0.0);
    p.aji = entry.number("aji", false).value_or(0.0);
    p.bij = entry.number("bij", false).value_or(0.0);
    p.bji = entry.number("bji", false).value_or(0.0);
    if (withAlpha) p.alpha = entry.number("alpha", true).value_or(0.3);
    choice.pairs.push_back({std::move(i), std::move(j), p});
}

constexpr ModelEntry kModelTable[] = {
    {"ideal", ideal, "", nullptr, true},
    {"peng-robinson",
     [](std::vector<Compound> c, const ModelChoice& m) { return cubic(std::move(c), m, CubicEquation::pengRobinson); },
     "kij", readKij, false},
    {"srk",
     [](std::vector<Compound> c, const ModelChoice& m) {
         return cubic(std::move(c), m, CubicEquation::soaveRedlichKwong);
     },
     "kij", readKij, false},
    {"nrtl", [](std::vector<Compound> c, const ModelChoice& m) { return activity(std::move(c), m, ActivityEquation::nrtl); },
     "nrtl",
     [](ParameterEntry& e, std::string i, std::string j, ModelChoice& m) {
         readActivityPair(e, std::move(i), std::move(j), m, true);
     },
     true},
    {"wilson",
     [](std::vector<Compound> c, const ModelChoice& m) { return activity(std::move(c), m, ActivityEquation::wilson); },
     "wilson",
     [](ParameterEntry& e, std::string i, std::string j, ModelChoice& m) {
         readActivityPair(e, std::move(i), std::move(j), m, false);
     },
     true},
    {"unifac", unifac, "", nullptr, true},
};

}  // namespace

std::span<const ModelEntry> modelTable() { return kModelTable; }

const ModelEntry* findModel(std::string_view name) {
    for (const ModelEntry& entry : kModelTable) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

std::string modelNameList() {
    std::string text;
    for (const ModelEntry& entry : kModelTable) text += (text.empty() ? "" : ", ") + std::string(entry.name);
    return text;
}

Result<ChosenMixture> chooseMixture(std::vector<Compound> compounds, const ModelChoice& choice) {
    const ModelEntry* entry = findModel(choice.model);
    if (entry == nullptr) return fail("unknown model \"" + choice.model + "\"; the models are " + modelNameList());
    return entry->make(std::move(compounds), choice);
}

}  // namespace vantorel::model
