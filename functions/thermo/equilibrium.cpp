// Equilibrium calculations on a composition with two flash conditions: the
// whole state, or one property of it.
#include "gateway/equilibrium_reply.h"
#include "gateway/frame.h"
#include "gateway/handlers.h"
#include "gateway/readers.h"

namespace vantorel::gateway {
namespace {

// A composition, two condition names and their values, as both
// requests carry them: the values first, then the names.
struct FlashConditions {
    const double* composition = nullptr;
    double value1 = 0, value2 = 0;

    std::span<const double> compositionSpan() const {
        return {composition, std::size_t(state().compoundCount)};
    }
};

}  // namespace

int sciGetEquilibrium(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::getEquilibrium);
    if (!frame.enter()) return 0;
    ModuleState& s = state();
    ScratchText &specName1 = s.scratchText1, &specName2 = s.scratchText2;
    FlashConditions spec;
    spec.composition = readCompositionArg(frame, 1, kCompositionArg1);
    if (spec.composition == nullptr || !readStringArg(frame, 2, specName1) ||
        !readRealScalarArg(frame, 3, spec.value1) || !readStringArg(frame, 4, specName2) ||
        !readRealScalarArg(frame, 5, spec.value2))
        return 0;

    if (!frame.startRequest()) return 0;
    if (auto reply = frame.send<RequestCode::GetEquilibrium>(spec.compositionSpan(), spec.value1, spec.value2,
                                                             specName1.view(), specName2.view()))
        outputEquilibrium(frame, reply);
    return 0;
}

int sciGetEquilibriumProperty(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::getEquilibriumProperty);
    if (!frame.enter()) return 0;
    ModuleState& s = state();
    ScratchText &propertyName = s.scratchText3, &specName1 = s.scratchText1, &specName2 = s.scratchText2;
    FlashConditions spec;
    if (!readStringArg(frame, 1, propertyName)) return 0;
    spec.composition = readCompositionArg(frame, 2, kCompositionArg2);
    if (spec.composition == nullptr || !readStringArg(frame, 3, specName1) ||
        !readRealScalarArg(frame, 4, spec.value1) || !readStringArg(frame, 5, specName2) ||
        !readRealScalarArg(frame, 6, spec.value2))
        return 0;

    if (!frame.startRequest()) return 0;
    // The property name, the script's first argument, comes last.
    if (auto reply = frame.send<RequestCode::GetEquilibriumProperty>(
            spec.compositionSpan(), spec.value1, spec.value2, specName1.view(), specName2.view(), propertyName.view()))
        frame.outputDoubles(1, reply.at("value"), 1, 1);
    return 0;
}

}  // namespace vantorel::gateway
