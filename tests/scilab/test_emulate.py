"""vantorel-host emulate with real processes: real scilab-cli sessions one
after another against one host (a fresh unit for each, a Scilab killed in
the middle of its calls followed by the next one), what it prints as it
serves, its end on each signal and what is left after it (the ID file,
/dev/shm), a directory another living host serves, the end of the
--stop-with process, and input refused before anything is made."""
import json
import os
import signal
import subprocess
import sys
import time
import unittest

from scilab_harness import HOST, HostDirectoryTest, RunningScilab, run_scilab
from suite_support import read_fields

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_emulator import BOUND, example  # noqa: E402
from test_host_run import shm_objects, wait_until  # noqa: E402

FLASH_UNIT, FLASH_SCRIPT = example("flash_drum")


class Emulating:
    """vantorel-host emulate serving a directory, in a session of its own
    (as from a terminal), its output in files."""

    def __init__(self, test, *args, directory=None):
        self.directory = directory or test.dir
        self.out = open(os.path.join(test.dir, "emulate.out"), "w+")
        self.err = open(os.path.join(test.dir, "emulate.err"), "w+")
        self.process = subprocess.Popen([HOST, "emulate", FLASH_UNIT, "--dir", self.directory, *args],
                                        cwd=test.dir, stdin=subprocess.DEVNULL, stdout=self.out, stderr=self.err,
                                        start_new_session=True)
        self.name = wait_until(self._serving, "the host's ID file")

    def _serving(self):
        """The ID file's name once it names this host."""
        try:
            with open(os.path.join(self.directory, "ID")) as f:
                name, process = f.read().splitlines()[:2]
        except (OSError, ValueError):
            return None
        return name if process.split()[0] == str(self.process.pid) else None

    def printed(self):
        self.out.seek(0)
        return self.out.read()

    def end(self, signal_number=signal.SIGINT):
        """Sends the signal to its group, as a terminal does; its exit code, stdout and stderr."""
        os.killpg(self.process.pid, signal_number)
        return self.wait()

    def wait(self):
        code = self.process.wait(timeout=BOUND)
        self.err.seek(0)
        return code, self.printed(), self.err.read()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.out.close()
        self.err.close()


class EmulateTest(HostDirectoryTest):
    def emulate(self, *args, **options):
        host = Emulating(self, *args, **options)
        self.addCleanup(host.close)
        return host

    def assert_gone(self, host):
        self.assertFalse(os.path.exists(os.path.join(host.directory, "ID")), "the ID file is removed")
        self.assertEqual(shm_objects(host.name), [], "the block and both semaphores are removed")

    def session(self, body):
        lines = run_scilab(self.dir, body)
        self.assertIn("END", lines, "\n".join(lines))
        return lines


class Sessions(EmulateTest):
    def test_sessions_one_after_another_each_meet_a_fresh_unit_and_the_last_is_summarised(self):
        results, record = os.path.join(self.dir, "results.json"), os.path.join(self.dir, "requests.rec")
        host = self.emulate("--verbose", "--results", results, "--record", record)
        first = self.session(f'exec("{FLASH_SCRIPT}", -1);\nlogMessage("first");\n'
                             'try\n  getFeedProp(1, "nonsense");\ncatch\n  mprintf("ERR %s\\n", lasterror());\nend\n')
        self.assertIn('ERR unknown property "nonsense" for getFeedProp; known: temperature, pressure, totalFlow, '
                      'flow, fraction, enthalpy, vaporFraction', first)
        second = self.session('vantorelInit(2, ["Vapor" "Liquid"]);\n'
                              'mprintf("NAME %s\\n", getUnitOperationName());\nlogMessage("second");\n')
        self.assertIn("NAME Flash drum", second)
        code, out, err = host.end(signal.SIGINT)
        self.assertEqual(code, 130, out + err)
        lines = out.splitlines()
        sessions = [line for line in lines if line.startswith("session ")]
        self.assertEqual(len(sessions), 2, out)
        self.assertRegex(sessions[0], r"^session 1: Scilab process \d+$")
        self.assertRegex(sessions[1], r"^session 2: Scilab process \d+$")
        self.assertNotEqual(sessions[0], sessions[1])
        served = lines[lines.index(sessions[0]):]
        for line in ['getFeedProp(1, "temperature")',
                     'getEquilibrium([0.5 0.5], 368.15, 101325, "temperature", "pressure")',
                     "log: Flash drum: 0.4238 of the feed leaves as vapour", "log: first",
                     'error: getFeedProp(1, "nonsense"): unknown property "nonsense" for getFeedProp; known: '
                     'temperature, pressure, totalFlow, flow, fraction, enthalpy, vaporFraction',
                     "getUnitOperationName()", "log: second"]:
            self.assertIn(line, served)
        self.assertLess(served.index("log: first"), served.index(sessions[1]))
        self.assertGreater(served.index("log: second"), served.index(sessions[1]))
        self.assertIn("Flash drum: interrupted by SIGINT; the last session (session 2, "
                      + sessions[1][len("session 2: "):] + "):", out)
        summary = out[out.index("interrupted by SIGINT;"):]
        self.assertIn("Streams", summary)
        self.assertIn("Log\n  second\n", summary, "the last session's log alone")
        self.assertNotIn("first", summary)
        with open(results) as f:
            document = json.load(f)
        self.assertEqual(document["log"], ["second"])
        self.assertEqual([p["set"] for p in document["products"]], [False, False], "the second session set none")
        self.assertFalse(document["completed"])
        self.assertIn("interrupted by SIGINT", document["error"])
        self.assertEqual([r["message"] for r in read_fields(record) if r["request"] == 18],
                         ["Flash drum: 0.4238 of the feed leaves as vapour", "first", "second"],
                         "the record holds every session's requests")
        self.assert_gone(host)

    def test_a_scilab_killed_in_the_middle_of_its_calls_leaves_the_host_serving_the_next(self):
        record = os.path.join(self.dir, "requests.rec")
        host = self.emulate("--record", record, "--set", "feeds[0].temperature=360")
        spinning = RunningScilab(self.dir, 'vantorelInit(2, ["Vapor" "Liquid"]);\n'
                                           'while %t\n  getFeedProp(1, "fraction");\nend\n')
        wait_until(lambda: len(read_fields(record)) > 1000, "a thousand calls of the first session")
        os.killpg(spinning.process.pid, signal.SIGKILL)
        spinning.finish()
        second = self.session('vantorelInit(2, ["Vapor" "Liquid"]);\n'
                              'mprintf("FEEDS %d\\n", getNumberOfFeeds());\n'
                              'mprintf("T %g\\n", getFeedProp(1, "temperature"));\nlogMessage("after");\n')
        self.assertIn("FEEDS 1", second)
        self.assertIn("T 360", second, "--set changed the unit")
        code, out, err = host.end(signal.SIGTERM)
        self.assertEqual(code, 143, out + err)
        self.assertRegex(out, r"session 2: Scilab process \d+\nlog: after\n")
        self.assertIn("Log\n  after\n", out)
        self.assert_gone(host)


