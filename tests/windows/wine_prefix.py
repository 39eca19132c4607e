"""Makes the Wine prefix of one word size (setup) or ends its processes (stop).

Run by CTest around the Windows tests, with WINEPREFIX and the loaders in the
environment. The prefix lives in the Windows build tree; a 32-bit prefix is
made by the 32-bit loader with WINEARCH=win32.
"""
import os
import sys

from harness import BITS, WINE, WINESERVER, quiet_run

SERVER_LINGER_S = 120


def setup():
    prefix = os.environ["WINEPREFIX"]
    if not os.path.isdir(os.path.dirname(prefix)):
        sys.exit(f"no build tree {os.path.dirname(prefix)}: build the win{BITS} preset first")
    env = dict(os.environ, WINEARCH="win64" if BITS == 64 else "win32")
    if not os.path.exists(os.path.join(prefix, "system.reg")):
        quiet_run([WINE, "wineboot", "-i"], env=env, timeout=150)
    # Let the boot's helper processes end, then keep one server up for all
    # the tests: a program that starts while an idle server is shutting down
    # can fail to start. It stays up at most this long after its last client,
    # should stop never run.
    quiet_run([WINESERVER, "-w"], timeout=60)
    quiet_run([WINESERVER, f"-p{SERVER_LINGER_S}"], timeout=60)


def stop():
    # Ends the processes of this prefix only, and its wineserver.
    quiet_run([WINESERVER, "-k"], timeout=30, check=False)


if __name__ == "__main__":
    {"setup": setup, "stop": stop}[sys.argv[1]]()
