#include "host/engine/fresh_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vantorel::host {

Result<std::filesystem::path> freshFolder(std::string_view prefix, std::string_view what) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/" + std::string(prefix) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return fail("cannot make " + std::string(what) + ": " + std::strerror(errno));
    return std::filesystem::absolute(pattern);
}

}  // namespace vantorel::host
