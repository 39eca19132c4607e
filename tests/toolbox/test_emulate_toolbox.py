"""vantorelEmulate from the Linux toolbox archive, in scilab-cli and in the
full Scilab under Xvfb: a host started for the current directory from a
unit path that no shell may read, the gateway attached to it, a second
unit's host in the same Scilab (the gateway attached again), the summary
at the end, a bad unit file and a directory another host serves refused as
Scilab errors, the demo, and a host that ends with its Scilab."""
import os
import shutil
import time
import unittest

from toolbox_support import LINUX_ARCHIVE, SCILABS, ToolboxTest, run_scilab, sci_string, tagged

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")

# Characters a shell would act on, in the unit file's path.
AWKWARD = "it's \"a\" $(touch pwned) `touch pwned` ; & folder"

SESSION = """
atomsSetConfig("offLine", "True");
atomsInstall({archive}, "user");
atomsLoad("vantorel");
cd({work});
vantorelEmulate({flash}, "--verbose");
vantorelInit(2, ["Vapor" "Liquid"]);
mprintf("NAME %s\\n", getUnitOperationName());
mprintf("T %g\\n", getFeedProp(1, "temperature"));
logMessage("from the prompt");
vantorelEmulate({heater});
mprintf("NAME %s\\n", getUnitOperationName());
vantorelEmulate();
try
  getUnitOperationName();
catch
  mprintf("AFTER %s\\n", lasterror());
end
mprintf("ID %s\\n", sci2exp(isfile("ID")));
try
  vantorelEmulate({flash}, "--set", "feeds[0].flow=-1");
catch
  mprintf("BAD %s\\n", strcat(lasterror(), " "));
end
cd({served});
try
  vantorelEmulate({flash});
catch
  mprintf("SERVED %s\\n", strcat(lasterror(), " "));
end
exec(atomsGetLoadedPath("vantorel") + "/demos/emulate.dem.sce", -1);
"""

# The toolbox autoloaded; the host is left running when Scilab ends.
LEFT_RUNNING = """
vantorelEmulate({flash});
mprintf("FEEDS %d\\n", getNumberOfFeeds());
"""


class EmulateToolbox(ToolboxTest):
    def lifecycle(self, scilab):
        work = self.directory("work")  # Scilab itself cannot take such a path for its script (-f)
        units = self.directory(os.path.join("units", AWKWARD))
        flash = os.path.join(units, "flash drum's.json")
        shutil.copy(os.path.join(EXAMPLES, "flash_drum", "unit.json"), flash)
        heater = os.path.join(EXAMPLES, "heater", "unit.json")
        other = self.serve("served", ["ok i32 1"])
        lines = run_scilab(scilab, work, self.home, SESSION.format(
            archive=sci_string(LINUX_ARCHIVE), work=sci_string(work), flash=sci_string(flash),
            heater=sci_string(os.path.abspath(heater)), served=sci_string(other.directory)))
        text = "\n".join(lines)
        self.assertEqual(tagged(lines, "NAME"), ["Flash drum", "Heater"], text)
        self.assertEqual(tagged(lines, "T"), ["368.15"], text)
        self.assertIn(f"Flash drum: serving {work} (its ID file); load the gateway in a Scilab started there. "
                      "Ctrl-C ends and shows the last session.", lines)
        self.assertIn('getFeedProp(1, "temperature")', lines, "--verbose reached the host")
        self.assertIn("log: from the prompt", lines)
        self.assertIn("Flash drum: interrupted by SIGTERM; the last session (session 1, Scilab process", text)
        self.assertIn("Heater: interrupted by SIGTERM", text)
        self.assertIn("  from the prompt", lines, "the first host's summary, shown as the second started")
        self.assertEqual(tagged(lines, "AFTER"), ["Internal error: the unit operation process has ended"], text)
        self.assertEqual(tagged(lines, "ID"), ["%f"], "the ended host's ID file is gone")
        [bad] = tagged(lines, "BAD")
        self.assertIn("vantorelEmulate: the unit operation host did not start:", bad)
        self.assertIn("flash drum's.json: feeds[0].flow: must not be negative", bad)
        [served] = tagged(lines, "SERVED")
        self.assertIn(f"is served by another host (process {other.process.pid}", served)
        self.assertIn("Flash drum: interrupted by SIGTERM", text.split("SERVED")[-1], "the demo's summary")
        self.assertRegex(text.split("SERVED")[-1], r"vapour fraction 0\.42\d\d, asked from the prompt")
        for folder in (work, units):
            self.assertFalse(os.path.exists(os.path.join(folder, "pwned")), "a shell read a path")
        self.assertEqual(os.listdir(work), ["session.sce"], "the ID file went, and nothing else was left")

        # Scilab ends with the host still serving: it ends soon after.
        lines = run_scilab(scilab, work, self.home, LEFT_RUNNING.format(flash=sci_string(flash)))
        self.assertEqual(tagged(lines, "FEEDS"), ["1"], "\n".join(lines))
        deadline = time.monotonic() + 30
        while os.path.exists(os.path.join(work, "ID")) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertFalse(os.path.exists(os.path.join(work, "ID")), "the host outlived its Scilab")


for _scilab in SCILABS:
    setattr(EmulateToolbox, "test_emulate_in_" + _scilab.replace("-", "_"),
            lambda self, scilab=_scilab: self.lifecycle(scilab))


if __name__ == "__main__":
    unittest.main()
