"""The host program around a run, with real processes: interruptions and
time-outs of run and sweep (what is left in /dev/shm, in the temporary
directory and in the process table before and after), the sweep's rows
as runs end, its grids and mole fraction sweeps, output paths refused
before Scilab starts, run --record, a script's helper files beside it,
and two hosts given one directory."""
import csv
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

import proc_stat
from scilab_harness import HOST, Host, HostDirectoryTest
from suite_support import read_fields

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_emulator import BOUND, example  # noqa: E402

SPIN = 'vantorelInit(2, ["Vapor" "Liquid"]);\nwhile %t, end\n'


def wait_until(condition, what, bound=120):
    deadline = time.monotonic() + bound
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.1)
    raise AssertionError(f"never came: {what}")


def descendants(pid):
    """Every process below pid, from /proc."""
    parents = {p: int(fields[proc_stat.PARENT]) for p, (_, fields) in proc_stat.all_stats().items()}
    found, frontier = set(), {pid}
    while frontier:
        frontier = {p for p, parent in parents.items() if parent in frontier} - found
        found |= frontier
    return found


def alive(pid):
    """Running, not a zombie waiting to be reaped."""
    pid_stat = proc_stat.stat(pid)
    return pid_stat is not None and pid_stat[1][proc_stat.STATE] != "Z"


def command_name(pid):
    pid_stat = proc_stat.stat(pid)
    return pid_stat[0] if pid_stat else ""


def shm_objects(name):
    """The block and the two semaphores of a host name that still exist."""
    return [p for p in (f"/dev/shm/{name}", f"/dev/shm/sem.{name}_in", f"/dev/shm/sem.{name}_out")
            if os.path.exists(p)]


class RunningHost:
    """vantorel-host run or sweep in a session of its own (as from a terminal),
    with its working directories in a temporary directory of the test's."""

    def __init__(self, test, *args):
        self.test = test
        self.tmp = os.path.join(test.dir, "tmp")
        os.makedirs(self.tmp, exist_ok=True)
        self.out = open(os.path.join(test.dir, "host.out"), "w+")
        self.err = open(os.path.join(test.dir, "host.err"), "w+")
        self.process = subprocess.Popen([HOST, *args], cwd=test.dir, stdin=subprocess.DEVNULL, stdout=self.out,
                                        stderr=self.err, start_new_session=True,
                                        env=dict(os.environ, TMPDIR=self.tmp))

    def working_dirs(self):
        return [os.path.join(self.tmp, d) for d in os.listdir(self.tmp)]

    def scilab_running(self, count):
        """Waits until count runs have Scilab up (its own temporary directory
        inside the run's); then their host names and every process below the host."""
        def ready():
            names = []
            for d in self.working_dirs():
                try:
                    started = any(e.startswith("SCI_TMP_") for e in os.listdir(os.path.join(d, "tmp")))
                    with open(os.path.join(d, "ID")) as f:
                        name = f.readline().strip()
                except OSError:
                    continue
                if started and name:
                    names.append(name)
            return names if len(names) >= count else None
        names = wait_until(ready, f"{count} runs with Scilab started")
        return names, descendants(self.process.pid)

    def output(self):
        with open(self.out.name) as f:
            return f.read()

    def wait(self):
        code = self.process.wait(timeout=BOUND)
        self.out.seek(0)
        self.err.seek(0)
        return code, self.out.read(), self.err.read()

    def close(self):
        """After a failed test: the host and every Scilab below it, each in a group of its own."""
        if self.process.poll() is None:
            for pid in descendants(self.process.pid) | {self.process.pid}:
                try:
                    os.killpg(os.getpgid(pid), signal.SIGKILL)
                except OSError:
                    pass
            self.process.wait()
        self.out.close()
        self.err.close()

    def assert_nothing_left(self, names, processes):
        for name in names:
            self.test.assertEqual(shm_objects(name), [], "the block and both semaphores are removed")
        self.test.assertEqual(self.working_dirs(), [], "every working directory, Scilab's temporary one inside")
        wait_until(lambda: not any(alive(p) for p in processes), "every process of the run ended", bound=10)


class HostRunTest(HostDirectoryTest):
    def write(self, name, text):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        return path

    def start(self, *args):
        host = RunningHost(self, *args)
        self.addCleanup(host.close)
        return host

    def run_host(self, *args, **kw):
        return subprocess.run([HOST, *args], cwd=self.dir, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=BOUND, **kw)


