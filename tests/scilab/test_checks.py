"""Regression checks and sweeps beyond one machine, through real Scilab:
run --check and --save-expected, the test command and its JUnit report,
sweep --emit-jobs run by GNU parallel and merged by collect, and sweep
--plot drawn by gnuplot."""
import csv
import json
import os
import shutil
import subprocess
import unittest
import xml.etree.ElementTree as ET

from scilab_harness import HOST, HostDirectoryTest

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
# Bounds against a hang only; nothing is timed.
BOUND = 300


def example(name):
    folder = os.path.join(EXAMPLES, name)
    return os.path.join(folder, "unit.json"), os.path.join(folder, name + ".sce")


class ChecksTest(HostDirectoryTest):
    def program(self, *args, **options):
        return subprocess.run([HOST, *args], cwd=options.get("cwd", self.dir), stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=BOUND, env=options.get("env"))

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def save_heater(self, target, *sets):
        unit, script = example("heater")
        args = [a for s in sets for a in ("--set", s)]
        done = self.program("run", unit, script, *args, "--save-expected", target)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(target) as f:
            return json.load(f)

    def edit(self, target, change):
        with open(target) as f:
            document = json.load(f)
        change(document)
        with open(target, "w") as f:
            json.dump(document, f)


class RunCheck(ChecksTest):
    def test_a_saved_run_checks_and_a_moved_one_shows_its_differences(self):
        unit, script = example("heater")
        expected = self.path("heater.expected.json")
        saved = self.save_heater(expected)
        self.assertEqual(saved["results"]["parameters"].keys(), {"Duty"})  # output parameters only
        self.assertIn("Hot product", saved["results"]["products"])
        self.assertEqual(saved["tolerance"], {"relative": 1e-06, "absolute": 1e-09})

        same = self.program("run", unit, script, "--check", expected)
        self.assertEqual(same.returncode, 0, same.stdout + same.stderr)
        self.assertIn("check: the results are as expected", same.stdout)

        # 0.1 K warmer feed: the duty and the product's enthalpy move, the
        # product's temperature (the condition it was set at) does not.
        moved = self.program("run", unit, script, "--set", "feeds[0].temperature=298.25", "--check", expected)
        self.assertEqual(moved.returncode, 3, moved.stdout + moved.stderr)
        table = moved.stdout[moved.stdout.index("check: "):]
        self.assertRegex(table, r"key\s+expected\s+got\s+difference")
        self.assertRegex(table, r"parameters\.Duty\s+\S+\s+\S+\s+-\S+ \(\S+ relative\)")
        self.assertNotIn("products.Hot product.temperature", table)

        # A tolerance for the duty's key alone still leaves its log line
        # differing; ignoring everything under log passes.
        duty = saved["results"]["parameters"]["Duty"]
        self.edit(expected, lambda d: d["tolerances"].update({"parameters.Duty": {"absolute": abs(duty)}}))
        moved = self.program("run", unit, script, "--set", "feeds[0].temperature=298.25", "--check", expected)
        self.assertEqual(moved.returncode, 3, moved.stdout)
        self.assertNotIn("parameters.Duty", moved.stdout)
        self.assertRegex(moved.stdout, r"log\[0\] +\"duty \S+ W .*another text")
        self.edit(expected, lambda d: d["tolerances"].update({"log": {"ignore": True}}))
        moved = self.program("run", unit, script, "--set", "feeds[0].temperature=298.25", "--check", expected)
        self.assertEqual(moved.returncode, 0, moved.stdout)

    def test_a_script_that_now_stops_and_one_expected_to_stop(self):
        unit, _ = example("heater")
        expected = self.path("expected.json")
        self.save_heater(expected)
        failing = self.path("failing.sce")
        with open(failing, "w") as f:
            f.write('vantorelInit(2, ["Vapor" "Liquid"]);\nerror("no duty today");\n')
        done = self.program("run", unit, failing, "--check", expected)
        self.assertEqual(done.returncode, 3)
        self.assertRegex(done.stdout, r"completed\s+true\s+false")
        self.assertIn("no duty today", done.stdout)
        # Saved from the failing run, the same failure is as expected.
        self.assertEqual(self.program("run", unit, failing, "--save-expected", expected).returncode, 1)
        done = self.program("run", unit, failing, "--check", expected)
        self.assertEqual(done.returncode, 0, done.stdout)

    def test_bad_expected_files_are_refused(self):
        unit, script = example("heater")
        expected = self.path("expected.json")
        self.save_heater(expected)
        for change, text in [
            (lambda d: d.pop("results"), "expected an object with results"),
            (lambda d: d.update({"tolerances": {"parameters.Dutty": {"absolute": 1}}}), "parameters.Dutty is no key"),
            (lambda d: d.update({"tolerance": {"relative": -1}}), "tolerance.relative: expected a number of at least 0"),
            (lambda d: d.update({"tolerances": {"log": {"ignored": True}}}), "unknown key ignored"),
            (lambda d: d.update({"extra": 1}), "unknown key extra"),
        ]:
            with self.subTest(text=text):
                self.save_heater(expected)
                self.edit(expected, change)
                done = self.program("run", unit, script, "--check", expected)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn(text, done.stderr)

    def test_help_gives_the_default_tolerances_and_the_exit_code(self):
        done = self.program("run", "--help")
        self.assertEqual(done.returncode, 0)
        self.assertIn("relative tolerance of 1e-06", done.stdout)
        self.assertIn("absolute one of 1e-09", done.stdout)
        self.assertIn("exit 3", done.stdout)


