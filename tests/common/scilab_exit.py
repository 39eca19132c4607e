"""The full Scilab 6.1 (the one with Tcl/Tk) can hang as it exits. The
library destructor of its Tcl module clears the flag its Tcl loop thread
runs on and joins that thread; the loop waits on a condition (wakeUp) that a
timer thread signals, and the timer stops on the same flag without a last
signal, so a loop that had tested the flag just before it was cleared waits
for ever, and so does the exit. By then Scilab has done all it was asked to,
the quit scripts of the toolboxes included, and has chosen its exit status.

ExitWatch watches the Scilabs of one session and sends such a loop the
wake-up it missed: the loop sees the flag, ends, and the exit goes on to the
status it was exiting with. It acts only on a process that has been idle for
a while, has the Tcl module loaded, and whose main thread gdb shows waiting
in that destructor; anything else is left to the caller's time-out."""
import subprocess
import sys
import threading
import time

import proc_stat

# A process that used less CPU time than this over idle_seconds is idle.
IDLE_TICKS = 10
TCL_MODULE = "/libscitclsci.so"
STUCK_IN = "CloseTCLsci"
WAKE_UP = "call (int) pthread_cond_broadcast((void *) &wakeUp)"


def _session_scilabs(session):
    """The pids of the scilab-bin processes of a session, with their CPU
    time in clock ticks."""
    return {pid: int(fields[proc_stat.USER_TIME]) + int(fields[proc_stat.SYSTEM_TIME])
            for pid, (name, fields) in proc_stat.all_stats().items()
            if name == "scilab-bin" and int(fields[proc_stat.SESSION]) == session}


def _has_tcl(pid):
    try:
        with open(f"/proc/{pid}/maps") as f:
            return TCL_MODULE in f.read()
    except OSError:
        return False


def _gdb(pid, *commands):
    arguments = ["gdb", "-nx", "-batch", "-p", str(pid), "-ex", "thread 1"]
    for command in commands:
        arguments += ["-ex", command]
    try:
        return subprocess.run(arguments, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=120).stdout
    except (OSError, subprocess.TimeoutExpired):
        return ""


def stuck_in_tcl_teardown(pid):
    """Whether pid's main thread waits in the Tcl module's destructor."""
    return STUCK_IN in _gdb(pid, "bt")


class ExitWatch:
    """With-block over a running session (setsid's pid): the Tcl loop of a
    Scilab of it that hangs in the Tcl module's destructor is woken."""

    def __init__(self, session, idle_seconds=20):
        self.session = session
        self.idle_seconds = idle_seconds
        self.woken = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *_):
        self._stop.set()
        self._thread.join()

    def _watch(self):
        # pid -> (CPU ticks, when they last moved); a pid is looked at once
        # per idle stretch.
        seen, looked_at = {}, set()
        while not self._stop.wait(self.idle_seconds / 10):
            now = time.monotonic()
            for pid, ticks in _session_scilabs(self.session).items():
                last_ticks, since = seen.get(pid, (None, now))
                if last_ticks is None or ticks - last_ticks >= IDLE_TICKS:
                    seen[pid] = (ticks, now)
                    looked_at.discard(pid)
                    continue
                if now - since < self.idle_seconds or pid in looked_at or not _has_tcl(pid):
                    continue
                looked_at.add(pid)
                if stuck_in_tcl_teardown(pid):
                    _gdb(pid, WAKE_UP)
                    self.woken.append(pid)
                    print(f"scilab_exit: Scilab (pid {pid}) hung in its Tcl module's destructor "
                          "as it exited; woke its Tcl loop", file=sys.stderr, flush=True)