class Interruptions(HostRunTest):
    def test_a_signal_ends_scilab_and_removes_everything_with_its_exit_code(self):
        unit, _ = example("flash_drum")
        script = self.write("spin.sce", SPIN)
        cases = self.spinning_cases()
        out_file = os.path.join(self.dir, "out")
        # Each face, what it is given, how many Scilabs it has up when the
        # signal comes, and what it leaves in out_file: run its results, a
        # sweep the rows it finished (none), test the cases it finished.
        faces = [
            ("run", ["run", unit, script, "--results", out_file], 1,
             lambda sig, text: self.assertIn(f"interrupted by {sig}", text)),
            ("sweep", ["sweep", unit, script, "--vary", "feeds[0].temperature=360:370:2", "--jobs", "2",
                       "--csv", out_file], 2,
             lambda sig, text: self.assertEqual(text.count("\n"), 1, "the header alone: " + text)),
            ("test", ["test", cases, "--jobs", "3", "--junit", out_file], 2,
             lambda sig, text: self.assertEqual(
                 [(t.get("classname"), t.get("name")) for t in ET.fromstring(text).iter("testcase")],
                 [("cases", "quick")])),
        ]
        # Ctrl-C reaches the whole process group; kill reaches the host alone.
        for sig, to_group, code in [(signal.SIGINT, True, 130), (signal.SIGTERM, False, 143),
                                    (signal.SIGHUP, False, 129)]:
            for face, args, scilabs, left in faces:
                with self.subTest(face=face, signal=sig.name):
                    if os.path.exists(out_file):
                        os.unlink(out_file)
                    host = self.start(*args)
                    if face == "test":  # and its Scilab gone, so that the Scilabs waited for are the others'
                        wait_until(lambda: "ok     cases/quick" in host.output(), "the quick case passed")
                    names, processes = host.scilab_running(scilabs)
                    self.assertEqual(len(shm_objects(names[0])), 3)
                    self.assertIn("scilab-cli-bin", {command_name(p) for p in processes})
                    (os.killpg if to_group else os.kill)(host.process.pid, sig)
                    exit_code, out, err = host.wait()
                    self.assertEqual(exit_code, code, out + err)
                    self.assertIn(f"interrupted by {sig.name}; Scilab was stopped", err)
                    host.assert_nothing_left(names, processes)
                    with open(out_file) as f:
                        left(sig.name, f.read())
                    if face == "test":
                        self.assertIn(f"interrupted by {sig.name} after 1 of 3 cases: 1 cases: 1 passed", out)

    def spinning_cases(self):
        """Regression cases: one that passes at once, two whose scripts spin."""
        unit, script = example("flash_drum")
        cases = os.path.join(self.dir, "cases")
        os.makedirs(cases)
        shutil.copy(unit, os.path.join(cases, "unit.json"))
        shutil.copy(script, os.path.join(cases, "quick.sce"))
        with open(os.path.join(cases, "spin.sce"), "w") as f:
            f.write(SPIN)
        done = self.run_host("run", unit, script, "--save-expected", os.path.join(cases, "quick.expected.json"))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        for name in ("spin", "spin_too"):
            with open(os.path.join(cases, "quick.expected.json")) as f:
                case = json.load(f)
            case.update(unit="unit.json", script="spin.sce")
            with open(os.path.join(cases, f"{name}.expected.json"), "w") as f:
                json.dump(case, f)
        with open(os.path.join(cases, "quick.expected.json")) as f:
            case = json.load(f)
        case.update(unit="unit.json", script="quick.sce")
        with open(os.path.join(cases, "quick.expected.json"), "w") as f:
            json.dump(case, f)
        return cases

    def test_a_case_that_runs_out_of_time_could_not_run_and_the_others_go_on(self):
        cases = self.spinning_cases()
        with open(os.path.join(cases, "spin_too.expected.json")) as f:
            case = json.load(f)
        case["timeout"] = 2
        with open(os.path.join(cases, "spin_too.expected.json"), "w") as f:
            json.dump(case, f)
        host = self.start("test", cases, "--timeout", "4", "--jobs", "2")
        names, processes = host.scilab_running(2)
        exit_code, out, err = host.wait()
        self.assertEqual(exit_code, 2, out + err)
        self.assertRegex(out, r"ok +cases/quick")
        self.assertIn("ERROR  cases/spin: timed out: the script ran longer than 4 s (--timeout) and was stopped", out)
        self.assertIn("ERROR  cases/spin_too: timed out: the script ran longer than 2 s (the case's \"timeout\")", out)
        self.assertIn("3 cases: 1 passed, 0 failed, 2 could not run", out)
        host.assert_nothing_left(names, processes)
        for bad, text in [("0", "timeout: expected a number of seconds above 0"),
                          ('"long"', "timeout: expected a number of seconds above 0")]:
            case["timeout"] = json.loads(bad)
            with open(os.path.join(cases, "spin_too.expected.json"), "w") as f:
                json.dump(case, f)
            done = self.run_host("test", os.path.join(cases, "spin_too.expected.json"))
            self.assertEqual(done.returncode, 2)
            self.assertIn(text, done.stdout)

    def test_a_host_killed_takes_its_scilab_and_the_next_host_removes_its_objects(self):
        unit, flash = example("flash_drum")
        spin = self.write("spin.sce", SPIN)
        cases = self.spinning_cases()
        for face in (["run", unit, spin], ["sweep", unit, spin, "--vary", "feeds[0].temperature=360:370:2",
                                           "--jobs", "2", "--csv", os.path.join(self.dir, "spin.csv")],
                     ["test", cases, "--jobs", "3"]):
            with self.subTest(face[0]):
                host = self.start(*face)
                names, processes = host.scilab_running(1)
                os.kill(host.process.pid, signal.SIGKILL)
                self.assertEqual(host.wait()[0], -signal.SIGKILL)
                wait_until(lambda: not any(alive(p) for p in processes), "every Scilab of the killed host ended",
                           bound=30)
                # Left, as the host had no clean-up (unless a host that other tests started took them already).
                self.assertNotEqual(host.working_dirs(), [])
                done = self.run_host("run", unit, flash, env=dict(os.environ, TMPDIR=host.tmp))
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                for name in names:
                    self.assertEqual(shm_objects(name), [], "the next host removed what the dead one left")
                self.assertEqual(host.working_dirs(), [], "and its working directories")

    def test_the_death_of_scilab_removes_everything_and_fails_the_run(self):
        unit, _ = example("flash_drum")
        host = self.start("run", unit, self.write("spin.sce", SPIN))
        names, processes = host.scilab_running(1)
        scilab = [p for p in processes if command_name(p) == "scilab-cli-bin"]
        self.assertEqual(len(scilab), 1)
        os.kill(scilab[0], signal.SIGKILL)
        exit_code, out, err = host.wait()
        self.assertEqual(exit_code, 1, out + err)
        self.assertIn("Scilab ended with exit code 137: Killed", out)
        # Killed, Scilab leaves its SCI_TMP_* directory: it went with the working directory.
        host.assert_nothing_left(names, processes)

    def test_a_timeout_stops_a_runaway_script_and_says_so(self):
        unit, _ = example("flash_drum")
        host = self.start("run", unit, self.write("spin.sce", SPIN), "--timeout", "2")
        names, processes = host.scilab_running(1)
        exit_code, out, err = host.wait()
        self.assertEqual(exit_code, 1, out + err)
        self.assertIn("the script ran longer than the time-out of 2 s (--timeout) and was stopped", out)
        host.assert_nothing_left(names, processes)

    def test_an_interrupted_sweep_keeps_the_rows_it_finished(self):
        unit, script = self.two_fast_two_spinning()
        table = os.path.join(self.dir, "sweep.csv")
        host = self.start("sweep", unit, script, "--vary", "feeds[0].temperature=360:390:4", "--jobs", "4",
                          "--csv", table)
        wait_until(lambda: len(self.rows(table)) == 2, "the two quick rows")
        names, processes = host.scilab_running(2)
        os.killpg(host.process.pid, signal.SIGTERM)
        exit_code, out, err = host.wait()
        self.assertEqual(exit_code, 143, out + err)
        self.assertIn("interrupted by SIGTERM after 2 of 4 runs", out)
        rows = self.rows(table)
        self.assertEqual(sorted(float(r["feeds[0].temperature [K]"]) for r in rows), [360.0, 370.0])
        self.assertTrue(all(r["completed"] == "1" for r in rows))
        host.assert_nothing_left(names, processes)

    def test_a_sweep_with_a_timeout_blanks_the_rows_that_failed_and_counts_them(self):
        unit, script = self.two_fast_two_spinning()
        table = os.path.join(self.dir, "sweep.csv")
        host = self.start("sweep", unit, script, "--vary", "feeds[0].temperature=360:390:4", "--jobs", "4",
                          "--csv", table, "--timeout", "4")
        names, processes = host.scilab_running(2)
        exit_code, out, err = host.wait()
        self.assertEqual(exit_code, 1, out + err)
        self.assertIn("4 runs, 2 failed", out)
        rows = self.rows(table)
        self.assertEqual([float(r["feeds[0].temperature [K]"]) for r in rows], [360.0, 370.0, 380.0, 390.0],
                         "in value order once the sweep has ended")
        for row in rows[:2]:
            self.assertEqual(row["completed"], "1")
            self.assertNotEqual(row["VaporFraction"], "")
        for row in rows[2:]:
            self.assertEqual(row["completed"], "0")
            self.assertIn("time-out of 4 s", row["error"])
            figures = {k: v for k, v in row.items() if k not in ("feeds[0].temperature [K]", "completed", "error")}
            self.assertEqual(set(figures.values()), {""}, "a failed run's figures are blank, not 0")
        host.assert_nothing_left(names, processes)

    def two_fast_two_spinning(self):
        unit, flash = example("flash_drum")
        with open(flash) as f:
            body = f.read()
        spin_when_hot = 'if getFeedProp(1, "temperature") > 375 then\n  while %t, end\nend\n'
        return unit, self.write("sweep.sce", body.replace("T = getFeedProp", spin_when_hot + "T = getFeedProp", 1))

    @staticmethod
    def rows(table):
        if not os.path.exists(table):
            return []
        with open(table, newline="") as f:
            return list(csv.DictReader(f))


