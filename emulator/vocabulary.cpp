#include "emulator/vocabulary.h"

namespace vantorel::emulator {
namespace {

using enum Quantity;
constexpr Shape no = Shape::none;
constexpr Shape one = Shape::scalar;
constexpr Shape each = Shape::perCompound;
constexpr Shape text = Shape::perCompoundText;

// Columns in Context order: getFeedProp, flash variable,
// getEquilibriumProperty, getSinglePhaseProperty, getTwoPhaseProperty,
// getCompoundConstant, getTDependentProperty, getPDependentProperty.
constexpr Term kTerms[] = {
    //                                                                 feed  flash equil phase two   const T     P
    {temperature,             "temperature",             "K",         {one,  one,  one,  no,   no,   no,   no,   no}},
    {pressure,                "pressure",                "Pa",        {one,  one,  one,  no,   no,   no,   no,   no}},
    {totalFlow,               "totalFlow",               "mol/s",     {one,  no,   no,   no,   no,   no,   no,   no}},
    {flow,                    "flow",                    "mol/s",     {each, no,   no,   no,   no,   no,   no,   no}},
    {fraction,                "fraction",                "-",         {each, no,   no,   no,   no,   no,   no,   no}},
    {enthalpy,                "enthalpy",                "J/mol",     {one,  one,  one,  one,  no,   no,   no,   no}},
    {entropy,                 "entropy",                 "J/(mol K)", {no,   no,   one,  one,  no,   no,   no,   no}},
    {vaporFraction,           "vaporFraction",           "-",         {one,  one,  one,  no,   no,   no,   no,   no}},
    {heatCapacityCp,          "heatCapacityCp",          "J/(mol K)", {no,   no,   no,   one,  no,   no,   no,   no}},
    {density,                 "density",                 "mol/m3",    {no,   no,   no,   one,  no,   no,   no,   no}},
    {volume,                  "volume",                  "m3/mol",    {no,   no,   no,   one,  no,   no,   no,   no}},
    {molecularWeight,         "molecularWeight",         "-",         {no,   no,   no,   one,  no,   each, no,   no}},
    {fugacityCoefficient,     "fugacityCoefficient",     "-",         {no,   no,   no,   each, no,   no,   no,   no}},
    {fugacity,                "fugacity",                "Pa",        {no,   no,   no,   each, no,   no,   no,   no}},
    {kvalue,                  "kvalue",                  "-",         {no,   no,   no,   no,   each, no,   no,   no}},
    {logKvalue,               "logKvalue",               "-",         {no,   no,   no,   no,   each, no,   no,   no}},
    {criticalTemperature,     "criticalTemperature",     "K",         {no,   no,   no,   no,   no,   each, no,   no}},
    {criticalPressure,        "criticalPressure",        "Pa",        {no,   no,   no,   no,   no,   each, no,   no}},
    {acentricFactor,          "acentricFactor",          "-",         {no,   no,   no,   no,   no,   each, no,   no}},
    {normalBoilingPoint,      "normalBoilingPoint",      "K",         {no,   no,   no,   no,   no,   each, no,   no}},
    {casRegistryNumber,       "casRegistryNumber",       "",          {no,   no,   no,   no,   no,   text, no,   no}},
    {chemicalFormula,         "chemicalFormula",         "",          {no,   no,   no,   no,   no,   text, no,   no}},
    {vaporPressure,           "vaporPressure",           "Pa",        {no,   no,   no,   no,   no,   no,   each, no}},
    {idealGasHeatCapacity,    "idealGasHeatCapacity",    "J/(mol K)", {no,   no,   no,   no,   no,   no,   each, no}},
    {idealGasEnthalpy,        "idealGasEnthalpy",        "J/mol",     {no,   no,   no,   no,   no,   no,   each, no}},
    {heatOfVaporization,      "heatOfVaporization",      "J/mol",     {no,   no,   no,   no,   no,   no,   each, no}},
    {boilingPointTemperature, "boilingPointTemperature", "K",         {no,   no,   no,   no,   no,   no,   no,   each}},
    {idealGasEnthalpyOfFormationAt25C, "idealGasEnthalpyOfFormationAt25C", "J/mol",
                                                                      {no,   no,   no,   no,   no,   each, no,   no}},
    {idealGasGibbsFreeEnergyOfFormationAt25C, "idealGasGibbsFreeEnergyOfFormationAt25C", "J/mol",
                                                                      {no,   no,   no,   no,   no,   each, no,   no}},
};

// Each row sits at its quantity's position, so termOf is an index.
constexpr bool rowsInQuantityOrder() {
    for (std::size_t i = 0; i < std::size(kTerms); ++i)
        if (static_cast<std::size_t>(kTerms[i].quantity) != i) return false;
    return true;
}
static_assert(rowsInQuantityOrder());

std::string_view nounOf(Context context) {
    switch (context) {
    case Context::flashVariable: return "flash variable";
    case Context::compoundConstant: return "constant";
    default: return "property";
    }
}

template <class Accepts>
std::string namesWhere(Accepts accepts) {
    std::string names;
    for (const Term& term : kTerms) {
        if (!accepts(term)) continue;
        if (!names.empty()) names += ", ";
        names += term.name;
    }
    return names;
}

std::string unknownText(std::string_view noun, std::string_view name, std::string_view function,
                        const std::string& known) {
    return "unknown " + std::string(noun) + " \"" + std::string(name) + "\" for " + std::string(function) +
           "; known: " + known;
}

}  // namespace

std::span<const Term> vocabulary() { return kTerms; }

const Term* findTerm(Context context, std::string_view name) {
    const Term* term = findAnyTerm(name);
    return term != nullptr && term->shapeIn(context) != Shape::none ? term : nullptr;
}

const Term* findAnyTerm(std::string_view name) {
    for (const Term& term : kTerms)
        if (term.name == name) return &term;
    return nullptr;
}

const Term& termOf(Quantity quantity) { return kTerms[static_cast<std::size_t>(quantity)]; }

std::string acceptedNames(Context context) {
    return namesWhere([context](const Term& term) { return term.shapeIn(context) != Shape::none; });
}

std::string allNames() {
    return namesWhere([](const Term&) { return true; });
}

std::string unknownNameText(Context context, std::string_view name, std::string_view function) {
    return unknownText(nounOf(context), name, function, acceptedNames(context));
}

std::string unknownNameText(std::string_view name, std::string_view function) {
    return unknownText("name", name, function, allNames());
}

}  // namespace vantorel::emulator
