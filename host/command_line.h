// The command line of vantorel-host. Subcommands: serve (the scripted face);
// run (the emulator face) joins later.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantorel::host {

inline constexpr char kUsage[] =
    "usage: vantorel-host serve --dir DIR [--size BYTES] --replies FILE --record FILE\n"
    "                           [--compounds N] [--stdin-stop]\n";

struct ServeOptions {
    std::filesystem::path directory;
    std::size_t blockSize = 65536;
    std::filesystem::path replies;
    std::filesystem::path record;
    std::size_t compoundCount = 0;
    bool stopOnStdinEof = false;
};

// The arguments after "serve"; nullopt with error on a usage error.
std::optional<ServeOptions> parseServeOptions(std::span<const std::string_view> args, std::string& error);

}  // namespace vantorel::host
