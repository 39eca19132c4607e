#include "emulator/compound_count.h"

#include <algorithm>
#include <initializer_list>

#include "emulator/vocabulary.h"
#include "protocol/block.h"

namespace vantorel::emulator {
namespace {

// A text field behind a composition and what it must name: a term of a
// context, or (no context) one of the script's phase labels.
struct NamedField {
    std::string_view field;
    std::optional<Context> context;
};

struct CompositionRequest {
    RequestCode code;
    std::initializer_list<NamedField> names;
};

constexpr std::optional<Context> kPhaseLabel = std::nullopt;

const CompositionRequest kCompositionRequests[] = {
    {RequestCode::SetProduct, {{"specName1", Context::flashVariable}, {"specName2", Context::flashVariable}}},
    {RequestCode::GetEquilibrium, {{"specName1", Context::flashVariable}, {"specName2", Context::flashVariable}}},
    {RequestCode::GetEquilibriumProperty,
     {{"specName1", Context::flashVariable},
      {"specName2", Context::flashVariable},
      {"propertyName", Context::equilibriumProperty}}},
    {RequestCode::GetSinglePhaseProperty,
     {{"propertyName", Context::singlePhaseProperty}, {"phaseLabel", kPhaseLabel}}},
    {RequestCode::GetTwoPhaseProperty,
     {{"propertyName", Context::twoPhaseProperty}, {"phaseLabel1", kPhaseLabel}, {"phaseLabel2", kPhaseLabel}}},
};

const CompositionRequest* compositionRequestOf(std::int32_t code) {
    for (const CompositionRequest& request : kCompositionRequests)
        if (static_cast<std::int32_t>(request.code) == code) return &request;
    return nullptr;
}

bool namesKnown(const CompositionRequest& request, const hostend::DecodedRequest& decoded, const Unit& unit) {
    if (!decoded.complete) return false;
    for (const NamedField& named : request.names) {
        const std::optional<std::string_view> text = decoded.text(named.field);
        if (!text) return false;
        const bool known = named.context ? findTerm(*named.context, *text) != nullptr
                                         : std::find(unit.phases.begin(), unit.phases.end(), *text) != unit.phases.end();
        if (!known) return false;
    }
    return true;
}

}  // namespace

std::optional<std::size_t> scriptCompoundCount(std::span<const std::byte> block, const hostend::DecodedRequest& decoded,
                                               const Unit& unit) {
    const CompositionRequest* request = compositionRequestOf(decoded.code);
    if (request == nullptr || namesKnown(*request, decoded, unit)) return std::nullopt;
    const std::size_t unitCount = unit.compounds.size();
    const std::size_t most = std::min(kMostCompoundsSearched, block.size() / kFloat64Size);
    for (std::size_t count = 1; count <= most; ++count) {
        if (count == unitCount) continue;
        if (namesKnown(*request, hostend::decodeRequest(block, count), unit)) return count;
    }
    return std::nullopt;
}

std::string compoundCountText(std::size_t scriptCount, const Unit& unit) {
    const auto compounds = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " compound" : " compounds"); };
    std::string names;
    for (const std::string& name : unit.compounds) names += (names.empty() ? "" : ", ") + name;
    return "the script declared " + compounds(scriptCount) + " (vantorelInit) but the unit operation has " +
           compounds(unit.compounds.size()) + ": " + names + "; give vantorelInit " +
           std::to_string(unit.compounds.size()) + ", and compositions of as many values";
}

}  // namespace vantorel::emulator
