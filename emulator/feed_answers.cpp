#include "emulator/feed_answers.h"

#include "emulator/flash_conditions.h"
#include "model/liquid_liquid.h"

namespace vantorel::emulator {

model::Result<model::FlashResult> flashFeed(const model::Mixture& mixture, const Feed& feed, bool twoLiquids) {
    auto flash = twoLiquids ? model::flashTPWithTwoLiquids(mixture, feed.temperature, feed.pressure, feed.composition)
                            : model::flashTP(mixture, feed.temperature, feed.pressure, feed.composition);
    if (!flash) return model::fail("feed " + feed.name + ": " + flash.error());
    return settled(std::move(flash).value());
}

Reply feedProperty(const model::Mixture& mixture, const Feed& feed, const Term& term, bool twoLiquids) {
    switch (term.quantity) {
    case Quantity::temperature: return scalarReply<RequestCode::GetFeedProp>(feed.temperature);
    case Quantity::pressure: return scalarReply<RequestCode::GetFeedProp>(feed.pressure);
    case Quantity::totalFlow: return scalarReply<RequestCode::GetFeedProp>(feed.flow);
    case Quantity::fraction: return perCompoundReply<RequestCode::GetFeedProp>(feed.composition);
    case Quantity::flow: {
        std::vector<double> flows;
        for (double x : feed.composition) flows.push_back(feed.flow * x);
        return perCompoundReply<RequestCode::GetFeedProp>(std::move(flows));
    }
    default: break;
    }
    const auto flash = flashFeed(mixture, feed, twoLiquids);
    if (!flash) return failure(flash.error());
    return scalarReply<RequestCode::GetFeedProp>(term.quantity == Quantity::enthalpy ? flash->molarEnthalpy : flash->vapourFraction);
}

}  // namespace vantorel::emulator
