// SIGINT, SIGTERM and SIGHUP, turned from signals into something the run's
// waits can watch: the handler only notes the signal and writes one byte into
// a pipe that nobody drains, so the pipe's read end stays readable for every
// wait that polls it (each run of a sweep has its own). The waits then end
// their Scilab and clean up on their own threads.
#pragma once

namespace vantorel::host {

// Installs the handlers once (later calls do nothing); SIGPIPE is ignored
// from then on, so that a closed terminal or pipe cannot end the program
// before it has cleaned up.
void catchInterruptions();

// The read end of the pipe: readable once a signal came; -1 before catchInterruptions().
int interruptionFd();

// The first signal that came, or 0.
int interruptionSignal();

// 128 + that signal, as a shell reports a process ended by it (130, 143, 129).
int interruptedExitCode();

// "SIGINT", "SIGTERM", "SIGHUP" (else "signal N").
const char* signalName(int signal);

// For a face that a signal ended, once Scilab, the host's objects and the
// working directories are gone: says so, and gives interruptedExitCode().
int interruptedExit();

}  // namespace vantorel::host
