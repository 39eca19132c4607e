#include "emulator/equilibrium_state.h"

#include "emulator/phase_labels.h"

namespace vantorel::emulator {

std::vector<ReportedPhase> reportedPhases(const model::FlashResult& flash) {
    std::vector<ReportedPhase> phases;
    const double vapour = flash.vapourFraction;
    if (flash.vapour) phases.push_back({model::Phase::vapour, vapour, &*flash.vapour});
    const double second = flash.secondLiquidFraction;
    if (flash.liquid) phases.push_back({model::Phase::liquid, 1.0 - vapour - second, &*flash.liquid});
    if (flash.secondLiquid) phases.push_back({model::Phase::liquid, second, &*flash.secondLiquid, true});
    return phases;
}

template <RequestCode Code>
Reply equilibriumReply(const Unit& unit, const model::FlashResult& flash) {
    const std::vector<ReportedPhase> phases = reportedPhases(flash);
    std::vector<std::int32_t> positions;
    for (const ReportedPhase& p : phases) {
        const model::Result<std::int32_t> position = p.secondLiquid ? positionOfSecondLiquid(unit) : positionOf(unit, p.phase);
        if (!position) return failure(position.error());
        positions.push_back(*position);
    }
    std::vector<double> amounts, compositions;
    for (const ReportedPhase& p : phases) amounts.push_back(p.amount);
    const std::size_t compounds = phases.empty() ? 0 : phases.front().state->composition.size();
    for (std::size_t i = 0; i < compounds; ++i)
        for (const ReportedPhase& p : phases) compositions.push_back(p.state->composition[i]);
    return replyOf<Code>(static_cast<std::int32_t>(phases.size()), std::move(positions), std::move(amounts),
                         std::move(compositions), flash.temperature, flash.pressure);
}

template Reply equilibriumReply<RequestCode::GetFeedEquilibrium>(const Unit&, const model::FlashResult&);
template Reply equilibriumReply<RequestCode::GetEquilibrium>(const Unit&, const model::FlashResult&);

model::Result<double> equilibriumProperty(const model::Mixture& mixture, const model::FlashResult& flash,
                                          Quantity quantity) {
    switch (quantity) {
    case Quantity::temperature: return flash.temperature;
    case Quantity::pressure: return flash.pressure;
    case Quantity::enthalpy: return flash.molarEnthalpy;
    case Quantity::vaporFraction: return flash.vapourFraction;
    case Quantity::entropy: {
        double entropy = 0.0;
        for (const ReportedPhase& p : reportedPhases(flash)) {
            const auto properties =
                mixture.properties(p.phase, flash.temperature, flash.pressure, p.state->composition);
            if (!properties) return properties.failure();
            entropy += p.amount * properties->molarEntropy;
        }
        return entropy;
    }
    default:
        return model::fail("internal error: " + std::string(termOf(quantity).name) + " is no equilibrium property");
    }
}

}  // namespace vantorel::emulator