class SweepGrids(HostRunTest):
    def test_a_grid_of_a_mole_fraction_and_a_temperature(self):
        unit, script = example("flash_drum")
        table = os.path.join(self.dir, "grid.csv")
        done = self.run_host("sweep", unit, script, "--vary", "feeds[0].composition[0]=0.2:0.8:3",
                             "--vary", "feeds[0].temperature=365:370:2", "--jobs", "6", "--csv", table)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("6 runs, every one ran to its end", done.stdout)
        with open(table, newline="") as f:
            rows = list(csv.DictReader(f))
        keys = [(float(r["feeds[0].composition[0] [-]"]), float(r["feeds[0].temperature [K]"])) for r in rows]
        self.assertEqual(keys, [(x, t) for x in (0.2, 0.5, 0.8) for t in (365.0, 370.0)])
        for row, (x, _) in zip(rows, keys):
            # What leaves is what came in: benzene x, toluene the rest.
            vapour, liquid = float(row["Vapour.flow [mol/s]"]), float(row["Liquid.flow [mol/s]"])
            for compound, fraction in (("benzene", x), ("toluene", 1 - x)):
                out = vapour * float(row[f"Vapour.x.{compound} [-]"]) + liquid * float(row[f"Liquid.x.{compound} [-]"])
                self.assertAlmostEqual(out, fraction, places=6)

    def test_the_others_are_scaled_and_bad_varies_name_vary(self):
        unit = self.write("three.json", """{"name": "Three", "compounds": ["benzene", "toluene", "n-hexane"],
            "phases": ["Vapor", "Liquid"],
            "feeds": [{"name": "Feed", "temperature": 300, "pressure": 101325, "flow": 1,
                       "composition": [0.2, 0.6, 0.2]}],
            "products": ["Out"], "parameters": []}""")
        script = self.write("feed.sce", 'vantorelInit(3, ["Vapor" "Liquid"]);\n'
                            'z = getFeedProp(1, "fraction");\n'
                            'setProduct(1, 1, z, "temperature", 300, "pressure", 101325);\n')
        table = os.path.join(self.dir, "three.csv")
        done = self.run_host("sweep", unit, script, "--vary", "feeds[0].composition[0]=0.6:0.6:1", "--csv", table)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(table, newline="") as f:
            row = next(csv.DictReader(f))
        self.assertEqual([round(float(row[f"Out.x.{c} [-]"]), 12) for c in ("benzene", "toluene", "n-hexane")],
                         [0.6, 0.3, 0.1], "the other two keep their ratio 3:1")

        for vary, message in [
                ("feeds[0].temperature=300", '--vary needs KEY=FROM:TO:N with N at least 1, not "feeds[0].temperature=300"'),
                ("feeds[4].temperature=300:310:2", "--vary feeds[4].temperature: has no element 4"),
                ("feeds[0].composition[0]=0.5:1.5:3", "--vary feeds[0].composition[0]: a mole fraction lies in 0..1"),
                ("feeds[0].composition[5]=0.1:0.2:2", "--vary feeds[0].composition[5]: the unit has no compound 5"),
        ]:
            with self.subTest(vary=vary):
                done = self.run_host("sweep", unit, script, "--vary", vary, "--csv", table)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn(message, done.stderr)
                self.assertNotIn("--set", done.stderr)
        done = self.run_host("sweep", unit, script, "--vary", "feeds[0].composition[0]=0.1:0.2:2",
                             "--vary", "feeds[0].composition[1]=0.1:0.2:2", "--csv", table)
        self.assertEqual(done.returncode, 2)
        self.assertIn("one mole fraction of a feed at a time", done.stderr)


    def test_a_parameter_by_name_carries_its_unit_and_an_output_cannot_be_varied(self):
        unit, script = example("heater")
        table, image = os.path.join(self.dir, "heater.csv"), os.path.join(self.dir, "heater.svg")
        key = "parameters[OutletTemperature].value"
        done = self.run_host("sweep", unit, script, "--vary", f"{key}=330:350:3", "--csv", table, "--plot", image,
                             "--plot-column", "Duty")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(table, newline="") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual([r[f"{key} [K]"] for r in rows], ["330", "340", "350"])
        self.assertEqual([r["Hot product.temperature [K]"] for r in rows], ["330", "340", "350"])
        with open(image) as f:
            self.assertIn(f"{key} [K]", f.read(), "the plot's x axis")

        for vary, message in [
                ("parameters[Duty].value=1:2:2",
                 "--vary parameters[Duty].value: Duty is an output parameter, which the script sets"),
                ("parameters[Heat].value=1:2:2",
                 '--vary parameters[Heat].value: has no element named "Heat"; the names are OutletTemperature, Duty'),
        ]:
            with self.subTest(vary=vary):
                done = self.run_host("sweep", unit, script, "--vary", vary, "--csv", table)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn(message, done.stderr)
        done = self.run_host("run", unit, script, "--set", f"{key}=345")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("to 345.00 K", done.stdout)


