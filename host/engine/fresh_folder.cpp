#include "host/engine/fresh_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "hostend/block_server.h"
#include "protocol/wire.h"

namespace vantorel::host {

namespace {

namespace fs = std::filesystem;

// The folders of ours that hold a host's ID file: a run's working
// directory and a job slot's.
constexpr std::string_view kHostFolderPrefixes[] = {"vantorel-run-", "vantorel-slot-"};

// A host killed before its clean-up leaves its folder, with its ID file
// naming it, and Scilab's temporary files inside: they go once that host
// has ended. A folder whose ID file is gone (a run kept with --keep-dir)
// or names no process stays.
void removeFoldersOfEndedHosts(const fs::path& tmp) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tmp, ec)) {
        const std::string name = entry.path().filename().string();
        bool ours = false;
        for (const std::string_view prefix : kHostFolderPrefixes) ours = ours || name.starts_with(prefix);
        if (!ours || !entry.is_directory(ec) || entry.is_symlink(ec)) continue;
        const std::optional<HostProcess> host = hostend::hostNamedIn(entry.path() / kIdFileName);
        if (host && hostend::hostProcessEnded(*host)) fs::remove_all(entry.path(), ec);
    }
}

}  // namespace

Result<std::filesystem::path> freshFolder(std::string_view prefix, std::string_view what) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp && *tmp ? std::string(tmp) : std::string("/tmp");
    static std::once_flag swept;
    std::call_once(swept, [&] { removeFoldersOfEndedHosts(folder); });
    std::string pattern = folder + "/" + std::string(prefix) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return fail("cannot make " + std::string(what) + ": " + std::strerror(errno));
    return std::filesystem::absolute(pattern);
}

}  // namespace vantorel::host
