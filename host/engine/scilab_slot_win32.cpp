// A job slot on Win32 keeps no Scilab between runs: the slot's FIFO, which
// hands a kept Scilab its next run, is POSIX. Each run starts a fresh
// Scilab (runScript), as the sweep's --fresh-scilab does everywhere.
#include "host/engine/scilab_slot.h"

namespace vantorel::host {

struct ScilabSlot::Host {};

ScilabSlot::ScilabSlot(RunOptions options) : options_(std::move(options)) {}

ScilabSlot::~ScilabSlot() = default;

emulator::RunResult ScilabSlot::run(const emulator::LoadedUnit& loaded, ChildEnding* ending) {
    return runScript(loaded, options_, nullptr, ending);
}

}  // namespace vantorel::host
