// Pure-compound data: constants (numbers or texts), temperature- and
// pressure-dependent properties, and a property's unit of measure.
#include "gateway/frame.h"
#include "gateway/handlers.h"
#include "gateway/readers.h"

namespace vantorel::gateway {
namespace {

// Requests 7 and 8: the value of argument 2 first, then the property name.
// Reply: one value per compound.
int dependentProperty(char* fname, void* ctx, const FunctionRow& row) {
    Frame frame(fname, ctx, row);
    if (!frame.enter()) return 0;
    ModuleState& s = state();
    ScratchText& propertyName = s.scratchText1;
    double at = 0;
    if (!readStringArg(frame, 1, propertyName) || !readRealScalarArg(frame, 2, at)) return 0;

    RequestWriter* request = frame.startRequest();
    if (request == nullptr) return 0;
    request->float64(at).text(propertyName.view());
    if (ReplyReader* reply = frame.send()) frame.outputDoubles(1, *reply, 1, s.compoundCount);
    return 0;
}

}  // namespace

int sciGetCompoundConstant(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::getCompoundConstant);
    if (!frame.enter()) return 0;
    ModuleState& s = state();
    ScratchText& constantName = s.scratchText1;
    if (!readStringArg(frame, 1, constantName)) return 0;

    RequestWriter* request = frame.startRequest();
    if (request == nullptr) return 0;
    request->text(constantName.view());
    ReplyReader* reply = frame.send();
    if (reply == nullptr) return 0;
    // Reply: textFlag, then a number per compound (a row) or, for any
    // non-zero flag, a text per compound (a column).
    if (reply->int32() == 0)
        frame.outputDoubles(1, *reply, 1, s.compoundCount);
    else
        frame.outputTexts(1, *reply, s.compoundCount, 1);
    return 0;
}

int sciGetTDependentProperty(char* fname, void* ctx) {
    return dependentProperty(fname, ctx, fn::getTDependentProperty);
}

int sciGetPDependentProperty(char* fname, void* ctx) {
    return dependentProperty(fname, ctx, fn::getPDependentProperty);
}

int sciGetPropertyUnitOfMeasure(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::getPropertyUnitOfMeasure);
    if (!frame.enter()) return 0;
    ScratchText& propertyName = state().scratchText1;
    if (!readStringArg(frame, 1, propertyName)) return 0;

    RequestWriter* request = frame.startRequest();
    if (request == nullptr) return 0;
    request->text(propertyName.view());
    // Reply: the unit, one text.
    if (ReplyReader* reply = frame.send()) frame.outputTexts(1, *reply, 1, 1);
    return 0;
}

}  // namespace vantorel::gateway