class OutputPaths(HostRunTest):
    def test_an_unwritable_output_is_refused_before_scilab_starts(self):
        unit, script = example("flash_drum")
        started = os.path.join(self.dir, "scilab-started")
        fake = self.write("fake-scilab", f"#!/bin/sh\ntouch {started}\n")
        os.chmod(fake, 0o755)
        missing = os.path.join(self.dir, "no-such-dir", "out")
        absent = os.path.join(self.dir, "absent.expected.json")
        cases = self.write("cases/expected.json", "{}")  # never read: the report's folder is refused first
        no_gnuplot = self.write("bin/.keep", "")  # a PATH with no gnuplot on it
        vary = ["--vary", "feeds[0].temperature=360:370:2"]
        table = os.path.join(self.dir, "sweep.csv")
        for args, named, env in (
                (["run", unit, script, "--results", missing], missing, None),
                (["run", unit, script, "--record", missing], missing, None),
                (["run", unit, script, "--check", absent], absent, None),
                (["run", unit, script, "--save-expected", missing], missing, None),
                (["run", unit, script, "--results", self.dir], self.dir, None),
                (["sweep", unit, script, *vary, "--csv", missing], missing, None),
                (["sweep", unit, script, *vary, "--csv", table, "--plot", missing + ".svg"], missing, None),
                (["sweep", unit, script, *vary, "--csv", table, "--plot", table + ".svg"], "gnuplot",
                 dict(os.environ, PATH=os.path.dirname(no_gnuplot))),
                (["test", os.path.dirname(cases), "--junit", missing], missing, None)):
            with self.subTest(args=args[0] + " " + args[-2]):
                done = self.run_host(*args, "--scilab", fake, env=env)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn(named, done.stderr)
                self.assertFalse(os.path.exists(started), "Scilab was not started")

    def test_one_writer_per_output_file(self):
        unit, script = example("flash_drum")
        spin = self.write("spin.sce", SPIN)
        table = os.path.join(self.dir, "sweep.csv")
        vary = ["--vary", "feeds[0].temperature=360:370:2"]
        first = self.start("sweep", unit, spin, *vary, "--jobs", "1", "--csv", table)
        first.scilab_running(1)
        refusal = f"{table} is being written by another vantorel-host (process {first.process.pid})"
        for args in (["sweep", unit, script, *vary, "--csv", table],
                     ["collect", os.path.join(self.dir, "nothing.runs"), "--csv", table]):
            with self.subTest(args[0]):
                done = self.run_host(*args)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn(refusal, done.stderr)
        os.kill(first.process.pid, signal.SIGTERM)
        self.assertEqual(first.wait()[0], 143)
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(["host.err", "host.out", "spin.sce", "sweep.csv", "tmp"]),
                         "no claim and no temporary file left")

        # A claim whose owner has ended is taken over; the file is replaced whole.
        with open(os.path.join(self.dir, ".sweep.csv.claim"), "w") as f:
            f.write("999999999 1\n")
        os.chmod(table, 0o640)
        done = self.run_host("sweep", unit, script, *vary, "--csv", table)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(len(self.rows(table)), 2)
        self.assertEqual(os.stat(table).st_mode & 0o777, 0o640, "its mode kept")
        self.assertFalse(os.path.exists(os.path.join(self.dir, ".sweep.csv.claim")))
        # Not a file of its own: written as it is.
        done = self.run_host("sweep", unit, script, *vary, "--csv", "/dev/stdout")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("feeds[0].temperature [K],completed", done.stdout)

    @staticmethod
    def rows(table):
        with open(table, newline="") as f:
            return list(csv.DictReader(f))


