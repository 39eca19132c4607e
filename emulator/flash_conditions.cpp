#include "emulator/flash_conditions.h"

#include <optional>
#include <string>

#include "emulator/vocabulary.h"
#include "model/three_phase_flash.h"

namespace vantorel::emulator {
namespace {

// The vocabulary's flash variables and the model's.
constexpr std::pair<Quantity, model::FlashVariable> kFlashVariables[] = {
    {Quantity::temperature, model::FlashVariable::temperature},
    {Quantity::pressure, model::FlashVariable::pressure},
    {Quantity::enthalpy, model::FlashVariable::enthalpy},
    {Quantity::vaporFraction, model::FlashVariable::vapourFraction},
};

std::optional<model::FlashVariable> flashVariableOf(Quantity quantity) {
    for (const auto& [q, variable] : kFlashVariables)
        if (q == quantity) return variable;
    return std::nullopt;
}

std::string_view nameOf(model::FlashVariable variable) {
    for (const auto& [quantity, v] : kFlashVariables)
        if (v == variable) return termOf(quantity).name;
    return "?";
}

std::string solvedPairsText() {
    const auto& pairs = model::kFlashPairs;
    std::string text = "the pairs solved (in either order) are ";
    for (std::size_t i = 0; i < std::size(pairs); ++i) {
        if (i > 0) text += i + 1 == std::size(pairs) ? " and " : ", ";
        text += std::string(nameOf(pairs[i].first)) + " with " + std::string(nameOf(pairs[i].second));
    }
    return text;
}

}  // namespace

model::Result<model::FlashResult> flashAt(const model::Mixture& mixture, std::span<const double> composition,
                                          NamedCondition first, NamedCondition second, std::string_view function,
                                          bool twoLiquids) {
    const Term* a = findTerm(Context::flashVariable, first.name);
    const Term* b = findTerm(Context::flashVariable, second.name);
    for (const auto& [term, given] : {std::pair{a, first}, std::pair{b, second}})
        if (term == nullptr)
            return model::fail(unknownNameText(Context::flashVariable, given.name, function) + "; " +
                               solvedPairsText());
    if (a == b)
        return model::fail("the flash variable " + std::string(a->name) + " is given twice for " +
                           std::string(function) + "; " + solvedPairsText());
    const auto variableA = flashVariableOf(a->quantity);
    const auto variableB = flashVariableOf(b->quantity);
    if (!variableA || !variableB || !model::solvesFlash(*variableA, *variableB))
        return model::fail("no flash for " + std::string(a->name) + " with " + std::string(b->name) + " in " +
                           std::string(function) + "; " + solvedPairsText());
    auto flash = twoLiquids
                     ? model::flashWithTwoLiquids(mixture, {*variableA, first.value}, {*variableB, second.value}, composition)
                     : model::flash(mixture, {*variableA, first.value}, {*variableB, second.value}, composition);
    if (!flash) return flash;
    return settled(std::move(flash).value());
}

model::FlashResult settled(model::FlashResult flash) {
    double& v = flash.vapourFraction;
    if (v < kSettledVapourFraction) v = 0.0;
    if (v > 1.0 - kSettledVapourFraction) v = 1.0;
    return flash;
}

}  // namespace vantorel::emulator
