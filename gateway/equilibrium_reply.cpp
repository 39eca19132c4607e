#include "gateway/equilibrium_reply.h"

#include "gateway/messages.h"

namespace vantorel::gateway {

void outputEquilibrium(Frame& frame, ReplyReader& reply) {
    ModuleState& s = state();
    const std::int32_t phaseCount = reply.int32();
    if (!reply.ok()) {
        frame.replyOutsideBlock();
        return;
    }
    if (phaseCount < 0) {
        frame.fail(msg::kNegativePhaseCount, phaseCount);
        return;
    }
    const std::byte* indices = reply.int32s(static_cast<std::uint64_t>(phaseCount));
    if (indices == nullptr) {
        frame.replyOutsideBlock();
        return;
    }
    const auto names = static_cast<std::int32_t>(s.phaseNames.size());
    for (std::int32_t i = 0; i < phaseCount; ++i) {
        const std::int32_t index = loadInt32(indices + std::size_t(i) * kInt32Size);
        if (index < 1 || index > names) {
            frame.fail(msg::kPhaseIndexOutOfRange, index, names);
            return;
        }
    }
    // The labels go to Scilab as pointers into phaseNames; Scilab copies them.
    auto& labels = s.textPointerList;
    labels.resize(static_cast<std::size_t>(phaseCount));
    for (std::int32_t i = 0; i < phaseCount; ++i)
        labels[std::size_t(i)] = s.phaseNames[std::size_t(loadInt32(indices + std::size_t(i) * kInt32Size) - 1)].c_str();

    if (!frame.outputStrings(1, labels.data(), phaseCount, 1) || !frame.wantsOutput(2)) return;
    if (!frame.outputDoubles(2, reply, phaseCount, 1) || !frame.wantsOutput(3)) return;
    if (!frame.outputDoubles(3, reply, phaseCount, s.compoundCount) || !frame.wantsOutput(4)) return;
    if (!frame.outputDoubles(4, reply, 1, 1) || !frame.wantsOutput(5)) return;
    frame.outputDoubles(5, reply, 1, 1);
}

}  // namespace vantorel::gateway
