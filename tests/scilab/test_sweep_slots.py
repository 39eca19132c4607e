"""A sweep's job slots: each keeps one Scilab for its runs. Nothing of one
run reaches the next (a script that looks for what an earlier run left),
and a run that fails, times out or leaves the session unfit restarts its
slot's Scilab while the rows stay in value order."""
import csv
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_emulator import example  # noqa: E402
from test_host_run import HostRunTest  # noqa: E402

# Looks for everything an earlier run in the same Scilab could leave, fails
# naming what it found, and then leaves one of each for the next run.
LEAK_NOTICING = """
found = [];
if exists("leftover") then found($+1) = "a variable"; end
global shared_value
if ~isempty(shared_value) then found($+1) = "a global"; end
if exists("left_function") then found($+1) = "a function"; end
if exists("ans") then found($+1) = "ans"; end
if isfile("left.txt") then found($+1) = "a file in the working directory"; end
[ids, kinds, names] = file();
if grep(names, "left.txt") <> [] then found($+1) = "an open file"; end
if lasterror(%f) <> [] then found($+1) = "the last error"; end
if or(format() <> [1 10]) then found($+1) = "the number format"; end
if ieee() <> 2 then found($+1) = "the floating-point mode"; end
if funcprot() <> 1 then found($+1) = "function protection"; end
if warning("query") <> "on" then found($+1) = "the warning mode"; end
if abs(rand() - 0.2113249) > 1e-6 then found($+1) = "rand''s state"; end
if abs(grand(1, 1, "def") - 0.8147237) > 1e-6 then found($+1) = "grand''s state"; end
// Before vantorelInit the gateway knows no compounds, and refuses a composition.
try
    getEquilibrium([0.5 0.5], "temperature", 360, "pressure", 101325);
    found($+1) = "the compound count";
catch
end
if found <> [] then error("left by an earlier run: " + strcat(found, ", ")); end

leftover = 1;
shared_value = 1;
deff("y = left_function(x)", "y = x");
mputl("left", "left.txt");
left_open = mopen("left.txt", "r");
format(20); ieee(0); funcprot(0); warning("off");
rand(3); grand(1, 1, "def");
try, error("a caught error"); catch, caught = 1; end
vantorelInit(2, ["Vapor" "Liquid"]);
setParameter("ScilabProcess", getpid());
"""

# Fails, spins or spoils its session at chosen temperatures; every run says
# which Scilab ran it.
MISBEHAVING = """
vantorelInit(2, ["Vapor" "Liquid"]);
T = getFeedProp(1, "temperature");
setParameter("ScilabProcess", getpid());
if T == 362 then error("failed on purpose"); end
if T == 363 then while %t, end; end
if T == 365 then spoiled = 1; predef("all"); end
if T == 367 then try, vantorelInit("two", []); catch, blocked = 1; end; end
"""


class SweepSlots(HostRunTest):
    def unit(self):
        """The flash drum with an output parameter for the Scilab's process id."""
        with open(example("flash_drum")[0]) as f:
            unit = json.load(f)
        unit["parameters"].append({"name": "ScilabProcess", "kind": "real", "value": 0, "lower": 0,
                                   "upper": 1e12, "mode": "output"})
        return self.write("unit.json", json.dumps(unit))

    def sweep(self, script, values, *options):
        table = os.path.join(self.dir, "sweep.csv")
        done = self.run_host("sweep", self.unit(), self.write("script.sce", script),
                             "--vary", f"feeds[0].temperature={values}", "--csv", table, *options)
        with open(table, newline="") as f:
            return done, list(csv.DictReader(f))

    def test_nothing_of_one_run_reaches_the_next(self):
        done, rows = self.sweep(LEAK_NOTICING, "360:371:12", "--jobs", "2")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual([r["error"] for r in rows], [""] * 12)
        processes = {r["ScilabProcess"] for r in rows}
        self.assertLessEqual(len(processes), 2, "each slot ran its runs in one Scilab")

    def test_kept_and_fresh_scilab_give_the_same_rows(self):
        unit, script = example("flash_drum")
        tables = []
        for options in [(), ("--fresh-scilab",)]:
            table = os.path.join(self.dir, f"sweep{len(tables)}.csv")
            done = self.run_host("sweep", unit, script, "--vary", "feeds[0].temperature=360:380:6", "--jobs", "2",
                                 "--csv", table, *options)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            with open(table) as f:
                tables.append(f.read())
        self.assertEqual(tables[0], tables[1])

    def test_a_failed_timed_out_or_unfit_run_restarts_its_slot_and_rows_stay_in_order(self):
        done, rows = self.sweep(MISBEHAVING, "360:368:9", "--jobs", "1", "--timeout", "5")
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn("9 runs, 2 failed", done.stdout)
        self.assertEqual([float(r["feeds[0].temperature [K]"]) for r in rows], [360.0 + k for k in range(9)])
        by_value = {int(float(r["feeds[0].temperature [K]"])): r for r in rows}
        self.assertIn("failed on purpose (line 5 of script.sce)", by_value[362]["error"])
        self.assertIn("time-out of 5 s", by_value[363]["error"])
        self.assertEqual([by_value[t]["completed"] for t in range(360, 369)], list("110011111"))
        process = {t: by_value[t]["ScilabProcess"] for t in range(360, 369) if t not in (362, 363)}
        # (earlier, later, same Scilab): an error and a time-out end it; so do
        # a protected variable, which would outlive the reset, and a failed
        # vantorelInit, which blocks the gateway.
        for earlier, later, same in [(360, 361, True), (361, 364, False), (364, 365, True), (365, 366, False),
                                     (366, 367, True), (367, 368, False)]:
            with self.subTest(earlier=earlier, later=later):
                self.assertEqual(process[earlier] == process[later], same)


if __name__ == "__main__":
    unittest.main()
