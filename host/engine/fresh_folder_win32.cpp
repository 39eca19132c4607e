// A fresh folder in the user's temporary folder (GetTempPath: TMP, TEMP,
// else the user's profile), its name made unique as mkdtemp's is.
#include <windows.h>

#include <random>

#include "host/engine/fresh_folder.h"

namespace vantorel::host {

Result<std::filesystem::path> freshFolder(std::string_view prefix, std::string_view what) {
    char temp[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length > MAX_PATH) return fail("cannot make " + std::string(what) + ": no temporary folder");
    std::random_device device;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = std::string(prefix) + "-";
        for (int i = 0; i < 8; ++i) name += kLetters[device() % (sizeof kLetters - 1)];
        const std::filesystem::path folder = std::filesystem::path(temp) / name;
        if (CreateDirectoryA(folder.string().c_str(), nullptr)) return std::filesystem::absolute(folder);
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return fail("cannot make " + std::string(what) + " in " + temp + ": error " + std::to_string(GetLastError()));
    }
    return fail("cannot make " + std::string(what) + " in " + temp + ": every name tried was taken");
}

}  // namespace vantorel::host
