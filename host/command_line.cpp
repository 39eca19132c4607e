#include "host/command_line.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "protocol/block.h"

namespace vantorel::host {
namespace {

bool parseCount(std::string_view text, std::uint64_t max, std::size_t& value) {
    std::uint64_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || parsed > max) return false;
    value = static_cast<std::size_t>(parsed);
    return true;
}

}  // namespace

std::optional<ServeOptions> parseServeOptions(std::span<const std::string_view> args, std::string& error) {
    ServeOptions options;
    bool haveDir = false, haveReplies = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view option = args[i];
        if (option == "--stdin-stop") {
            options.stopOnStdinEof = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = std::string(option) + " needs a value";
            return std::nullopt;
        }
        const std::string_view value = args[++i];
        if (option == "--dir") {
            options.directory = value;
            haveDir = true;
        } else if (option == "--replies") {
            options.replies = value;
            haveReplies = true;
        } else if (option == "--record") {
            options.record = value;
        } else if (option == "--keep-reports") {
            options.keepReports = value;
        } else if (option == "--size") {
            if (!parseCount(value, std::numeric_limits<std::size_t>::max(), options.blockSize) ||
                options.blockSize < kInt32Size) {
                error = "--size needs a number of bytes of at least 4, not \"" + std::string(value) + "\"";
                return std::nullopt;
            }
        } else if (option == "--compounds") {
            if (!parseCount(value, std::numeric_limits<std::int32_t>::max(), options.compoundCount)) {
                error = "--compounds needs a number of compounds, not \"" + std::string(value) + "\"";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + std::string(option);
            return std::nullopt;
        }
    }
    if (!haveDir || !haveReplies) {
        error = "--dir and --replies are required";
        return std::nullopt;
    }
    return options;
}

}  // namespace vantorel::host
