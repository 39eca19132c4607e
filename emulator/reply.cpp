#include "emulator/reply.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

#include "protocol/block_io.h"

namespace vantorel::emulator {
namespace {

constexpr std::string_view kReplyTooLarge = "the reply does not fit in the shared memory block";

bool writeFields(const Reply& reply, std::span<std::byte> block) {
    ReplyWriter writer(block.data(), block.size(), reply.status);
    for (const ReplyValue& field : reply.fields) {
        std::visit(
            [&writer](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::int32_t>)
                    writer.int32(value);
                else if constexpr (std::is_same_v<T, double>)
                    writer.float64(value);
                else if constexpr (std::is_same_v<T, std::vector<double>>)
                    writer.float64s(value.data(), value.size());
                else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>)
                    for (const std::int32_t v : value) writer.int32(v);
                else if constexpr (std::is_same_v<T, std::vector<std::string>>)
                    for (const std::string& text : value) writer.text(text);
                else
                    writer.text(value);
            },
            field);
    }
    return writer.ok();
}

// The status and as much of the text as the block holds with its NUL.
void writeFailure(std::string_view text, std::span<std::byte> block) {
    if (block.size() <= kPayloadOffset) {
        ReplyWriter(block.data(), block.size(), kReplyFailed);
        return;
    }
    const std::size_t room = block.size() - kPayloadOffset - 1;
    ReplyWriter(block.data(), block.size(), kReplyFailed).text(text.substr(0, std::min(room, text.size())));
}

}  // namespace

Reply failure(std::string text) { return {kReplyFailed, {std::move(text)}}; }

void writeReply(const Reply& reply, std::span<std::byte> block) {
    if (reply.status != kReplyOk) {
        const auto* text = reply.fields.empty() ? nullptr : std::get_if<std::string>(&reply.fields.front());
        writeFailure(text != nullptr ? std::string_view(*text) : std::string_view(), block);
        return;
    }
    if (!writeFields(reply, block)) writeFailure(kReplyTooLarge, block);
}

}  // namespace vantorel::emulator
