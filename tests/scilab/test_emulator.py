"""The emulator: vantorel-host run and sweep start real Scilab on a script
and serve it from a modelled unit operation. The bundled examples, bad unit
files, script errors, refused requests and a parallel sweep."""
import csv
import json
import os
import subprocess
import unittest

from scilab_harness import BUILD, HOST, HostDirectoryTest

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
# Bounds against a hang only; nothing is timed.
BOUND = 300


def example(name):
    folder = os.path.join(EXAMPLES, name)
    script = [f for f in os.listdir(folder) if f.endswith(".sce")][0]
    return os.path.join(folder, "unit.json"), os.path.join(folder, script)


class EmulatorTest(HostDirectoryTest):
    def run_host(self, *args):
        return subprocess.run([HOST, *args], cwd=self.dir, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=BOUND)

    def run_unit(self, unit, script, *options):
        """Runs the script; returns the process and the results JSON (None when none was written)."""
        results = os.path.join(self.dir, "results.json")
        if os.path.exists(results):
            os.unlink(results)
        done = self.run_host("run", unit, script, "--results", results, *options)
        data = None
        if os.path.exists(results):
            with open(results) as f:
                data = json.load(f)
        return done, data

    def write(self, name, text):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def flash_drum_with(self, body):
        """The flash drum's unit with a script of our own."""
        unit, _ = example("flash_drum")
        return unit, self.write("script.sce", 'vantorelInit(2, ["Vapor" "Liquid"]);\n' + body)


