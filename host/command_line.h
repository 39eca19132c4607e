// The command line of vantorel-host's scripted face, serve. The emulator's
// faces, run and sweep, parse theirs in emulator_faces.cpp.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantorel::host {

inline constexpr char kUsage[] =
    "usage: vantorel-host serve --dir DIR [--size BYTES] --replies FILE [--record FILE]\n"
    "                           [--compounds N] [--keep-reports DIR2] [--stdin-stop]\n"
    "  --record FILE        writes each request to FILE before its reply (none: no record)\n"
    "  --compounds N        compound count, for the per-compound arrays of requests\n"
    "  --keep-reports DIR2  copies DIR/Report.txt to DIR2/report-N.txt while serving\n"
    "                       the N-th setReport (DIR2/report-N.missing when absent)\n";

struct ServeOptions {
    std::filesystem::path directory;
    std::size_t blockSize = 65536;
    std::filesystem::path replies;
    std::optional<std::filesystem::path> record;  // none: requests are not recorded
    std::size_t compoundCount = 0;
    std::optional<std::filesystem::path> keepReports;
    bool stopOnStdinEof = false;
};

// The arguments after "serve"; nullopt with error on a usage error.
std::optional<ServeOptions> parseServeOptions(std::span<const std::string_view> args, std::string& error);

}  // namespace vantorel::host
