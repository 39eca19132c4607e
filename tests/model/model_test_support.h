// Shared helpers of the model's tests.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "model/compound_database.h"
#include "model/mixture.h"
#include "model/model_choice.h"

namespace vantorel::model::testing {

// A compound of the built-in database; the test fails if it is missing.
inline Compound builtIn(const std::string& name) {
    Result<Compound> compound = findCompound(name);
    if (!compound) {
        ADD_FAILURE() << compound.error();
        return {};
    }
    return compound.value();
}

// The value of a result the test needs; a failure is reported and a
// default value returned.
template <typename T>
T required(const Result<T>& result) {
    if (!result) {
        ADD_FAILURE() << result.error();
        return T{};
    }
    return result.value();
}

// A mixture of built-in compounds, in the order given.
inline Mixture mixtureOf(const std::vector<std::string>& names) {
    Result<Mixture> mixture = Mixture::fromBuiltIn(names);
    if (!mixture) {
        ADD_FAILURE() << mixture.error();
        return Mixture::ideal({});
    }
    return mixture.value();
}

// The names of every model of the model table.
inline std::vector<std::string> allModelNames() {
    std::vector<std::string> names;
    for (const ModelEntry& entry : modelTable()) names.emplace_back(entry.name);
    return names;
}

// The named built-in compounds under the model chosen by name, its binary
// parameters the built-in ones, with the notes of the choice; the ideal
// model after a failure, which the test reports.
inline ChosenMixture chosenMixture(const std::string& model, const std::vector<std::string>& names) {
    std::vector<Compound> compounds;
    for (const std::string& name : names) compounds.push_back(builtIn(name));
    ModelChoice choice;
    choice.model = model;
    Result<ChosenMixture> chosen = chooseMixture(compounds, choice);
    if (!chosen) {
        ADD_FAILURE() << chosen.error();
        return {Mixture::ideal(std::move(compounds)), {}};
    }
    return std::move(chosen).value();
}

// The same mixture alone.
inline Mixture under(const std::string& model, const std::vector<std::string>& names) {
    return chosenMixture(model, names).mixture;
}

// Every built-in compound (none if the data does not load, which
// CompoundData.BuiltInDataLoads reports).
inline std::vector<Compound> allBuiltInCompounds() {
    const auto& database = builtInCompounds();
    return database ? database->compounds() : std::vector<Compound>{};
}

// A test name from a compound name: "carbon dioxide" -> "carbon_dioxide".
inline std::string testNameOf(const std::string& text) {
    std::string name;
    for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

}  // namespace vantorel::model::testing
