// getFeedProp and getFeedEquilibrium: a property of one feed, and one feed's
// equilibrium state.
#include "gateway/equilibrium_reply.h"
#include "gateway/frame.h"
#include "gateway/handlers.h"
#include "gateway/property_shape.h"
#include "gateway/readers.h"

namespace vantorel::gateway {

int sciGetFeedProp(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::getFeedProp);
    if (!frame.enter()) return 0;
    ModuleState& s = state();
    std::int32_t feedIndex = 0;
    ScratchText& propertyName = s.scratchText1;
    if (!readIntegerArg(frame, 1, feedIndex) || !readStringArg(frame, 2, propertyName)) return 0;

    if (!frame.startRequest()) return 0;
    auto reply = frame.send<RequestCode::GetFeedProp>(feedIndex, propertyName.view());
    if (!reply) return 0;
    // The values in the shape valueShape gives.
    const ResultShape shape = propertyShape(reply.int32("valueShape"), s.compoundCount);
    frame.outputDoubles(1, reply.at("values"), shape.rows, shape.cols);
    return 0;
}

int sciGetFeedEquilibrium(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::getFeedEquilibrium);
    if (!frame.enter()) return 0;
    std::int32_t feedIndex = 0;
    if (!readIntegerArg(frame, 1, feedIndex)) return 0;

    if (!frame.startRequest()) return 0;
    if (auto reply = frame.send<RequestCode::GetFeedEquilibrium>(feedIndex)) outputEquilibrium(frame, reply);
    return 0;
}

}  // namespace vantorel::gateway
