#include "host/serve/scripted_replies.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "protocol/block.h"

namespace vantorel::host {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One line, cut into words and quoted texts. Errors are kept as the first
// message; every later step becomes a no-op that reports failure.
class LineParser {
public:
    explicit LineParser(std::string_view line) : rest_(line) {}

    bool atEnd() {
        skipBlanks();
        return rest_.empty();
    }

    std::string_view word() {
        skipBlanks();
        const std::size_t end = std::min(rest_.find_first_of(" \t"), rest_.size());
        const std::string_view w = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return w;
    }

    std::string_view peekWord() {
        const std::string_view saved = rest_;
        const std::string_view w = word();
        rest_ = saved;
        return w;
    }

    bool int32(std::int32_t& value, std::string_view what) { return integer(value, what, " must be an int32"); }

    bool uint32(std::uint32_t& value, std::string_view what) { return integer(value, what, ""); }

    // The next word, whole, as an integer of value's type; the failure says
    // what, then demand, then the word.
    template <typename Integer>
    bool integer(Integer& value, std::string_view what, std::string_view demand) {
        const std::string_view w = word();
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
        if (w.empty() || ec != std::errc() || end != w.data() + w.size())
            return fail(std::string(what) + std::string(demand) + ", not \"" + std::string(w) + "\"");
        return true;
    }

    bool float64(double& value, std::string_view what) {
        std::string_view w = word();
        const std::string_view original = w;
        if (!w.empty() && w.front() == '+') w.remove_prefix(1);
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
        if (w.empty() || ec != std::errc() || end != w.data() + w.size())
            return fail(std::string(what) + " needs a number, not \"" + std::string(original) + "\"");
        return true;
    }

    bool hexBytes(std::vector<std::byte>& out, std::string_view what) {
        const std::string_view w = word();
        if (w.empty() || w.size() % 2 != 0) return fail(std::string(what) + " needs an even number of hex digits");
        for (std::size_t i = 0; i < w.size(); i += 2) {
            const int high = hexDigit(w[i]), low = hexDigit(w[i + 1]);
            if (high < 0 || low < 0) return fail(std::string(what) + " needs hex digits, not \"" + std::string(w) + "\"");
            out.push_back(static_cast<std::byte>(high * 16 + low));
        }
        return true;
    }

    // A quoted text with the escapes \\ \" \n \r \t \xNN, appended with its NUL.
    bool quotedText(std::vector<std::byte>& out) {
        skipBlanks();
        if (rest_.empty() || rest_.front() != '"') return fail("a text must be in double quotes");
        std::size_t i = 1;
        for (;; ++i) {
            if (i >= rest_.size()) return fail("text has no closing quote");
            char c = rest_[i];
            if (c == '"') break;
            if (c == '\\') {
                if (++i >= rest_.size()) return fail("text has no closing quote");
                switch (rest_[i]) {
                    case '\\': c = '\\'; break;
                    case '"': c = '"'; break;
                    case 'n': c = '\n'; break;
                    case 'r': c = '\r'; break;
                    case 't': c = '\t'; break;
                    case 'x': {
                        const int high = i + 1 < rest_.size() ? hexDigit(rest_[i + 1]) : -1;
                        const int low = i + 2 < rest_.size() ? hexDigit(rest_[i + 2]) : -1;
                        if (high < 0 || low < 0) return fail("\\x needs two hex digits");
                        c = static_cast<char>(high * 16 + low);
                        i += 2;
                        break;
                    }
                    default: return fail(std::string("unknown escape \\") + rest_[i]);
                }
            }
            out.push_back(static_cast<std::byte>(c));
        }
        out.push_back(std::byte{0});
        rest_.remove_prefix(i + 1);
        if (!rest_.empty() && rest_.front() != ' ' && rest_.front() != '\t')
            return fail("a closing quote must be followed by a blank");
        return true;
    }

    bool fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }
    const std::string& error() const { return error_; }

private:
    void skipBlanks() {
        while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t')) rest_.remove_prefix(1);
    }

    std::string_view rest_;
    std::string error_;
};

void appendInt32(std::vector<std::byte>& out, std::int32_t value) {
    std::byte at[kInt32Size];
    storeInt32(at, value);
    out.insert(out.end(), at, at + kInt32Size);
}

void appendFloat64(std::vector<std::byte>& out, double value) {
    std::byte at[kFloat64Size];
    storeFloat64(at, value);
    out.insert(out.end(), at, at + kFloat64Size);
}

// The keywords parseFields takes; the numbers of f64s end at any of them.
constexpr std::string_view kFieldKinds[] = {"i32", "f64", "f64s", "text", "hex", "fill"};

bool isFieldKind(std::string_view word) {
    return std::find(std::begin(kFieldKinds), std::end(kFieldKinds), word) != std::end(kFieldKinds);
}

