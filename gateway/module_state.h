// The library's module state: one fixed set of globals, constructed when the
// library is loaded (before the host link attaches) and destroyed when it is
// unloaded (after it detaches). Buffers keep their capacity between calls,
// up to kKeptBufferBytes each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostlink/host_link.h"

namespace vantorel::gateway {

// A growable byte buffer that holds one text and its NUL.
struct ScratchText {
    std::vector<char> bytes;
    const char* data() const { return bytes.data(); }
    std::size_t length() const { return bytes.empty() ? 0 : bytes.size() - 1; }
    std::string_view view() const { return {bytes.data(), length()}; }
};

// A buffer that a call has grown past this is released when the call is
// over: one huge argument must not hold its memory for the whole session.
inline constexpr std::size_t kKeptBufferBytes = std::size_t(1) << 20;

struct ModuleState {
    HostLink link{platform::systemPlatform()};
    ScratchText scratchText1;
    ScratchText scratchText2;
    ScratchText scratchText3;
    std::vector<const char*> textPointerList;
    // Texts of a reply, copied out of the block for Scilab, each with its
    // NUL, and where each starts.
    std::vector<char> replyTexts;
    std::vector<std::size_t> replyTextStarts;
    std::vector<std::string> phaseNames;
    std::int32_t compoundCount = 0;
    // setReport's lines: their lengths, one buffer each, and the buffers' starts.
    std::vector<int> reportLineLengths;
    std::vector<std::vector<char>> reportLineBuffers;
    std::vector<char*> reportLinePointers;

    // Releases every scratch buffer that holds more than kKeptBufferBytes.
    void releaseOversizedBuffers();
};

ModuleState& state();

}  // namespace vantorel::gateway
