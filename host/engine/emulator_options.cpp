#include "host/engine/emulator_options.h"

#include <chrono>
#include <optional>

#include "host/option_names.h"

namespace vantorel::host {

namespace em = vantorel::emulator;

Result<std::vector<em::Override>> overrides(const std::vector<std::string>& sets) {
    std::vector<em::Override> all;
    for (const std::string& set : sets) {
        const std::optional<em::Override> o = em::parseOverride(set);
        if (!o) return fail(std::string(kSetOption) + " needs KEY=VALUE, not \"" + set + "\"");
        all.push_back(*o);
    }
    return all;
}

Result<RunOptions> runOptions(const EmulatorOptions& e) {
    const Result<std::filesystem::path> scilab = findScilab(e.scilab);
    if (!scilab) return scilab.failure();
    const Result<std::filesystem::path> loader = findLoader(e.gateway);
    if (!loader) return loader.failure();
    RunOptions options;
    options.scilab = *scilab;
    options.loader = *loader;
    options.script = e.script;
    if (e.timeout > 0)
        options.timeout = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(e.timeout));
    return options;
}

}  // namespace vantorel::host
