// The unit-file reader on any text, with one --set override or none: it
// refuses with a text that names the file, or gives a unit the answers may
// rely on (one mole fraction per compound, feeds of distinct names in their
// physical ranges, both model phases among the declared labels), and never
// throws.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emulator/unit_checks.h"
#include "emulator/unit_file.h"

namespace {

using namespace vantorel;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz_unit_file: %s\n", what);
    std::abort();
}

void checkUnit(const emulator::LoadedUnit& loaded) {
    const emulator::Unit& unit = loaded.unit;
    if (loaded.mixture.size() != unit.compounds.size() || unit.compounds.empty())
        fault("the mixture does not hold the unit's compounds");
    if (unit.phases.empty() || unit.feeds.empty()) fault("a unit without phases or feeds was taken");
    if (!emulator::checkUnit(unit).empty()) fault("a unit that fails its own checks was taken");
    for (const emulator::Feed& feed : unit.feeds) {
        if (feed.composition.size() != unit.compounds.size()) fault("a feed's composition does not match the compounds");
        double sum = 0;
        for (const double x : feed.composition) {
            if (!(x >= 0) || !std::isfinite(x)) fault("a feed holds a mole fraction that is no fraction");
            sum += x;
        }
        if (std::abs(sum - 1.0) > 1e-6) fault("a feed's mole fractions do not sum to 1");
    }
    for (const emulator::Parameter& p : unit.parameters) {
        const double v = p.value.kind == emulator::ParameterKind::real      ? p.value.real
                         : p.value.kind == emulator::ParameterKind::integer ? p.value.integer
                                                                           : 0;
        if ((p.lower && v < *p.lower) || (p.upper && v > *p.upper)) fault("a parameter lies outside its bounds");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<emulator::Override> overrides;
    if (input.ConsumeBool()) {
        std::string path = input.ConsumeRandomLengthString(64);
        std::string value = input.ConsumeRandomLengthString(256);
        overrides.push_back({std::move(path), std::move(value)});
    }
    const std::string text = input.ConsumeRemainingBytesAsString();
    try {
        const auto loaded = emulator::parseUnit(text, "unit.json", overrides);
        if (loaded) {
            checkUnit(*loaded);
        } else if (loaded.error().rfind("unit.json: ", 0) != 0) {
            fault("a refusal does not name the file");
        }
    } catch (...) {
        fault("the reader threw");
    }
    return 0;
}
