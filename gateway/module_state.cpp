#include "gateway/module_state.h"

namespace vantorel::gateway {

namespace {
ModuleState moduleState;

#if !defined(_WIN32) && !defined(VANTOREL_NO_LOAD_HOOK)
// Attach runs when the library is loaded and detach when it is unloaded.
// Defined after the state in this file, so the state exists first and is
// destroyed last.
struct LoadHook {
    LoadHook() { moduleState.link.attach(); }
    ~LoadHook() { moduleState.link.detach(); }
} loadHook;
#endif
}  // namespace

ModuleState& state() { return moduleState; }

namespace {

template <typename T>
std::size_t heldBytes(const std::vector<T>& buffer) {
    return buffer.capacity() * sizeof(T);
}

std::size_t heldBytes(const std::vector<std::vector<char>>& buffers) {
    std::size_t bytes = buffers.capacity() * sizeof(std::vector<char>);
    for (const auto& buffer : buffers) bytes += buffer.capacity();
    return bytes;
}

template <typename Buffer>
void releaseIfOversized(Buffer& buffer) {
    if (heldBytes(buffer) > kKeptBufferBytes) Buffer().swap(buffer);
}

}  // namespace

void ModuleState::releaseOversizedBuffers() {
    releaseIfOversized(scratchText1.bytes);
    releaseIfOversized(scratchText2.bytes);
    releaseIfOversized(scratchText3.bytes);
    releaseIfOversized(textPointerList);
    releaseIfOversized(replyTexts);
    releaseIfOversized(replyTextStarts);
    releaseIfOversized(reportLineLengths);
    releaseIfOversized(reportLineBuffers);
    releaseIfOversized(reportLinePointers);
}

}  // namespace vantorel::gateway