class TestCommand(ChecksTest):
    def make_cases(self):
        """A folder of cases: one that passes, one whose results moved, one that cannot run, one hidden."""
        cases = self.path("cases")
        for folder in ("heater", "moved", ".hidden"):
            os.makedirs(os.path.join(cases, folder))
        unit, script = example("heater")
        shutil.copy(unit, os.path.join(cases, "heater", "unit.json"))
        shutil.copy(script, os.path.join(cases, "heater", "heater.sce"))
        self.save_heater(os.path.join(cases, "heater", "expected.json"))
        self.save_heater(os.path.join(cases, "moved", "warmer.expected.json"), "feeds[0].temperature=299")
        self.edit(os.path.join(cases, "moved", "warmer.expected.json"), lambda d: d.update({"set": []}))
        with open(os.path.join(cases, "broken.expected.json"), "w") as f:
            f.write('{"results": {}, "unit": "nowhere.json", "script": "none.sce"}')
        shutil.copy(os.path.join(cases, "broken.expected.json"), os.path.join(cases, ".hidden", "expected.json"))
        return cases

    def test_every_case_runs_and_the_junit_report_says_how_each_went(self):
        cases = self.make_cases()
        report = self.path("report.xml")
        done = self.program("test", cases, "--junit", report, "--jobs", "3")
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)  # a case could not run
        self.assertRegex(done.stdout, r"ok +cases/heater \(")
        self.assertRegex(done.stdout, r"FAIL +cases/moved/warmer: \d+ differences")
        self.assertIn("parameters.Duty", done.stdout)
        self.assertRegex(done.stdout, r"ERROR +cases/broken: .*nowhere\.json does not exist")
        self.assertIn("3 cases: 1 passed, 1 failed, 1 could not run", done.stdout)

        # The shape CI servers read: testsuites > testsuite > testcase, the
        # counts agreeing with the cases, a failure or an error element.
        root = ET.parse(report).getroot()
        self.assertEqual(root.tag, "testsuites")
        suites = list(root)
        self.assertEqual([s.tag for s in suites], ["testsuite"])
        suite = suites[0]
        for element in (root, suite):
            self.assertEqual((element.get("tests"), element.get("failures"), element.get("errors")), ("3", "1", "1"))
            float(element.get("time"))
        self.assertEqual(suite.get("skipped"), "0")
        self.assertRegex(suite.get("timestamp"), r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$")
        testcases = list(suite)
        self.assertTrue(all(t.tag == "testcase" for t in testcases))
        by_name = {(t.get("classname"), t.get("name")): t for t in testcases}
        self.assertEqual(set(by_name), {("cases", "heater"), ("cases/moved", "warmer"), ("cases", "broken")})
        for t in testcases:
            self.assertGreaterEqual(float(t.get("time")), 0)
        self.assertEqual(list(by_name[("cases", "heater")]), [])
        failure, = list(by_name[("cases/moved", "warmer")])
        self.assertEqual(failure.tag, "failure")
        self.assertRegex(failure.get("message"), r"^\d+ differences from ")
        self.assertIn("parameters.Duty", failure.text)
        error, = list(by_name[("cases", "broken")])
        self.assertEqual(error.tag, "error")
        self.assertIn("nowhere.json", error.get("message"))

    def test_only_differences_exit_3_and_a_case_file_runs_alone(self):
        cases = self.make_cases()
        self.assertEqual(self.program("test", os.path.join(cases, "moved")).returncode, 3)
        self.assertEqual(self.program("test", os.path.join(cases, "heater", "expected.json")).returncode, 0)
        done = self.program("test", self.path("nothing-here"))
        self.assertEqual(done.returncode, 2)
        self.assertIn("does not exist", done.stderr)
        # With no path, the current folder.
        done = self.program("test", cwd=os.path.join(cases, "heater"))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("1 cases: 1 passed", done.stdout)


class SweepElsewhere(ChecksTest):
    VARY = "feeds[0].temperature=360:379:6"

    def test_a_job_file_run_by_gnu_parallel_collects_into_the_local_sweeps_csv(self):
        unit, script = example("flash_drum")
        # Values of 17 significant digits (93333.33333333333 Pa) must travel
        # through the job file and the results unchanged.
        for name, vary, count in [("temperatures", self.VARY, 6),
                                  ("thirds of a pressure", "feeds[0].pressure=90000:100000:4", 4)]:
            with self.subTest(name):
                # Paths with a space and a quote, which each line must keep as one word.
                folder = self.path(f"it's a sweep of {name}")
                self.collect_as_locally(unit, script, vary, count, folder)

    def collect_as_locally(self, unit, script, vary, count, folder):
        os.makedirs(folder)
        local = os.path.join(folder, "local.csv")
        done = self.program("sweep", unit, script, "--vary", vary, "--csv", local, "--jobs", "3")
        self.assertEqual(done.returncode, 0, done.stderr)

        jobs = os.path.join(folder, "jobs.txt")
        done = self.program("sweep", unit, script, "--vary", vary, "--emit-jobs", jobs)
        self.assertEqual(done.returncode, 0, done.stderr)
        runs = os.path.join(folder, "jobs.runs")
        with open(jobs) as f:
            lines = f.read().splitlines()
        self.assertEqual(len(lines), count)
        self.assertFalse(os.path.exists(os.path.join(runs, "run-0001")))  # nothing ran yet
        # Run them from elsewhere: each line is self-contained.
        ran = subprocess.run(["parallel", "--jobs", "3", "--arg-file", jobs], cwd="/", capture_output=True, text=True,
                             timeout=BOUND, env={**os.environ, "PARALLEL_SHELL": "/bin/sh", "HOME": self.dir})
        self.assertEqual(ran.returncode, 0, ran.stdout + ran.stderr)
        self.assertTrue(os.path.exists(os.path.join(runs, f"run-{count:04}", "results.json")))

        merged = os.path.join(folder, "merged.csv")
        done = self.program("collect", runs, "--csv", merged)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(local) as a, open(merged) as b:
            self.assertEqual(b.read(), a.read(), "byte for byte")

    def test_a_run_lost_on_the_way_is_a_row_that_did_not_complete(self):
        unit, script = example("flash_drum")
        folder = self.path("sweep")
        self.collect_as_locally(unit, script, self.VARY, 6, folder)
        runs, merged = os.path.join(folder, "jobs.runs"), os.path.join(folder, "merged.csv")

        # A run lost on the way is a row that did not complete, in its place.
        os.unlink(os.path.join(runs, "run-0003", "results.json"))
        done = self.program("collect", runs, "--csv", merged)
        self.assertEqual(done.returncode, 1)
        self.assertIn("6 runs, 1 without results; rows in", done.stdout, "none stopped on an error")
        with open(merged, newline="") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual([r["completed"] for r in rows], ["1", "1", "0", "1", "1", "1"])
        self.assertEqual(rows[2]["feeds[0].temperature [K]"], "367.6")
        self.assertIn("no results in run-0003", rows[2]["error"])
        self.assertEqual(rows[2]["VaporFraction"], "")

        # One that stopped is told apart from one without results.
        self.edit(os.path.join(runs, "run-0005", "results.json"),
                  lambda results: results.update(completed=False, error="stopped here"))
        done = self.program("collect", runs, "--csv", merged)
        self.assertEqual(done.returncode, 1)
        self.assertIn("6 runs, 1 stopped on an error (see the error column), 1 without results", done.stdout)

    def test_a_runs_folder_in_use_and_a_line_break_are_refused(self):
        unit, script = example("flash_drum")
        jobs = self.path("jobs.txt")
        self.assertEqual(self.program("sweep", unit, script, "--vary", self.VARY, "--emit-jobs", jobs).returncode, 0)
        again = self.program("sweep", unit, script, "--vary", self.VARY, "--emit-jobs", jobs)
        self.assertEqual(again.returncode, 2)
        self.assertIn("already holds files", again.stderr)
        odd = self.path("two\nlines.sce")
        shutil.copy(script, odd)
        done = self.program("sweep", unit, odd, "--vary", self.VARY, "--emit-jobs", self.path("other.txt"))
        self.assertEqual(done.returncode, 2)
        self.assertIn("holds a line break", done.stderr)
        done = self.program("collect", self.dir, "--csv", self.path("x.csv"))
        self.assertEqual(done.returncode, 2)
        self.assertIn("the runs folder of sweep --emit-jobs", done.stderr)

    def test_a_grid_and_a_mole_fraction_sweep_are_refused(self):
        # A job line carries one --set of one key.
        unit, script = example("flash_drum")
        for varies, text in [
            (["--vary", self.VARY, "--vary", "feeds[0].pressure=1e5:2e5:2"], "take one --vary key, not 2"),
            (["--vary", "feeds[0].composition[0]=0.2:0.8:3"], "cannot carry a mole fraction sweep"),
        ]:
            with self.subTest(varies=varies):
                jobs = self.path("grid-jobs.txt")
                done = self.program("sweep", unit, script, *varies, "--emit-jobs", jobs)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(text, done.stderr)
                self.assertFalse(os.path.exists(jobs))


class Plot(ChecksTest):
    def test_the_svg_holds_each_columns_title_and_the_axes_units(self):
        unit, script = example("flash_drum")
        image = self.path("sweep.svg")
        done = self.program("sweep", unit, script, "--vary", "feeds[0].temperature=360:379:5", "--csv",
                         self.path("sweep.csv"), "--plot", image, "--plot-column", "Liquid.temperature",
                         "--plot-column", "Vapour.flow [mol/s]")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        root = ET.parse(image).getroot()
        texts = "\n".join(t.strip() for t in root.itertext())
        for title in ("Liquid.temperature [K]", "Vapour.flow [mol/s]", "feeds[0].temperature [K]", "[K], [mol/s]"):
            self.assertIn(title, texts)
        # By default the output parameters; a PNG by its name.
        done = self.program("sweep", unit, script, "--vary", "feeds[0].temperature=360:379:5", "--csv",
                         self.path("sweep.csv"), "--plot", self.path("sweep.png"))
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(self.path("sweep.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_what_cannot_be_drawn_is_refused_before_the_runs(self):
        unit, script = example("flash_drum")
        for options, text in [
            (["--plot", self.path("sweep.pdf")], "an image named .svg or .png"),
            (["--plot", self.path("sweep.svg"), "--plot-column", "Duty"], "no column Duty to plot; the columns are"),
        ]:
            with self.subTest(options=options):
                done = self.program("sweep", unit, script, "--vary", "feeds[0].temperature=360:379:5", "--csv",
                                 self.path("sweep.csv"), *options)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(text, done.stderr)
                self.assertFalse(os.path.exists(self.path("sweep.csv")))


if __name__ == "__main__":
    unittest.main()
