// vantorelInit: the script declares its compound count and phase labels.
// It talks to nobody and never looks at the initialisation error; a failure
// sets that error, which then blocks every other function.
#include "gateway/frame.h"
#include "gateway/handlers.h"
#include "gateway/messages.h"
#include "gateway/readers.h"
#include "hostlink/messages.h"

namespace vantorel::gateway {

int sciVantorelInit(char* fname, void* ctx) {
    Frame frame(fname, ctx, fn::vantorelInit);
    if (!frame.checkCounts()) return 0;
    ModuleState& s = state();

    std::int32_t count = 0;
    if (!readIntegerArg(frame, 1, count)) {
        s.link.setInitError(msg::kInitFailed);
        return 0;
    }
    // Every per-compound array is sized from this count.
    if (count < 0) {
        frame.fail(msg::kNegativeCompoundCount, 1);
        s.link.setInitError(msg::kInitFailed);
        return 0;
    }
    // The labels are read aside: running out of memory while they are read
    // leaves the whole context as it was.
    std::vector<std::string> phases;
    const bool phasesRead = readStringVectorArg(frame, 2, phases);
    s.compoundCount = count;
    if (!phasesRead) {
        s.link.setInitError(msg::kInitFailed);
        return 0;
    }
    s.phaseNames.swap(phases);
    return 0;
}

}  // namespace vantorel::gateway