class RunExtras(HostRunTest):
    def test_record_writes_every_request_as_serve_does(self):
        unit, _ = example("flash_drum")
        script = self.write("two.sce", 'vantorelInit(2, ["Vapor" "Liquid"]);\n'
                            'T = getFeedProp(1, "temperature");\nlogMessage("at " + string(T));\n')
        record = os.path.join(self.dir, "requests.hex")
        done = self.run_host("run", unit, script, "--record", record)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        fields = read_fields(record)
        self.assertEqual(len(fields), 2, fields)
        self.assertEqual({k: v for k, v in fields[0].items() if k != "request"},
                         {"feedIndex": 1, "propertyName": "temperature"})
        self.assertEqual(list(fields[1].values())[1:], ["at 368.15"])

    def test_a_script_execs_a_helper_beside_it_and_its_folder_stays_its_own(self):
        unit, _ = example("flash_drum")
        folder = os.path.join(self.dir, "my unit's folder")
        self.write(os.path.join(folder, "helper.sci"), "function y = twice(x), y = 2 * x; endfunction\n")
        main = self.write(os.path.join(folder, "main.sce"),
                          'exec(get_absolute_file_path("main.sce") + "helper.sci", -1);\n'
                          'vantorelInit(2, ["Vapor" "Liquid"]);\n'
                          'logMessage("twice 21 is " + string(twice(21)));\n'
                          'setReport("Notes", ["a report"]);\n')
        before = sorted(os.listdir(folder))
        # Given relative to where the host is started, from another folder.
        done = self.run_host("run", unit, os.path.relpath(main, self.dir))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("twice 21 is 42", done.stdout)
        self.assertIn("a report", done.stdout)
        self.assertEqual(sorted(os.listdir(folder)), before, "no ID file, report or status file of ours")