class Examples(EmulatorTest):
    def test_flash_drum_splits_the_feed(self):
        done, results = self.run_unit(*example("flash_drum"))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertTrue(results["completed"])
        self.assertIsNone(results["error"])
        vapour, liquid = results["products"]
        self.assertTrue(vapour["set"] and liquid["set"])
        self.assertAlmostEqual(vapour["flow"] + liquid["flow"], 1.0, places=9)
        self.assertTrue(0 < vapour["flow"] < 1)
        # Benzene, the lighter, is richer in the vapour; each balance closes.
        self.assertGreater(vapour["composition"][0], 0.5)
        self.assertLess(liquid["composition"][0], 0.5)
        for i in range(2):
            self.assertAlmostEqual(vapour["flow"] * vapour["composition"][i]
                                   + liquid["flow"] * liquid["composition"][i], 0.5, places=6)
        for product in (vapour, liquid):
            self.assertAlmostEqual(product["temperature"], 368.15, places=6)
            self.assertAlmostEqual(product["pressure"], 101325, places=3)
        self.assertAlmostEqual(vapour["vaporFraction"], 1.0, places=6)
        self.assertAlmostEqual(liquid["vaporFraction"], 0.0, places=6)
        self.assertAlmostEqual(results["parameters"]["VaporFraction"], vapour["flow"], places=9)
        self.assertEqual(len(results["log"]), 1)
        self.assertIn("Flash drum:", results["log"][0])
        # The stream table: feed and products side by side, and a balance that closes.
        self.assertRegex(done.stdout, r"\n\s+Feed\s+Vapour\s+Liquid\n")
        self.assertRegex(done.stdout, r"temperature K\s+368\.15\s+368\.15\s+368\.15")
        streams = results["streams"]
        self.assertEqual(streams["units"]["enthalpyFlow"], "W")
        feed = streams["feeds"][0]
        self.assertAlmostEqual(feed["massFlow"], 0.5 * 0.078114 + 0.5 * 0.092141, places=9)
        balance = streams["balance"]
        self.assertAlmostEqual(balance["massOut"], balance["massIn"], places=12)
        self.assertAlmostEqual(balance["enthalpyOut"], balance["enthalpyIn"], places=6)
        self.assertEqual(results["warnings"], [])

    def test_heater_duty_heats_the_stream(self):
        done, results = self.run_unit(*example("heater"))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        duty = results["parameters"]["Duty"]
        product = results["products"][0]
        self.assertAlmostEqual(product["temperature"], 340, places=6)
        # 2 mol/s of a water-rich liquid, 41.85 K warmer: a liquid heat
        # capacity of about 75 to 85 J/(mol K).
        self.assertGreater(duty, 2 * 41.85 * 60)
        self.assertLess(duty, 2 * 41.85 * 100)
        self.assertIn("Duty = ", done.stdout)

    def test_mixer_writes_its_report(self):
        done, results = self.run_unit(*example("mixer"))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        mixed = results["products"][0]
        self.assertAlmostEqual(mixed["flow"], 2.0, places=9)
        self.assertAlmostEqual(mixed["composition"][0], 0.625, places=9)
        self.assertAlmostEqual(mixed["pressure"], 120000, places=3)
        report = results["report"]
        self.assertEqual(report["title"], "Mixer balance")
        self.assertEqual(len(report["lines"]), 4)
        self.assertTrue(report["lines"][0].startswith("outlet: 2.000 mol/s at "))
        self.assertIn("CAS 110-54-3", report["lines"][1])


    def test_ethanol_water_flash_near_the_azeotrope(self):
        done, results = self.run_unit(*example("ethanol_water"))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertTrue(results["completed"], results["error"])
        # Half vaporised at 0.85 ethanol, just below the azeotrope (0.894 at
        # 351.3 K): the temperature is within a few tenths of it and the
        # relative volatility close to 1.
        self.assertAlmostEqual(results["parameters"]["Temperature"], 351.3, delta=0.3)
        alpha = results["parameters"]["RelativeVolatility"]
        self.assertTrue(1.0 < alpha < 1.2, alpha)
        vapour, liquid = results["products"]
        self.assertGreater(vapour["composition"][0], liquid["composition"][0])
        self.assertIn("Thermodynamics: nrtl", done.stdout)

    def test_natural_gas_cools_through_the_valve(self):
        done, results = self.run_unit(*example("natural_gas"))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertTrue(results["completed"], results["error"])
        # An ideal gas keeps its temperature through a valve; a real one at
        # pipeline pressure is far from ideal and cools.
        self.assertLess(results["parameters"]["OutletTemperature"], 283.15 - 10)
        self.assertTrue(0.7 < results["parameters"]["InletCompressibility"] < 0.9)
        self.assertIn("Thermodynamics: peng-robinson", done.stdout)
        # Every pair of the natural gas has published k_ij built in.
        self.assertNotIn("no binary parameters for", done.stdout)

    def test_every_model_runs_every_example(self):
        for name in ("flash_drum", "heater", "mixer", "ethanol_water", "natural_gas"):
            for model in ("ideal", "peng-robinson", "srk", "nrtl", "wilson", "unifac"):
                with self.subTest(example=name, model=model):
                    done, results = self.run_unit(*example(name), "--set", json.dumps({"model": model}).join(
                        ["thermo=", ""]))
                    self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                    self.assertTrue(results["completed"], results["error"])
                    if model != "ideal":
                        self.assertIn("Thermodynamics: " + model, done.stdout)


