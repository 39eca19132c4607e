"""The Windows build of vantorel-host emulate under Wine. The Windows DLL,
loaded by the driver through the Scilab API double, calls every one of the
nineteen functions against the flash drum's modelled unit; Ctrl-C (SIGINT,
which Wine hands to the program as the console's Ctrl-C event) ends the
host with the last session's summary, its exit code 130, and its ID file
and objects gone. Then the very requests it was sent are replayed to the
Windows emulate and to the Linux one: their replies agree byte for byte."""
import os
import signal
import subprocess
import time
import unittest

from harness import BUILD, FUNCTION_NAMES, HOST, PROCESS_BOUND, WINE, WineTest, windows_path

_SOURCE = os.path.dirname(os.path.abspath(__file__))
UNIT = os.path.join(_SOURCE, "..", "..", "examples", "flash_drum", "unit.json")
REPLAY = os.path.join(BUILD, "tests", "windows", "vantorel-replay.exe")
LINUX_BUILD = os.environ.get("VANTOREL_LINUX_BUILD", os.path.join(_SOURCE, "..", "..", "build", "linux"))
LINUX_HOST = os.path.join(LINUX_BUILD, "vantorel-host")
LINUX_REPLAY = os.path.join(LINUX_BUILD, "tests", "windows", "vantorel-replay")

# Every function, with arguments the flash drum's unit answers; the last call is refused.
CALLS = [
    'call vantorelInit 2 ["Vapor" "Liquid"]',
    "call getUnitOperationName",
    "call getNumberOfFeeds",
    "call getNumberOfProducts",
    'call logMessage "from the driver"',
    'call getFeedProp 1 "temperature"',
    'call getFeedProp 1 "fraction"',
    "call out=5 getFeedEquilibrium 1",
    'call getParameter "VaporFraction"',
    'call setParameter "VaporFraction" 0.42',
    'call getCompoundConstant "molecularWeight"',
    'call getCompoundConstant "casRegistryNumber"',
    'call getTDependentProperty "vaporPressure" 350',
    'call getPDependentProperty "boilingPointTemperature" 101325',
    'call getSinglePhaseProperty "enthalpy" "Vapor" 350 101325 real(0.5,0.5)',
    'call out=2 getTwoPhaseProperty "kvalue" "Vapor" "Liquid" 368.15 101325 real(0.63,0.37) real(0.41,0.59)',
    'call getPropertyUnitOfMeasure "enthalpy"',
    'call out=5 getEquilibrium real(0.5,0.5) "temperature" 368.15 "pressure" 101325',
    'call getEquilibriumProperty "enthalpy" real(0.5,0.5) "temperature" 368.15 "pressure" 101325',
    'call setProduct 1 0.42 real(0.63,0.37) "temperature" 368.15 "pressure" 101325',
    'call setReport "Flash drum" ["vapour out: 0.42" ""]',
    'call getFeedProp 1 "nonsense"',
]


class Emulating:
    """vantorel-host emulate of either build serving a directory, its output in files."""

    def __init__(self, command, directory):
        self.directory = directory
        self.out_path = os.path.join(directory, "emulate.out")
        with open(self.out_path, "wb") as out, open(os.path.join(directory, "emulate.err"), "wb") as err:
            self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        deadline = time.monotonic() + PROCESS_BOUND
        while not os.path.exists(os.path.join(directory, "ID")):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise AssertionError("emulate did not start: " + self.printed())
            time.sleep(0.05)

    def printed(self):
        with open(self.out_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def interrupt(self):
        """Ctrl-C; its exit code and what it printed."""
        self.process.send_signal(signal.SIGINT)
        try:
            code = self.process.wait(timeout=PROCESS_BOUND)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise
        return code, self.printed()


class WindowsEmulate(WineTest):
    def windows_emulate(self, directory, *args):
        host = Emulating([WINE, HOST, "emulate", windows_path(UNIT), "--dir", windows_path(directory), *args],
                         directory)
        self.addCleanup(lambda: host.process.poll() is None and host.process.kill())
        return host

    def replay(self, command, directory, record):
        done = subprocess.run(command + [directory, record], stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=PROCESS_BOUND)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout.splitlines()

    def test_every_function_answered_then_the_same_reply_bytes_as_linux(self):
        served = self.subdir("served")
        record = os.path.join(served, "requests.rec")
        host = self.windows_emulate(served, "--record", windows_path(record))
        lines = self.drive([f"register {name}" for name in FUNCTION_NAMES] + CALLS, directory=served)
        output = "\n".join(lines)
        self.assertEqual(len([line for line in lines if line.startswith("call ")]), len(CALLS), output)
        self.assertEqual(output.count("Scierror"), 1, "only the last call is refused:\n" + output)
        self.assertIn('unknown property \\"nonsense\\" for getFeedProp', output)
        self.assertIn('"Flash drum"', output)
        self.assertIn('"71-43-2"', output, "benzene's CAS number")
        code, printed = host.interrupt()
        self.assertEqual(code, 130, printed)
        self.assertIn("log: from the driver", printed)
        self.assertIn('error: getFeedProp(1, "nonsense"): unknown property "nonsense"', printed)
        self.assertIn("Flash drum: interrupted by Ctrl-C; the last session (session 1):", printed)
        self.assertIn("Report: Flash drum\n  vapour out: 0.42\n", printed)
        self.assertIn("VaporFraction = 0.42", printed)
        self.assertFalse(os.path.exists(os.path.join(served, "ID")), "the ID file is removed")
        with open(record) as f:
            requests = [bytes.fromhex(line.split("\t")[0]) for line in f]
        self.assertEqual(sorted({int.from_bytes(r[:4], "little") for r in requests}), list(range(1, 19)),
                         "every request was made")

        if not (os.path.exists(LINUX_HOST) and os.path.exists(LINUX_REPLAY)):
            self.skipTest("no Linux build of the host and the replay")
        windows = self.subdir("windows")
        host = self.windows_emulate(windows)
        windows_replies = self.replay([WINE, REPLAY], windows_path(windows), windows_path(record))
        self.assertEqual(host.interrupt()[0], 130)
        linux = self.subdir("linux")
        linux_host = Emulating([LINUX_HOST, "emulate", UNIT, "--dir", linux], linux)
        self.addCleanup(lambda: linux_host.process.poll() is None and linux_host.process.kill())
        linux_replies = self.replay([LINUX_REPLAY], linux, record)
        self.assertEqual(linux_host.interrupt()[0], 130)
        self.assertEqual(len(windows_replies), len(requests))
        self.assertEqual(len(linux_replies), len(requests))
        self.assertIn("71-43-2".encode().hex(), "".join(windows_replies), "the replies hold the answers")
        for number, (got, expected) in enumerate(zip(windows_replies, linux_replies)):
            with self.subTest(request=number):
                self.assertEqual(got, expected)

    def test_a_living_host_in_the_directory_is_refused(self):
        first = self.windows_emulate(self.dir)
        second = subprocess.run([WINE, HOST, "emulate", windows_path(UNIT), "--dir", windows_path(self.dir)],
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=PROCESS_BOUND)
        self.assertEqual(second.returncode, 1, second.stdout + second.stderr)
        self.assertIn("is served by another host (process ", second.stderr)
        self.assertEqual(first.interrupt()[0], 130)


if __name__ == "__main__":
    unittest.main()
