"""Runs the Windows build under Wine: the driver, which loads a gateway DLL
through the Scilab API double, against the Windows build of the scripted host.

Wine starts helper processes that outlive the program they serve; they
inherit its standard handles. So no Wine process gets a pipe we read to its
end: stdin is /dev/null or a pipe we only write, output goes to files.
"""
import os
import subprocess
import time

from suite_support import FUNCTION_NAMES, HostDirectoryTest, int32_le, read_record, request, write_replies  # noqa: F401

BITS = int(os.environ.get("VANTOREL_BITS", "64"))
_SOURCE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.environ.get("VANTOREL_WINDOWS_BUILD", os.path.join(_SOURCE, "..", "..", "build", f"win{BITS}"))
WINE = os.environ.get("VANTOREL_WINE", "/usr/lib/wine/wine64" if BITS == 64 else "/usr/lib/wine/wine")
WINESERVER = os.environ.get("VANTOREL_WINESERVER", "/usr/lib/wine/wineserver")
OBJDUMP = os.environ.get("VANTOREL_OBJDUMP", "x86_64-w64-mingw32-objdump" if BITS == 64 else "i686-w64-mingw32-objdump")

GATEWAY = os.path.join(BUILD, f"vantorel{BITS}.dll")
SHORT_WAIT_GATEWAY = os.path.join(BUILD, f"vantorel{BITS}_shortwait.dll")
HOST = os.path.join(BUILD, "vantorel-host.exe")
DRIVER = os.path.join(BUILD, "tests", "windows", "vantorel-driver.exe")

# Bounds on waits for a process, so that a hang fails the test instead of
# blocking it; nothing is asserted about time.
PROCESS_BOUND = 120


def quiet_run(command, timeout, check=True, env=None):
    with open(os.devnull, "wb") as null:
        return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=null, stderr=null,
                              timeout=timeout, check=check, env=env)


def windows_path(path):
    """The path as Wine's Z: drive shows it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Host:
    """The Windows scripted host, serving one directory until stop()."""

    def __init__(self, directory, replies, size=65536, compounds=0, keep_reports=None):
        """compounds: the compound count the host decodes requests with;
        keep_reports: where the host copies each report file it reads."""
        self.directory = directory
        self.record = os.path.join(directory, "requests.hex")
        replies_file = write_replies(directory, replies)
        self._out = os.path.join(directory, "host.out")
        self._err = open(os.path.join(directory, "host.err"), "wb")
        extra = ["--keep-reports", windows_path(keep_reports)] if keep_reports else []
        with open(self._out, "wb") as out:
            self.process = subprocess.Popen(
                [WINE, HOST, "serve", "--dir", windows_path(directory), "--size", str(size),
                 "--replies", windows_path(replies_file), "--record", windows_path(self.record),
                 "--compounds", str(compounds), "--stdin-stop"] + extra,
                stdin=subprocess.PIPE, stdout=out, stderr=self._err)
        self.name = self._await_ready()

    def _await_ready(self):
        deadline = time.monotonic() + PROCESS_BOUND
        while time.monotonic() < deadline:
            with open(self._out) as f:
                line = f.readline()
            if line.endswith("\n"):
                if not line.startswith("ready "):
                    self.stop()
                    raise RuntimeError(f"host did not start: {line!r}")
                return line.split()[1]
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        self.stop()
        with open(os.path.join(self.directory, "host.err")) as f:
            raise RuntimeError(f"host did not start (exit code {self.process.returncode}): " + f.read())

    def requests(self):
        return read_record(self.record)

    def stop(self):
        """Closing its stdin ends the host."""
        if self.process.stdin:
            self.process.stdin.close()
            self.process.stdin = None
        try:
            self.process.wait(timeout=PROCESS_BOUND)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self._err.close()


def run_driver(directory, script, gateway=GATEWAY):
    """Runs the driver's script (a list of commands) with directory as the
    current directory; returns the lines it printed."""
    script_file = os.path.join(directory, "driver.txt")
    with open(script_file, "w") as f:
        f.write("\n".join(script) + "\n")
    out_file = os.path.join(directory, "driver.out")
    err_file = os.path.join(directory, "driver.err")
    with open(out_file, "wb") as out, open(err_file, "wb") as err:
        code = subprocess.run([WINE, DRIVER, windows_path(directory), windows_path(gateway), windows_path(script_file)],
                              stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=PROCESS_BOUND).returncode
    with open(out_file) as f:
        lines = f.read().splitlines()
    if code != 0:
        with open(err_file) as f:
            raise AssertionError(f"driver exited with {code}: {f.read()}\n" + "\n".join(lines))
    return lines


class WineTest(HostDirectoryTest):
    host_class = Host
    directory_prefix = f"vantorel-win{BITS}-"

    def subdir(self, name):
        path = os.path.join(self.dir, name)
        os.makedirs(path, exist_ok=True)
        return path

    def drive(self, script, directory=None, before=(), **options):
        """The driver's output after "load ok". before: commands run before
        the gateway is loaded."""
        lines = run_driver(directory or self.dir, list(before) + ["load"] + script, **options)
        self.assertEqual(lines[:1], ["load ok"], "\n".join(lines))
        return lines[1:]