class Refusals(EmulatorTest):
    def test_bad_unit_file_is_refused_before_scilab_starts(self):
        unit = self.write("unit.json", json.dumps({
            "name": "Drum", "compounds": ["benzene", "toluene"], "phases": ["Vapor", "Liquid"],
            "feeds": [{"name": "F", "temperature": 350, "pressure": 1e5, "flow": 1, "composition": [0.5]}],
            "products": [], "parameters": []}))
        script = self.write("script.sce", 'mputl("ran", "ran.txt");\n')
        done, results = self.run_unit(unit, script)
        self.assertEqual(done.returncode, 2)
        self.assertIn(f"{unit}: feeds[0].composition: expected 2 mole fractions", done.stderr)
        self.assertIsNone(results)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "ran.txt")))

    def test_command_line_errors(self):
        unit, script = example("flash_drum")
        for args, text in [
            (["run", unit, script, "--scilab", "/nonexistent/scilab-cli"], "Scilab was not found at /nonexistent"),
            (["run", unit, script, "--set", "novalue"], "--set needs KEY=VALUE"),
            (["run", unit, script, "--set", "feeds[4].flow=1"], "--set feeds[4].flow: has no element 4"),
            (["sweep", unit, script, "--vary", "feeds[0].temperature=1:2", "--csv", "x.csv"], "--vary needs"),
        ]:
            with self.subTest(args=args):
                done = self.run_host(*args)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(text, done.stderr)

    def test_scilab_error_gives_its_message_and_line(self):
        unit, script = self.flash_drum_with("a = 1;\nb = undefined_thing + 1;\n")
        done, results = self.run_unit(unit, script)
        self.assertEqual(done.returncode, 1)
        self.assertFalse(results["completed"])
        self.assertEqual(results["error"], "Undefined variable: undefined_thing (line 3 of script.sce)")
        self.assertEqual(results["errorLocation"]["line"], 3)
        self.assertFalse(results["products"][0]["set"])
        self.assertIn("not set", done.stdout)

    def test_error_lines_are_those_scilab_reports(self):
        # Line 1 of every script is vantorelInit; Scilab counts a function's
        # lines from its own first line.
        cases = [
            ("operator", "b = 2;\nx = [1 2] + [1 2 3];\n",
             "(line 3 of script.sce)", {"line": 3, "function": None, "builtin": None}),
            ("built-in given a wrong type", "b = 2;\ny = sin(\"abc\");\n",
             "(in sin, line 3 of script.sce)", {"line": 3, "function": None, "builtin": "sin"}),
            ("inside a function", "function y=f(v)\n  y = v + 1;\n  y = sin(\"abc\");\nendfunction\nz = f(2);\n",
             "(in sin, line 3 of function f, line 4 of script.sce)",
             {"line": 4, "function": "f", "functionLine": 3, "builtin": "sin"}),
            ("a gateway function's refusal", "\n\ny = getFeedProp(1, \"entalpy\");\n",
             "(line 4 of script.sce)", {"line": 4, "function": None}),
            ("syntax error", "b = 2;\ny = (1;\n", "(line 3 of script.sce)", {"line": 3}),
        ]
        for name, body, where, location in cases:
            with self.subTest(name):
                done, results = self.run_unit(*self.flash_drum_with(body))
                self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
                self.assertTrue(results["error"].endswith(" " + where), results["error"])
                self.assertIn(where, done.stdout)
                self.assertNotIn("line 0", results["error"])
                self.assertEqual(results["errorLocation"]["file"], "script.sce")
                for key, value in location.items():
                    self.assertEqual(results["errorLocation"].get(key), value, key)
                # Scilab's own report still reaches the user.
                self.assertIn("script.sce", done.stderr)

    def test_an_exit_without_a_scilab_report_gives_its_code_line_and_last_error_line(self):
        done, results = self.run_unit(*self.flash_drum_with('mfprintf(0, "pump tripped\\n");\nexit(3);\n'))
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertEqual(results["error"], "the script ended Scilab with exit(3) at line 3 of script.sce: pump tripped")
        self.assertEqual((results["errorLocation"]["file"], results["errorLocation"]["line"]), ("script.sce", 3))

    def test_a_script_of_another_compound_count_is_told_both_counts(self):
        _, script = example("flash_drum")  # vantorelInit(2, ...)
        with open(example("flash_drum")[0]) as f:
            unit = json.load(f)
        unit["compounds"] = ["propane", "n-butane", "isobutane", "n-pentane"]
        unit["feeds"][0].update(temperature=300, pressure=5e5, composition=[0.25] * 4)
        done, results = self.run_unit(self.write("four.json", json.dumps(unit)), script)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn("the script declared 2 compounds (vantorelInit) but the unit operation has 4 compounds",
                      results["error"])
        self.assertNotIn("sure", results["error"])

    def test_unknown_names_and_refused_writes_are_clear(self):
        cases = [
            ('getFeedProp(1, "entalpy");', ['unknown', '"entalpy"', "temperature", "enthalpy"]),
            ('setParameter("VaporFraction", "high");', ["VaporFraction"]),
            ('setParameter("NoSuch", 1);', ["NoSuch"]),
            ('getFeedProp(3, "temperature");', ["3"]),
        ]
        for statement, words in cases:
            with self.subTest(statement):
                done, results = self.run_unit(*self.flash_drum_with(statement + "\n"))
                self.assertEqual(done.returncode, 1, done.stdout)
                for word in words:
                    self.assertIn(word, results["error"])

    def test_override_changes_the_feed(self):
        unit, script = example("flash_drum")
        done, results = self.run_unit(unit, script, "--set", "feeds[0].temperature=360")
        self.assertEqual(done.returncode, 0, done.stderr)
        # Below the bubble point (about 365 K): all liquid.
        vapour, liquid = results["products"]
        self.assertAlmostEqual(liquid["temperature"], 360, places=6)
        self.assertAlmostEqual(vapour["flow"], 0.0, places=9)
        self.assertAlmostEqual(liquid["flow"], 1.0, places=9)


