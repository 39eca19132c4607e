"""The Windows build's run face under Wine, with a stand-in console program
in Scilab's place (standin_scilab.cpp). It is started with its arguments
whole from a folder whose name has spaces and an apostrophe; found by --scilab, on
PATH or through the registry; ends on its own (completed, or with an exit
code), or is stopped at the time-out or on Ctrl-C (130); and it goes, with
what it started, when the run ends or the host is killed (the job object).
The test face runs its cases, and the sweep its runs (a fresh Scilab each),
side by side through the same code."""
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import uuid

from harness import BUILD, HOST, PROCESS_BOUND, WINE, quiet_run, windows_path

_SOURCE = os.path.dirname(os.path.abspath(__file__))
UNIT = os.path.join(_SOURCE, "..", "..", "examples", "flash_drum", "unit.json")
STANDIN = os.path.join(BUILD, "tests", "windows", "vantorel-standin-scilab.exe")
COMMAND_LINE_CHECK = os.path.join(BUILD, "tests", "windows", "vantorel-command-line-check.exe")
LOADER = os.path.join(BUILD, "loader.sce")
SCILAB = "WScilex-cli.exe"


def alive(program_name):
    """Processes, not yet ended, whose program is program_name (Wine shows
    a Windows program's path as its first argument)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                program = f.read().split(b"\0")[0].decode(errors="replace")
            with open(f"/proc/{pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if program.replace("\\", "/").endswith("/" + program_name) and state != "Z":
            found.append(pid)
    return found


class RunFace(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="vantorel-run-")
        self.dir = self._tmp.name
        self.folder = os.path.join(self.dir, "stand in's folder")
        os.mkdir(self.folder)
        # A name of its own, so that only this test's stand-ins are looked for.
        self.name = f"standin-{uuid.uuid4().hex[:12]}.exe"
        self.standin = os.path.join(self.folder, self.name)
        shutil.copy(STANDIN, self.standin)
        self.script = os.path.join(self.dir, "script.sce")
        with open(self.script, "w") as f:
            f.write("disp(1);\n")
        self.processes = []

    def tearDown(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        self._tmp.cleanup()

    def start(self, mode, *options, scilab=True, env=None, face=None):
        """vantorel-host run (or face with its arguments) with the stand-in
        in mode; its output in files."""
        given = ["--scilab", windows_path(self.standin)] if scilab else []
        command = [WINE, HOST] + (face or ["run", windows_path(UNIT), windows_path(self.script)]) + \
            ["--gateway", windows_path(LOADER)] + given + list(options)
        self.out = os.path.join(self.dir, "run.out")
        self.err = os.path.join(self.dir, "run.err")
        with open(self.out, "wb") as out, open(self.err, "wb") as err:
            process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                       env=dict(os.environ, VANTOREL_STANDIN=mode, **(env or {})))
        self.processes.append(process)
        return process

    def finish(self, process):
        code = process.wait(timeout=PROCESS_BOUND)
        with open(self.out) as out, open(self.err) as err:
            return code, out.read(), err.read()

    def await_standin(self, process, said=None):
        """Until the stand-in runs; with said, until the run's output also
        holds it (what the stand-in prints once it has begun)."""
        deadline = time.monotonic() + PROCESS_BOUND
        while time.monotonic() < deadline and process.poll() is None:
            if alive(self.name) and (said is None or said in self.output()):
                return
            time.sleep(0.05)
        self.fail("the stand-in did not start")

    def output(self):
        with open(self.out, errors="replace") as out:
            return out.read()

    def assert_no_standin(self, name=None):
        deadline = time.monotonic() + PROCESS_BOUND
        while alive(name or self.name) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(alive(name or self.name), [])

    def test_endings(self):
        cases = [
            ("complete", [], 0, "Flash drum: the script ran to its end"),
            ("exit 3", [], 1, "the script stopped: Scilab ended with exit code 3: the stand-in failed"),
            ("spin", ["--timeout", "1"], 1, "the script ran longer than the time-out of 1 s (--timeout) and was stopped"),
            # What the stand-in started is ended with it.
            ("spawn", [], 0, "Flash drum: the script ran to its end"),
        ]
        for mode, options, code, said in cases:
            with self.subTest(mode=mode):
                got, out, err = self.finish(self.start(mode, *options))
                self.assertEqual(got, code, out + err)
                self.assertIn(said, out)
                self.assert_no_standin()

    def test_arguments_arrive_whole(self):
        code, out, err = self.finish(self.start("complete"))
        self.assertEqual(code, 0, out + err)
        lines = [line for line in out.splitlines() if line.startswith("arg ")]
        self.assertEqual(lines[:4], ["arg 0: " + windows_path(self.standin), "arg 1: -nb", "arg 2: -quit",
                                     "arg 3: -f"])
        self.assertTrue(lines[4].endswith("\\run.sce"), lines)
        self.assertEqual(len(lines), 5)

    def test_command_lines_read_back_whole(self):
        # Quotes, spaces, backslashes and shell characters, through the system's parser.
        said = os.path.join(self.dir, "check.out")
        with open(said, "wb") as out:
            code = subprocess.run([WINE, COMMAND_LINE_CHECK], stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.STDOUT, timeout=PROCESS_BOUND).returncode
        with open(said) as f:
            self.assertEqual(code, 0, f.read())

    def test_test_face_runs_cases_side_by_side(self):
        # Two cases from one run's saved results; both pass, or both fail when Scilab fails.
        cases = os.path.join(self.dir, "cases")
        os.mkdir(cases)
        shutil.copy(UNIT, os.path.join(cases, "unit.json"))
        for name in "ab":
            shutil.copy(self.script, os.path.join(cases, name + ".sce"))
        saved = self.start("complete", "--save-expected", windows_path(os.path.join(cases, "a.expected.json")))
        self.assertEqual(self.finish(saved)[0], 0)
        shutil.copy(os.path.join(cases, "a.expected.json"), os.path.join(cases, "b.expected.json"))
        for mode, code, said in [("complete", 0, "2 cases: 2 passed, 0 failed"),
                                 ("exit 3", 3, "2 cases: 0 passed, 2 failed")]:
            with self.subTest(mode=mode):
                got, out, err = self.finish(self.start(mode, "--jobs", "2", face=["test", windows_path(cases)]))
                self.assertEqual(got, code, out + err)
                self.assertIn(said, out)
                self.assert_no_standin()

    def test_sweep_runs_in_fresh_scilabs(self):
        csv = windows_path(os.path.join(self.dir, "sweep.csv"))
        sweep = ["sweep", windows_path(UNIT), windows_path(self.script), "--vary", "feeds[0].temperature=360:370:3"]
        cases = [
            ("complete", ["--csv", csv, "--jobs", "2"], 0, "3 runs, every one ran to its end"),
            ("exit 3", ["--csv", csv, "--jobs", "2"], 1, "3 runs, 3 failed"),
            ("complete", ["--csv", csv, "--plot", csv + ".svg"], 2, "--plot draws with gnuplot"),
            ("complete", ["--emit-jobs", csv + ".jobs"], 2, "--emit-jobs writes POSIX shell lines"),
        ]
        for mode, options, code, said in cases:
            with self.subTest(mode=mode, options=options[2:]):
                got, out, err = self.finish(self.start(mode, *options, face=sweep))
                self.assertEqual(got, code, out + err)
                self.assertIn(said, out + err)
                self.assert_no_standin()
        with open(os.path.join(self.dir, "sweep.csv")) as f:
            self.assertEqual([line.split(",")[0] for line in f.read().splitlines()[1:]], ["360", "365", "370"])

    def test_interruptions(self):
        # Ctrl-C: Scilab stopped, the run's (or the sweep's) summary, 130. A
        # killed host: its job's last handle closes, and the stand-in goes with it.
        sweep = ["sweep", windows_path(UNIT), windows_path(self.script), "--vary", "feeds[0].temperature=360:370:3",
                 "--csv", windows_path(os.path.join(self.dir, "sweep.csv"))]
        for face, sent, code in [(None, signal.SIGINT, 130), (None, signal.SIGKILL, -signal.SIGKILL),
                                 (sweep, signal.SIGINT, 130)]:
            with self.subTest(face=(face or ["run"])[0], signal=sent.name):
                process = self.start("spin", face=face)
                # A host killed before its child is in the job would leave the
                # child as it was created (suspended): the kill waits for the
                # child's first words, which it says once it runs.
                self.await_standin(process, "spinning" if sent == signal.SIGKILL else None)
                process.send_signal(sent)
                got, out, err = self.finish(process)
                self.assertEqual(got, code, out + err)
                if sent == signal.SIGINT:
                    self.assertIn("interrupted by Ctrl-C" + (": Scilab was stopped" if face is None else " after 0 of 3"),
                                  out)
                self.assert_no_standin()

    def test_finding_scilab(self):
        installed = os.path.join(self.dir, "Scilab 6.1.1")
        os.makedirs(os.path.join(installed, "bin"))
        shutil.copy(STANDIN, os.path.join(installed, "bin", SCILAB))
        on_path = os.path.join(self.dir, "on path")
        os.mkdir(on_path)
        shutil.copy(STANDIN, os.path.join(on_path, SCILAB))
        key = f"HKCU\\Software\\Scilab\\test-{uuid.uuid4().hex[:8]}"

        def register():
            quiet_run([WINE, "reg", "add", key, "/v", "folder", "/d", windows_path(installed), "/f"], PROCESS_BOUND)

        cases = [
            ("nowhere", [], None, 2, "WScilex-cli.exe is neither on PATH nor in an install the registry records"),
            ("not there", ["--scilab", windows_path(os.path.join(self.dir, "none.exe"))], None, 2,
             "Scilab was not found at "),
            ("on PATH", [], {"WINEPATH": windows_path(on_path)}, 0, "arg 0: " + windows_path(on_path)),
            ("registered", [], register, 0, "arg 0: " + windows_path(installed)),
        ]
        try:
            for name, options, setting, code, said in cases:
                with self.subTest(name):
                    if callable(setting):
                        setting()
                    process = self.start("complete", *options, scilab=False,
                                         env=setting if isinstance(setting, dict) else None)
                    got, out, err = self.finish(process)
                    self.assertEqual(got, code, out + err)
                    self.assertIn(said, out + err)
        finally:
            quiet_run([WINE, "reg", "delete", key, "/f"], PROCESS_BOUND, check=False)


if __name__ == "__main__":
    unittest.main()
