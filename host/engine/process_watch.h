// Whether a process of this machine has ended, by its id: the end that
// emulate --stop-with waits for. POSIX: /proc/PID/stat; Win32: the
// process's handle.
#pragma once

namespace vantorel::host {

// True once no process pid runs (a zombie has ended); false while it runs
// or when that cannot be told.
bool processHasEnded(int pid);

}  // namespace vantorel::host
