#include "gateway/equilibrium_reply.h"

#include "gateway/messages.h"

namespace vantorel::gateway {

template <RequestCode Code>
void outputEquilibrium(Frame& frame, TableReply<Code>& reply) {
    ModuleState& s = state();
    const std::int32_t phaseCount = reply.int32("phaseCount");
    if (!reply.reader().ok()) {
        frame.badReply(reply.reader());
        return;
    }
    if (phaseCount < 0) {
        frame.fail(msg::kNegativePhaseCount, phaseCount);
        return;
    }
    // The list is sized only from a count the reply can hold.
    if (std::uint64_t(phaseCount) > reply.reader().remaining() / kInt32Size) {
        frame.badReply(reply.reader());
        return;
    }
    // Each position is read once, checked, and that value names the label:
    // the host may write the block again at any time. The labels go to
    // Scilab as pointers into phaseNames; Scilab copies them.
    const auto names = static_cast<std::int32_t>(s.phaseNames.size());
    auto& labels = s.textPointerList;
    labels.resize(static_cast<std::size_t>(phaseCount));
    ReplyReader& positions = reply.at("phaseIndex");
    for (const char*& label : labels) {
        const std::int32_t index = positions.int32();
        if (!positions.ok()) {
            frame.badReply(positions);
            return;
        }
        if (index < 1 || index > names) {
            frame.fail(msg::kPhaseIndexOutOfRange, index, names);
            return;
        }
        label = s.phaseNames[std::size_t(index - 1)].c_str();
    }

    if (!frame.outputStrings(1, labels.data(), phaseCount, 1) || !frame.wantsOutput(2)) return;
    if (!frame.outputDoubles(2, reply.at("phaseValues"), phaseCount, 1) || !frame.wantsOutput(3)) return;
    if (!frame.outputDoubles(3, reply.at("phaseCompoundValues"), phaseCount, s.compoundCount) ||
        !frame.wantsOutput(4))
        return;
    if (!frame.outputDoubles(4, reply.at("singleValue1"), 1, 1) || !frame.wantsOutput(5)) return;
    frame.outputDoubles(5, reply.at("singleValue2"), 1, 1);
}

template void outputEquilibrium(Frame&, TableReply<RequestCode::GetFeedEquilibrium>&);
template void outputEquilibrium(Frame&, TableReply<RequestCode::GetEquilibrium>&);

}  // namespace vantorel::gateway
