// The emulate face of vantorel-host: the host objects and the ID file in a
// directory, and the modelled unit operation answering every Scilab session
// that loads the gateway there (emulated_sessions.h), until a signal
// (SIGINT, SIGTERM, SIGHUP) or the end of the --stop-with process ends it.
// Then it prints the last session's summary as run does, writes --results,
// removes the ID file and the objects, and exits with 128 + the signal (0
// when the --stop-with process ended). A bad unit file or command line
// exits 2 before anything is made; a directory another living host serves,
// or objects that cannot be made, 1.
#pragma once

#include "host/command_line.h"

namespace vantorel::host {

int emulateFace(const EmulateCommand& emulate);

}  // namespace vantorel::host
