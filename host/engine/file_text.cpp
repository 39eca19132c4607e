#include "host/engine/file_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vantorel::host {

Result<std::string> readFileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return fail("cannot read " + file.string());
    return text.str();
}

namespace {

Status writeDirectly(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return fail("cannot write " + file.string());
    return {};
}

// Writes text whole to target, through a file of our own beside it renamed
// over it, so that a reader never sees half of it, nor a failed write the
// old text cut short; status is target's, which keeps its mode.
#ifdef _WIN32
Status replaceWhole(const std::filesystem::path& file, const std::filesystem::path& target,
                    const std::filesystem::file_status&, const std::string& text) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path temporary =
        target.parent_path() / ("." + target.filename().string() + "." + std::to_string(std::random_device{}()));
    if (const Status written = writeDirectly(temporary, text); !written) {
        fs::remove(temporary, ec);
        return fail("cannot write " + file.string());
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return fail("cannot write " + file.string() + ": " + ec.message());
    }
    return {};
}
#else
Status replaceWhole(const std::filesystem::path& file, const std::filesystem::path& target,
                    const std::filesystem::file_status& status, const std::string& text) {
    namespace fs = std::filesystem;
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return fail("cannot write " + file.string() + ": " + std::strerror(errno));
    if (fs::exists(status)) fchmod(fd, static_cast<mode_t>(status.permissions()));
    else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    const bool written = writeAll(fd, text);
    if (close(fd) != 0 || !written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int lost = errno;
        unlink(temporary.c_str());
        return fail("cannot write " + file.string() + ": " + std::strerror(lost));
    }
    return {};
}
#endif

}  // namespace

Status writeFileText(const std::filesystem::path& file, const std::string& text) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // A pipe or a device (/dev/stdout) is written as it is; a link, through to its file.
    if (fs::exists(status) && !fs::is_regular_file(status)) return writeDirectly(file, text);
    const fs::path target = fs::exists(status) ? fs::canonical(file, ec) : fs::absolute(file);
    return replaceWhole(file, target, status, text);
}

namespace {

// Whether an existing file may be written, and a new one made in folder
// (errno says why not).
#ifdef _WIN32
bool mayWrite(const std::filesystem::path& file) { return bool(std::ofstream(file, std::ios::binary | std::ios::app)); }
bool mayCreateIn(const std::filesystem::path&) { return true; }
#else
bool mayWrite(const std::filesystem::path& file) { return access(file.c_str(), W_OK) == 0; }
bool mayCreateIn(const std::filesystem::path& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }
#endif

}  // namespace

Status checkWritable(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(file, ec)) return fail("cannot write " + file.string() + ": it is a folder");
    if (fs::exists(file, ec))
        return mayWrite(file) ? Status{} : fail("cannot write " + file.string() + ": " + std::strerror(errno));
    const fs::path folder = fs::absolute(file).parent_path();
    if (!fs::is_directory(folder, ec)) return fail("cannot write " + file.string() + ": there is no folder " + folder.string());
    if (!mayCreateIn(folder)) return fail("cannot write " + file.string() + ": " + std::strerror(errno));
    return {};
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace vantorel::host
