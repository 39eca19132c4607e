// getUnitOperationName, getNumberOfFeeds, getNumberOfProducts: a request code
// alone, and one value read straight from the reply.
#include "gateway/frame.h"
#include "gateway/handlers.h"

namespace vantorel::gateway {
namespace {

// Request: the code alone. Reply: one int32 count.
template <const FunctionRow& Row>
int countQuery(char* fname, void* ctx, ReplyFieldOf<Row.code, FieldKind::Int32> count) {
    Frame frame(fname, ctx, Row);
    if (!frame.enter() || !frame.startRequest()) return 0;
    if (auto reply = frame.send<Row.code>()) frame.outputInt32(1, reply.at(count));
    return 0;
}

}  // namespace

int sciGetUnitOperationName(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::getUnitOperationName);
    if (!frame.enter() || !frame.startRequest()) return 0;
    if (auto reply = frame.send<RequestCode::GetUnitOperationName>())
        frame.outputTexts(1, reply.at("unitOperationName"), 1, 1);
    return 0;
}

int sciGetNumberOfFeeds(char* fname, void* ctx) { return countQuery<fn::getNumberOfFeeds>(fname, ctx, "feedCount"); }

int sciGetNumberOfProducts(char* fname, void* ctx) { return countQuery<fn::getNumberOfProducts>(fname, ctx, "productCount"); }

}  // namespace vantorel::gateway
