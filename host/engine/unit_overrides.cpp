/*
 * Parses the KEY=VALUE strings in the order given, keeping repeated keys as separate entries, and
 * gives up at the first that does not parse, so no partial list is returned.
 */
#include "host/engine/unit_overrides.h"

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

}  // namespace vantorel::host