class Ending(EmulateTest):
    def test_each_signal_ends_it_with_its_code_the_summary_and_nothing_left(self):
        for number, code, name in [(signal.SIGINT, 130, "SIGINT"), (signal.SIGTERM, 143, "SIGTERM"),
                                   (signal.SIGHUP, 129, "SIGHUP")]:
            with self.subTest(name):
                results = os.path.join(self.dir, f"{name}.json")
                host = self.emulate("--results", results)
                self.session(f'vantorelInit(2, ["Vapor" "Liquid"]);\nlogMessage("{name}");\n')
                exit_code, out, err = host.end(number)
                host.close()
                self.assertEqual(exit_code, code, out + err)
                self.assertIn(f"Flash drum: interrupted by {name}; the last session (session 1, Scilab process ", out)
                self.assertIn(f"Log\n  {name}\n", out)
                with open(results) as f:
                    self.assertEqual(json.load(f)["log"], [name])
                self.assert_gone(host)

    def test_the_end_of_the_stop_with_process_ends_it_cleanly(self):
        waiter = subprocess.Popen(["sleep", "300"])
        self.addCleanup(waiter.kill)
        host = self.emulate("--stop-with", str(waiter.pid))
        waiter.kill()
        waiter.wait()
        code, out, err = host.wait()
        self.assertEqual(code, 0, out + err)
        self.assertIn(f"Flash drum: process {waiter.pid} ended (--stop-with); no Scilab session made a request:", out)
        self.assertIn("Streams", out)
        self.assert_gone(host)

    def test_a_directory_a_living_host_serves_is_refused_with_its_process(self):
        first = self.emulate()
        second = subprocess.run([HOST, "emulate", FLASH_UNIT, "--dir", self.dir], stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=BOUND)
        self.assertEqual(second.returncode, 1, second.stdout + second.stderr)
        self.assertIn(f"is served by another host (process {first.process.pid}, named in {self.dir}/ID)",
                      second.stderr)
        self.assertEqual(first._serving(), first.name, "the first host's ID file stands")
        self.assertEqual(first.end()[0], 130)
        self.assert_gone(first)

    def test_an_id_file_of_a_host_that_has_ended_is_taken_over(self):
        with open(os.path.join(self.dir, "ID"), "w") as f:
            f.write("vantorel-gone-0\n999999999 1\n")
        host = self.emulate()
        self.assertNotEqual(host.name, "vantorel-gone-0")
        self.assertEqual(host.end()[0], 130)
        self.assert_gone(host)


class Refusals(EmulateTest):
    def test_bad_input_is_refused_before_anything_is_made(self):
        not_a_dir = os.path.join(self.dir, "file")
        open(not_a_dir, "w").close()
        missing = os.path.join(self.dir, "missing.json")
        results = os.path.join(self.dir, "results.json")
        for args, message in [
            ([FLASH_UNIT, "--set", "feeds[0].flow=-1"], "unit.json: feeds[0].flow: must not be negative"),
            ([FLASH_UNIT, "--set", "feeds[0].composition=[1]"], "feeds[0].composition: expected 2 mole fractions"),
            ([missing], "missing.json"),
            ([FLASH_UNIT, "--set", "nokey"], '--set needs KEY=VALUE, not "nokey"'),
            ([FLASH_UNIT, "--dir", not_a_dir], f"{not_a_dir} is not a directory"),
            ([FLASH_UNIT, "--results", os.path.join(self.dir, "no", "r.json")], "cannot write"),
            ([FLASH_UNIT, "--stop-with", "999999999"], "--stop-with: there is no process 999999999"),
            ([FLASH_UNIT, "--bogus"], "unknown option --bogus"),
        ]:
            with self.subTest(message):
                done = subprocess.run([HOST, "emulate", *args, "--results", results] if "--results" not in args
                                      else [HOST, "emulate", *args], cwd=self.dir, stdin=subprocess.DEVNULL,
                                      capture_output=True, text=True, timeout=BOUND)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn(message, done.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.dir, "ID")))
                if "cannot write" not in message and "--results" not in " ".join(args):
                    self.assertFalse(os.path.exists(results), "no output file is made for bad input")


if __name__ == "__main__":
    unittest.main()
