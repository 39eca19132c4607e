// Pure-compound data: constants (numbers or texts), temperature- and
// pressure-dependent properties, and a property's unit of measure.
#include "gateway/frame.h"
#include "gateway/handlers.h"
#include "gateway/readers.h"

namespace vantorel::gateway {
namespace {

// Requests 7 and 8: the value of argument 2 first, then the property name.
// Reply: one value per compound.
template <const FunctionRow& Row>
int dependentProperty(char* fname, void* ctx) {
    Frame frame(fname, ctx, Row);
    if (!frame.enter()) return 0;
    ModuleState& s = state();
    ScratchText& propertyName = s.scratchText1;
    double at = 0;
    if (!readStringArg(frame, 1, propertyName) || !readRealScalarArg(frame, 2, at)) return 0;

    if (!frame.startRequest()) return 0;
    if (auto reply = frame.send<Row.code>(at, propertyName.view()))
        frame.outputDoubles(1, reply.at("values"), 1, s.compoundCount);
    return 0;
}

}  // namespace

int sciGetCompoundConstant(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::getCompoundConstant);
    if (!frame.enter()) return 0;
    ModuleState& s = state();
    ScratchText& constantName = s.scratchText1;
    if (!readStringArg(frame, 1, constantName)) return 0;

    if (!frame.startRequest()) return 0;
    auto reply = frame.send<RequestCode::GetCompoundConstant>(constantName.view());
    if (!reply) return 0;
    // A number per compound (a row) or, for any non-zero textFlag, a text
    // per compound (a column).
    if (reply.int32("textFlag") == 0)
        frame.outputDoubles(1, reply.at("values"), 1, s.compoundCount);
    else
        frame.outputTexts(1, reply.at("values"), s.compoundCount, 1);
    return 0;
}

int sciGetTDependentProperty(char* fname, void* ctx) {
    return dependentProperty<fn::getTDependentProperty>(fname, ctx);
}

int sciGetPDependentProperty(char* fname, void* ctx) {
    return dependentProperty<fn::getPDependentProperty>(fname, ctx);
}

int sciGetPropertyUnitOfMeasure(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::getPropertyUnitOfMeasure);
    if (!frame.enter()) return 0;
    ScratchText& propertyName = state().scratchText1;
    if (!readStringArg(frame, 1, propertyName)) return 0;

    if (!frame.startRequest()) return 0;
    if (auto reply = frame.send<RequestCode::GetPropertyUnitOfMeasure>(propertyName.view()))
        frame.outputTexts(1, reply.at("unit"), 1, 1);
    return 0;
}

}  // namespace vantorel::gateway
