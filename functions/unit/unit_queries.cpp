// getUnitOperationName, getNumberOfFeeds, getNumberOfProducts: a request code
// alone, and one value read straight from the reply.
#include "gateway/frame.h"
#include "gateway/handlers.h"

namespace vantorel::gateway {
namespace {

// Request: the code alone. Reply: one int32 count.
int countQuery(char* fname, void* ctx, const FunctionRow& row) {
    Frame frame(fname, ctx, row);
    if (!frame.enter() || !frame.startRequest()) return 0;
    if (ReplyReader* reply = frame.send()) frame.outputInt32(1, *reply);
    return 0;
}

}  // namespace

int sciGetUnitOperationName(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::getUnitOperationName);
    if (!frame.enter() || !frame.startRequest()) return 0;
    // Reply: the name, one text.
    if (ReplyReader* reply = frame.send()) frame.outputTexts(1, *reply, 1, 1);
    return 0;
}

int sciGetNumberOfFeeds(char* fname, void* ctx) { return countQuery(fname, ctx, fn::getNumberOfFeeds); }

int sciGetNumberOfProducts(char* fname, void* ctx) { return countQuery(fname, ctx, fn::getNumberOfProducts); }

}  // namespace vantorel::gateway