class ScriptEndings(EmulatorTest):
    """How a script ended, as run (a Scilab of its own) and a sweep (a kept
    Scilab) tell it. Line 1 of every script is vantorelInit."""
    # what, the script after vantorelInit, completed, the error (or None), how it ended early (or None), the line named
    CASES = [
        ("to its end", 'logMessage("done");\n', True, None, None, None),
        ("abort", "x = 1;\nabort\ny = 2;\n", False, "the script called abort at line 3 of script.sce", None, 3),
        ("abort in a function", "function f()\n  abort\nendfunction\nf();\n", False,
         "the script called abort at line 5 of script.sce", None, 5),
        ("an error in a function caught nowhere", 'function f()\n  error("tripped");\nendfunction\nf();\n'
         'logMessage("after");\n', False, "tripped (line 2 of function f, line 3 of script.sce)", None, 3),
        ("quit before the end", 'quit\nlogMessage("never");\n', True, None, "quit at line 2 of script.sce", None),
        ("exit(0)", "exit(0)\n", True, None, "exit at line 2 of script.sce", None),
        ("exit with a code", "\nexit(4)\n", False, "the script ended Scilab with exit(4) at line 3 of script.sce", None, 3),
    ]

    def test_run_tells_each_ending(self):
        for what, body, completed, error, ended, line in self.CASES:
            with self.subTest(what):
                done, results = self.run_unit(*self.flash_drum_with(body))
                self.assertEqual(done.returncode, 0 if completed else 1, done.stdout + done.stderr)
                self.assertEqual((results["completed"], results["error"], results["ended"]), (completed, error, ended))
                if line is not None:
                    self.assertEqual(results["errorLocation"]["line"], line)
                summary = ("the script stopped: " + error if error else
                           "the script ended Scilab with " + ended if ended else "the script ran to its end")
                self.assertIn(f"Flash drum: {summary}\n", done.stdout)

    def test_a_sweep_tells_each_ending_in_its_rows(self):
        table = os.path.join(self.dir, "endings.csv")
        for what, body, completed, error, _, _ in self.CASES:
            with self.subTest(what):
                done = self.run_host("sweep", *self.flash_drum_with(body), "--vary",
                                     "feeds[0].temperature=360:370:2", "--jobs", "1", "--csv", table)
                self.assertEqual(done.returncode, 0 if completed else 1, done.stdout + done.stderr)
                with open(table, newline="") as f:
                    rows = list(csv.DictReader(f))
                self.assertEqual([(r["completed"], r["error"]) for r in rows],
                                 [("1" if completed else "0", error or "")] * 2)

    def test_a_phase_label_the_unit_does_not_have_stops_the_script_at_its_vantorel_init(self):
        unit, _ = example("flash_drum")  # phases Vapor, Liquid
        refusal = 'vantorelInit: the unit operation has no phase "Vapour"; its phases: Vapor, Liquid'
        cases = [
            ('vantorelInit(2, ["Vapour" "Liquid"]);', f"{refusal} (line 2 of script.sce)"),
            ('vantorelInit(2, ["Liquid"; "Vapour"]);', f"{refusal} (line 2 of script.sce)"),
            ('vantorelInit(2, ["Liquid"; "Vapor"]);', None),
            ('vantorelInit(2, "Liquid");', None),
            ("vantorelInit(2, []);", None),
            # The gateway's own refusals come first, as they always did.
            ("vantorelInit(2);", "vantorelInit: Wrong number of input argument(s): 2 expected. (line 2 of script.sce)"),
        ]
        table = os.path.join(self.dir, "labels.csv")
        for init, error in cases:
            with self.subTest(init):
                script = self.write("script.sce", "// a unit's script\n" + init + "\nn = getNumberOfFeeds();\n")
                done, results = self.run_unit(unit, script)
                self.assertEqual(done.returncode, 1 if error else 0, done.stdout + done.stderr)
                self.assertEqual(results["error"], error)
                done = self.run_host("sweep", unit, script, "--vary", "feeds[0].temperature=360:370:2", "--jobs", "1",
                                     "--csv", table)
                with open(table, newline="") as f:
                    self.assertEqual([r["error"] for r in csv.DictReader(f)], [error or ""] * 2)


