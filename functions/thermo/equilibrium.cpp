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
};

void writeFlashConditions(RequestWriter& request, const FlashConditions& spec, const ScratchText& name1,
                         const ScratchText& name2) {
    request.float64s(spec.composition, std::size_t(state().compoundCount))
        .float64(spec.value1)
        .float64(spec.value2)
        .text(name1.view())
        .text(name2.view());
}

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

    RequestWriter* request = frame.startRequest();
    if (request == nullptr) return 0;
    writeFlashConditions(*request, spec, specName1, specName2);
    if (ReplyReader* reply = frame.send()) outputEquilibrium(frame, *reply);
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

    RequestWriter* request = frame.startRequest();
    if (request == nullptr) return 0;
    // The property name, the script's first argument, comes last.
    writeFlashConditions(*request, spec, specName1, specName2);
    request->text(propertyName.view());
    // Reply: one value.
    if (ReplyReader* reply = frame.send()) frame.outputDoubles(1, *reply, 1, 1);
    return 0;
}

}  // namespace vantorel::gateway