class TwoHostsOneDirectory(HostRunTest):
    def test_a_second_host_is_refused_and_the_first_leaves_an_id_file_not_its_own(self):
        first = Host(self.dir, [])
        self.addCleanup(first.stop)
        id_file = os.path.join(self.dir, "ID")
        with open(id_file) as f:
            written = f.read()
        replies = os.path.join(self.dir, "replies.txt")
        done = self.run_host("serve", "--dir", self.dir, "--replies", replies)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn(f"is served by another host (process {first.process.pid}", done.stderr)
        with open(id_file) as f:
            self.assertEqual(f.read(), written, "the first host's ID file stands")

        # Another host (this test, which lives) has taken the directory since: its ID file stays.
        start = proc_stat.stat("self")[1][proc_stat.START_TIME]
        other = f"another\n{os.getpid()} {start}\n"
        with open(id_file, "w") as f:
            f.write(other)
        self.assertEqual(first.stop(), 0)
        with open(id_file) as f:
            self.assertEqual(f.read(), other)
        # Its own it removes, and a directory whose host has ended is taken again.
        os.unlink(id_file)
        with open(id_file, "w") as f:
            f.write(written)  # names the first host, which has ended
        second = Host(self.dir, [])
        self.assertEqual(second.stop(), 0)
        self.assertFalse(os.path.exists(id_file))


if __name__ == "__main__":
    unittest.main()