bool parseFields(LineParser& p, ScriptedReply& reply) {
    while (!p.atEnd()) {
        if (reply.fill) return p.fail("fill must be the last field");
        const std::string_view kind = p.word();
        if (kind == "i32") {
            std::int32_t v;
            if (!p.int32(v, "i32")) return false;
            appendInt32(reply.bytes, v);
        } else if (kind == "f64") {
            double v;
            if (!p.float64(v, "f64")) return false;
            appendFloat64(reply.bytes, v);
        } else if (kind == "f64s") {
            // Up to the next field; none at all is an empty array.
            while (!p.atEnd() && !isFieldKind(p.peekWord())) {
                double v;
                if (!p.float64(v, "f64s")) return false;
                appendFloat64(reply.bytes, v);
            }
        } else if (kind == "text") {
            if (!p.quotedText(reply.bytes)) return false;
        } else if (kind == "hex") {
            if (!p.hexBytes(reply.bytes, "hex")) return false;
        } else if (kind == "fill") {
            std::vector<std::byte> value;
            if (!p.hexBytes(value, "fill") || value.size() != 1) return p.fail("fill needs one byte as two hex digits");
            reply.fill = value.front();
        } else {
            return p.fail("unknown field \"" + std::string(kind) + "\"");
        }
    }
    return true;
}

bool parseLine(LineParser& p, ScriptedReply& reply) {
    if (p.peekWord() == "repeat") {
        p.word();
        if (!p.uint32(reply.repeat, "repeat must be a count of at least 1")) return false;
        if (reply.repeat == 0) return p.fail("repeat must be a count of at least 1, not \"0\"");
    }
    if (p.peekWord() == "delay") {
        p.word();
        if (!p.uint32(reply.delayMs, "delay must be a number of milliseconds")) return false;
    }
    if (p.peekWord() == "twice") {
        p.word();
        reply.twice = true;
    }
    const std::string_view body = p.word();
    std::int32_t status = kReplyOk;
    if (body == "never") {
        if (reply.delayMs != 0 || reply.twice) return p.fail("a reply that never comes takes no delay or twice");
        reply.never = true;
        return p.atEnd() || p.fail("never takes no fields");
    }
    if (body == "ok") {
        appendInt32(reply.bytes, status);
        return parseFields(p, reply);
    }
    if (body == "reply") {
        if (!p.int32(status, "reply status")) return false;
        appendInt32(reply.bytes, status);
        return parseFields(p, reply);
    }
    if (body == "fail") {
        if (!p.int32(status, "fail status")) return false;
        appendInt32(reply.bytes, status);
        if (!p.quotedText(reply.bytes)) return false;
        return p.atEnd() || p.fail("fail takes a status and one text only");
    }
    if (body.empty()) return p.fail("a reply is missing after repeat/delay/twice");
    return p.fail("unknown reply \"" + std::string(body) + "\" (expected ok, fail, reply or never)");
}

// A line that is neither blank nor a comment: a reply, or the closing repeat.
bool parseScriptLine(LineParser& p, int lineNumber, ReplyScript& script) {
    if (script.repeats) return p.fail("only blank and comment lines may follow repeat");
    // `repeat` alone closes the script; `repeat COUNT` begins a reply line.
    LineParser look = p;
    if (look.word() == "repeat" && look.atEnd()) {
        if (script.replies.empty()) return p.fail("repeat needs a reply above it");
        script.repeats = true;
        return true;
    }
    ScriptedReply reply;
    reply.line = lineNumber;
    if (!parseLine(p, reply)) return false;
    script.replies.push_back(std::move(reply));
    return true;
}

}  // namespace

ReplyScript parseReplyScript(std::string_view script) {
    ReplyScript result;
    int lineNumber = 0;
    while (!script.empty()) {
        const std::size_t end = std::min(script.find('\n'), script.size());
        std::string_view line = script.substr(0, end);
        script.remove_prefix(std::min(end + 1, script.size()));
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        LineParser p(line);
        if (p.atEnd() || p.peekWord().front() == '#') continue;
        if (!parseScriptLine(p, lineNumber, result)) {
            result.replies.clear();
            result.repeats = false;
            result.error = "line " + std::to_string(lineNumber) + ": " + p.error();
            return result;
        }
    }
    return result;
}

ScriptedReply noReplyLeft() {
    static constexpr char kText[] = "scripted host: no reply left";
    ScriptedReply reply;
    appendInt32(reply.bytes, kReplyFailed);
    const auto* text = reinterpret_cast<const std::byte*>(kText);
    reply.bytes.insert(reply.bytes.end(), text, text + sizeof kText);  // with its NUL
    return reply;
}

const ScriptedReply& ReplyCursor::next() {
    if (line_ >= replies_.size() && cycle_) line_ = 0;
    if (line_ >= replies_.size()) return exhausted_;
    const ScriptedReply& reply = replies_[line_];
    if (++answered_ >= reply.repeat) {
        ++line_;
        answered_ = 0;
    }
    return reply;
}

bool writeReply(const ScriptedReply& reply, std::span<std::byte> block) {
    const std::size_t count = std::min(reply.bytes.size(), block.size());
    std::copy_n(reply.bytes.begin(), count, block.begin());
    if (reply.fill) std::fill(block.begin() + count, block.end(), *reply.fill);
    return count == reply.bytes.size();
}

}  // namespace vantorel::host
