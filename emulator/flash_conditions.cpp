#include "emulator/flash_conditions.h"

#include <string>

#include "emulator/vocabulary.h"

namespace vantorel::emulator {
namespace {

using Solver = model::Result<model::FlashResult> (*)(const model::IdealMixture&, double, double,
                                                     std::span<const double>);

// The solver takes the values in the pair's order.
struct SolvedPair {
    Quantity first;
    Quantity second;
    Solver solve;
};

constexpr SolvedPair kSolvedPairs[] = {
    {Quantity::temperature, Quantity::pressure, model::flashTP},
    {Quantity::pressure, Quantity::enthalpy, model::flashPH},
    {Quantity::temperature, Quantity::vaporFraction, model::flashTVF},
    {Quantity::pressure, Quantity::vaporFraction, model::flashPVF},
};

std::string solvedPairsText() {
    std::string text = "the pairs solved (in either order) are ";
    for (std::size_t i = 0; i < std::size(kSolvedPairs); ++i) {
        if (i > 0) text += i + 1 == std::size(kSolvedPairs) ? " and " : ", ";
        text += std::string(termOf(kSolvedPairs[i].first).name) + " with " +
                std::string(termOf(kSolvedPairs[i].second).name);
    }
    return text;
}

}  // namespace

model::Result<model::FlashResult> flashAt(const model::IdealMixture& mixture, std::span<const double> composition,
                                          FlashCondition first, FlashCondition second, std::string_view function) {
    const Term* a = findTerm(Context::flashVariable, first.name);
    const Term* b = findTerm(Context::flashVariable, second.name);
    for (const auto& [term, given] : {std::pair{a, first}, std::pair{b, second}})
        if (term == nullptr)
            return model::fail(unknownNameText(Context::flashVariable, given.name, function) + "; " +
                               solvedPairsText());
    if (a == b)
        return model::fail("the flash variable " + std::string(a->name) + " is given twice for " +
                           std::string(function) + "; " + solvedPairsText());
    for (const SolvedPair& pair : kSolvedPairs) {
        if (pair.first == a->quantity && pair.second == b->quantity)
            return pair.solve(mixture, first.value, second.value, composition);
        if (pair.first == b->quantity && pair.second == a->quantity)
            return pair.solve(mixture, second.value, first.value, composition);
    }
    return model::fail("no flash for " + std::string(a->name) + " with " + std::string(b->name) + " in " +
                       std::string(function) + "; " + solvedPairsText());
}

}  // namespace vantorel::emulator
