// The reply script of the scripted host: one reply per line, consumed in
// order, one per request.
//
//   [repeat COUNT] [delay MS] [twice] BODY
//   BODY:   ok FIELDS... | fail STATUS "TEXT" | reply STATUS FIELDS... | never
//   FIELDS: i32 N | f64 X | f64s X Y ... | text "..." | hex AABB.. | fill NN (last field only)
//
// repeat makes one line answer the next COUNT requests (at least 1) alike, as
// COUNT copies of the line would.
//
// f64s takes the numbers up to the next field's keyword, none for an empty
// per-compound array. Blank lines and lines whose first non-blank character is # are skipped.
//
// A last line `repeat` alone serves the replies above it again, from the
// first, each time they are used up, without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::host {

struct ScriptedReply {
    int line = 0;                      // line of the script, 0 when made in code
    bool never = false;                // the request is recorded, never answered
    std::uint32_t repeat = 1;          // how many requests in a row it answers
    std::uint32_t delayMs = 0;         // between writing the reply and signalling it
    bool twice = false;                // signal the reply event twice
    std::vector<std::byte> bytes;      // replyStatus and the fields, from offset 0
    std::optional<std::byte> fill;     // fills the rest of the block behind bytes
};

struct ReplyScript {
    std::vector<ScriptedReply> replies;
    bool repeats = false;  // the script ends with `repeat`
    std::string error;     // "line N: ..." of the first malformed line; empty when parsed
};

ReplyScript parseReplyScript(std::string_view script);

// The answer once the script is exhausted.
ScriptedReply noReplyLeft();

// The replies in the order they answer requests: each one repeat times, then
// noReplyLeft() for ever, or, when they cycle, the first again.
class ReplyCursor {
public:
    explicit ReplyCursor(std::vector<ScriptedReply> replies, bool cycle = false)
        : replies_(std::move(replies)), cycle_(cycle) {}
    const ScriptedReply& next();

private:
    std::vector<ScriptedReply> replies_;
    bool cycle_;
    std::size_t line_ = 0;
    std::uint32_t answered_ = 0;  // requests the current line has answered
    ScriptedReply exhausted_ = noReplyLeft();
};

// Writes the reply from offset 0. False when it did not fit: it was cut at
// the block's end and nothing was written outside the block.
bool writeReply(const ScriptedReply& reply, std::span<std::byte> block);


}  // namespace vantorel::host