class Warnings(EmulatorTest):
    def test_an_answer_outside_the_data_stands_and_is_warned_of_once(self):
        with open(example("flash_drum")[0]) as f:
            unit = json.load(f)
        unit["compounds"] = ["methane", "benzene"]
        script = self.write("script.sce", 'vantorelInit(2, ["Vapor" "Liquid"]);\n'
                            'p = getTDependentProperty("vaporPressure", 298.15);\n'
                            'p = getTDependentProperty("vaporPressure", 300);\n'
                            'logMessage(msprintf("%.0f", p(1)));\n')
        done, results = self.run_unit(self.write("unit.json", json.dumps(unit)), script)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertGreater(float(results["log"][0]), 4.6e6)  # methane's, extrapolated: answered all the same
        self.assertEqual(len(results["warnings"]), 1, results["warnings"])
        warning = results["warnings"][0]
        self.assertEqual((warning["compound"], warning["correlation"], warning["temperature"]),
                         ("methane", "vapour pressure", 298.15))
        self.assertIn("\nWarnings\n  methane: vapour pressure used at 298.15 K, above its critical temperature",
                      done.stdout)


class Sweep(EmulatorTest):
    def test_twenty_runs_in_parallel(self):
        unit, script = example("flash_drum")
        table = os.path.join(self.dir, "sweep.csv")
        done = self.run_host("sweep", unit, script, "--vary", "feeds[0].temperature=360:379:20", "--jobs", "8",
                             "--csv", table)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(table, newline="") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual(len(rows), 20)
        self.assertIn("Liquid.x.benzene [-]", rows[0])
        self.assertIn("Vapour.enthalpy [J/mol]", rows[0])
        temperatures = [float(r["feeds[0].temperature [K]"]) for r in rows]
        self.assertEqual(temperatures, [360.0 + i for i in range(20)])
        self.assertTrue(all(r["completed"] == "1" for r in rows))
        fractions = [float(r["VaporFraction"]) for r in rows]
        # From all liquid to all vapour across the two-phase region, never back.
        self.assertAlmostEqual(fractions[0], 0.0, places=9)
        self.assertAlmostEqual(fractions[-1], 1.0, places=9)
        self.assertEqual(fractions, sorted(fractions))
        for r, t in zip(rows, temperatures):
            self.assertAlmostEqual(float(r["Liquid.temperature [K]"]), t, places=6)


if __name__ == "__main__":
    unittest.main()
