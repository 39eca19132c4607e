// The host's two readers of outside bytes, on the same input each time:
//
// - the request decoder takes the input as a block: nothing read outside
//   it, and the fields it decoded, written again with the gateway's request
//   writer, give back exactly the bytes they were decoded from;
// - the reply-script parser takes it as a script: a script either parses or
//   names its first bad line, and repeats only when it has replies; each
//   reply written into a block of any size
//   fits or is cut at the block's end, and each reply, printed back as a
//   script line of hex bytes, parses to the same reply.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "hostend/request_decoder.h"
#include "host/serve/scripted_replies.h"
#include "protocol/block_io.h"

namespace {

using namespace vantorel;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz_host_parsers: %s\n", what);
    std::abort();
}

void checkDecoder(std::span<const std::byte> block, std::size_t compoundCount) {
    const hostend::DecodedRequest request = hostend::decodeRequest(block, compoundCount);
    if (request.length > block.size()) fault("the decoded request is longer than the block");
    if (block.size() < kInt32Size) {
        if (request.complete || request.length != 0) fault("a block without a request code decoded as a request");
        return;
    }
    std::vector<std::byte> again(block.size());
    RequestWriter writer(again.data(), again.size(), static_cast<RequestCode>(request.code));
    for (const hostend::DecodedField& field : request.fields) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::int32_t>) writer.int32(value);
                else if constexpr (std::is_same_v<T, double>) writer.float64(value);
                else if constexpr (std::is_same_v<T, std::vector<double>>) writer.float64s(value.data(), value.size());
                else writer.text(value);
            },
            field.value);
    }
    if (!writer.ok() || writer.length() != request.length ||
        !std::equal(again.begin(), again.begin() + static_cast<std::ptrdiff_t>(request.length), block.begin()))
        fault("the decoded fields do not give back the request's bytes");
}

std::string hex(std::span<const std::byte> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::byte b : bytes) {
        out.push_back(kDigits[std::to_integer<unsigned>(b) >> 4]);
        out.push_back(kDigits[std::to_integer<unsigned>(b) & 0xF]);
    }
    return out;
}

// The reply as one script line, its status and fields as hex.
std::string scriptLine(const host::ScriptedReply& reply) {
    std::string line;
    if (reply.delayMs != 0) line += "delay " + std::to_string(reply.delayMs) + " ";
    if (reply.twice) line += "twice ";
    if (reply.never) return line + "never";
    line += "reply " + std::to_string(loadInt32(reply.bytes.data()));
    if (reply.bytes.size() > kInt32Size) line += " hex " + hex(std::span(reply.bytes).subspan(kInt32Size));
    if (reply.fill) line += " fill " + hex(std::span(&*reply.fill, 1));
    return line;
}

bool sameReply(const host::ScriptedReply& a, const host::ScriptedReply& b) {
    return a.never == b.never && a.delayMs == b.delayMs && a.twice == b.twice && a.bytes == b.bytes && a.fill == b.fill;
}

void checkScript(std::string_view script, std::size_t blockSize) {
    const host::ReplyScript parsed = host::parseReplyScript(script);
    if (!parsed.error.empty()) {
        if (!parsed.replies.empty() || parsed.repeats) fault("a script with an error kept replies");
        return;
    }
    if (parsed.repeats && parsed.replies.empty()) fault("a script repeats no reply");
    std::vector<std::byte> block(blockSize);
    for (const host::ScriptedReply& reply : parsed.replies) {
        if (reply.never != reply.bytes.empty()) fault("a reply without a status, or one that never comes with bytes");
        if (reply.never) continue;
        if (reply.bytes.size() < kInt32Size) fault("a reply shorter than its status");
        std::fill(block.begin(), block.end(), std::byte{0xAA});
        const bool fits = host::writeReply(reply, block);
        const std::size_t written = std::min(reply.bytes.size(), block.size());
        if (fits != (reply.bytes.size() <= block.size()) ||
            !std::equal(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(written), reply.bytes.begin()))
            fault("a reply was not written from offset 0 up to the block's end");
        const std::byte rest = reply.fill.value_or(std::byte{0xAA});
        if (std::any_of(block.begin() + static_cast<std::ptrdiff_t>(written), block.end(),
                        [rest](std::byte b) { return b != rest; }))
            fault("the block behind a reply is not as its fill says");

        const host::ReplyScript again = host::parseReplyScript(scriptLine(reply));
        if (!again.error.empty() || again.replies.size() != 1 || !sameReply(again.replies[0], reply))
            fault("a reply printed as a script line does not parse back to itself");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Mostly counts a script declares; sometimes one so large that only a
    // check that divides keeps the array's size from wrapping around.
    const std::size_t compoundCount =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<std::size_t>(0, 16) : in.ConsumeIntegral<std::size_t>();
    const auto blockSize = in.ConsumeIntegralInRange<std::size_t>(0, 256);
    const std::vector<std::byte> bytes = in.ConsumeRemainingBytes<std::byte>();
    checkDecoder(bytes, compoundCount);
    checkScript(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), blockSize);
    return 0;
}
