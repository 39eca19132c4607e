#include "host/engine/emulator_options.h"

#include <chrono>


namespace vantorel::host {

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
