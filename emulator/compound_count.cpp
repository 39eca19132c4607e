#include "emulator/compound_count.h"

#include <algorithm>
#include <vector>

#include "emulator/vocabulary.h"
#include "protocol/block.h"
#include "protocol/request_table.h"

namespace vantorel::emulator {
namespace {

using hostend::RequestFields;

// A name behind a composition and what it must name: a term of a context,
// or (no context) one of the script's phase labels.
struct NameToCheck {
    std::string_view text;
    std::optional<Context> context;
};

constexpr std::optional<Context> kPhaseLabel = std::nullopt;

constexpr RequestCode kCompositionRequests[] = {RequestCode::SetProduct, RequestCode::GetEquilibrium,
                                                RequestCode::GetEquilibriumProperty,
                                                RequestCode::GetSinglePhaseProperty, RequestCode::GetTwoPhaseProperty};

bool carriesComposition(std::int32_t code) {
    return std::find(std::begin(kCompositionRequests), std::end(kCompositionRequests),
                     static_cast<RequestCode>(code)) != std::end(kCompositionRequests);
}

// The names of a complete request that carries a composition; nullopt for
// any other request.
std::optional<std::vector<NameToCheck>> namesBehindComposition(const hostend::DecodedRequest& d) {
    if (!d.complete) return std::nullopt;
    switch (static_cast<RequestCode>(d.code)) {
    case RequestCode::SetProduct: {
        const RequestFields<RequestCode::SetProduct> r(d);
        return std::vector<NameToCheck>{{r.text("specName1"), Context::flashVariable},
                                        {r.text("specName2"), Context::flashVariable}};
    }
    case RequestCode::GetEquilibrium: {
        const RequestFields<RequestCode::GetEquilibrium> r(d);
        return std::vector<NameToCheck>{{r.text("specName1"), Context::flashVariable},
                                        {r.text("specName2"), Context::flashVariable}};
    }
    case RequestCode::GetEquilibriumProperty: {
        const RequestFields<RequestCode::GetEquilibriumProperty> r(d);
        return std::vector<NameToCheck>{{r.text("specName1"), Context::flashVariable},
                                        {r.text("specName2"), Context::flashVariable},
                                        {r.text("propertyName"), Context::equilibriumProperty}};
    }
    case RequestCode::GetSinglePhaseProperty: {
        const RequestFields<RequestCode::GetSinglePhaseProperty> r(d);
        return std::vector<NameToCheck>{{r.text("propertyName"), Context::singlePhaseProperty},
                                        {r.text("phaseLabel"), kPhaseLabel}};
    }
    case RequestCode::GetTwoPhaseProperty: {
        const RequestFields<RequestCode::GetTwoPhaseProperty> r(d);
        return std::vector<NameToCheck>{{r.text("propertyName"), Context::twoPhaseProperty},
                                        {r.text("phaseLabel1"), kPhaseLabel},
                                        {r.text("phaseLabel2"), kPhaseLabel}};
    }
    default:
        return std::nullopt;
    }
}

bool namesKnown(const std::vector<NameToCheck>& names, const Unit& unit) {
    for (const NameToCheck& name : names) {
        const bool known = name.context ? findTerm(*name.context, name.text) != nullptr
                                        : std::find(unit.phases.begin(), unit.phases.end(), name.text) != unit.phases.end();
        if (!known) return false;
    }
    return true;
}

}  // namespace

std::optional<std::size_t> scriptCompoundCount(std::span<const std::byte> block, const hostend::DecodedRequest& decoded,
                                               const Unit& unit) {
    if (!carriesComposition(decoded.code)) return std::nullopt;
    const auto names = namesBehindComposition(decoded);
    if (names && namesKnown(*names, unit)) return std::nullopt;
    const std::size_t unitCount = unit.compounds.size();
    const std::size_t most = std::min(kMostCompoundsSearched, block.size() / kFloat64Size);
    for (std::size_t count = 1; count <= most; ++count) {
        if (count == unitCount) continue;
        // The names point into the decoded request: it must outlive them.
        const hostend::DecodedRequest decodedAt = hostend::decodeRequest(block, count);
        const auto namesAt = namesBehindComposition(decodedAt);
        if (namesAt && namesKnown(*namesAt, unit)) return count;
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
