// How a face that an interruption ended says so, on every platform.
#include <string>

#include "host/diagnostics.h"
#include "host/engine/interruption.h"

namespace vantorel::host {

int interruptedExit() {
    printDiagnostic(std::string("interrupted by ") + signalName(interruptionSignal()) +
                    "; Scilab was stopped and the run's objects and directories removed");
    return interruptedExitCode();
}

}  // namespace vantorel::host
