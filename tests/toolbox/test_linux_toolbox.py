"""The Linux toolbox archive in real Scilab, both the Scilab without Java
(scilab-cli) and the full one (scilab-adv-cli): installed offline with
atomsInstall, loaded with atomsLoad and then autoloaded, a function called
against the scripted host, a demo run, the toolbox's own unit test run, the
gateway unloaded, and the toolbox removed again."""
import os
import subprocess
import unittest

from toolbox_support import LINUX_ARCHIVE, SCILABS, ToolboxTest, run_scilab, sci_string, tagged

# The toolbox's unit test runs in a second Scilab. ATOMS' atomsTest starts
# it with Tk, which the Scilab without Java has no display for: there it
# runs through test_run without Tk.
UNIT_TEST = {
    "scilab-cli": 'test_run(atomsGetLoadedPath("vantorel"), [], "mode_nwni")',
    "scilab-adv-cli": 'atomsTest("vantorel")',
}

INSTALL_LOAD_CALL = """
mprintf("BEFORE %d\\n", exists("getNumberOfFeeds"));
atomsSetConfig("offLine", "True");
atomsInstall({archive}, "user");
mprintf("INSTALLED %s\\n", sci2exp(atomsIsInstalled("vantorel")));
atomsLoad("vantorel");
mprintf("FEEDS %s\\n", sci2exp(getNumberOfFeeds()));
root = atomsGetLoadedPath("vantorel");
if or(getscilabmode() == ["NW" "STD"]) then
    global %helps demolist;
    mprintf("HELP %s\\n", %helps(%helps(:, 2) == "vantorel", 1));
    mprintf("DEMOS %s\\n", demolist(demolist(:, 1) == "Vantorel gateway", 2));
    help("getFeedProp");
    mprintf("HELPED\\n");
end
exec(root + "/demos/vantorel.dem.gateway.sce", -1);
exec(subdemolist(1, 2), -1);
"""

AUTOLOADED_CALL_UNLOAD = """
mprintf("LOADED %s\\n", strcat(atomsGetLoaded()(:, 1), " "));
mprintf("FEEDS %s\\n", sci2exp(getNumberOfFeeds()));
exec(atomsGetLoadedPath("vantorel") + "/unloader.sce", -1);
mprintf("AFTER %d\\n", exists("getNumberOfFeeds"));
"""

UNIT_TEST_REMOVE = """
mprintf("UNIT %s\\n", sci2exp({unit_test}));
atomsRemove("vantorel", "user");
"""

REMOVED = """
mprintf("INSTALLED %s\\n", sci2exp(atomsIsInstalled("vantorel")));
mprintf("FUNCTION %d\\n", exists("getNumberOfFeeds"));
mprintf("FOLDER %s\\n", sci2exp(isdir(SCIHOME + "/atoms/vantorel")));
"""


class LinuxToolbox(ToolboxTest):
    def lifecycle(self, scilab):
        first = self.serve("first", ["ok i32 3"])
        lines = run_scilab(scilab, first.directory, self.home,
                           INSTALL_LOAD_CALL.format(archive=sci_string(LINUX_ARCHIVE)))
        self.assertEqual(tagged(lines, "BEFORE"), ["0"], "the gateway was there before the toolbox")
        self.assertEqual(tagged(lines, "INSTALLED"), ["%t"], "\n".join(lines))
        self.assertEqual(tagged(lines, "FEEDS"), ["int32(3)"], "\n".join(lines))
        self.assertEqual(len(first.requests()), 1)
        if scilab == "scilab-adv-cli":
            [help_path] = tagged(lines, "HELP")
            self.assertTrue(help_path.rstrip("/").endswith("/jar"), help_path)
            [demos] = tagged(lines, "DEMOS")
            self.assertTrue(demos.endswith("/demos/vantorel.dem.gateway.sce"), demos)
            self.assertIn("HELPED", lines, "\n".join(lines))
        # The flash drum demo: its script through the toolbox's host and gateway.
        self.assertIn("Flash drum: the script ran to its end", lines, "\n".join(lines))

        second = self.serve("second", ["ok i32 5"])
        lines = run_scilab(scilab, second.directory, self.home, AUTOLOADED_CALL_UNLOAD)
        self.assertEqual(tagged(lines, "LOADED"), ["vantorel"], "\n".join(lines))
        self.assertEqual(tagged(lines, "FEEDS"), ["int32(5)"], "\n".join(lines))
        self.assertEqual(tagged(lines, "AFTER"), ["0"], "the unloader left the functions behind")

        # No host here: the unit test finds no ID file.
        third = self.directory("third")
        lines = run_scilab(scilab, third, self.home, UNIT_TEST_REMOVE.format(unit_test=UNIT_TEST[scilab]))
        self.assertEqual(tagged(lines, "UNIT"), ["%t"], "\n".join(lines))

        # ATOMS removes a toolbox that was loaded when the next Scilab starts.
        lines = run_scilab(scilab, third, self.home, REMOVED)
        self.assertEqual(tagged(lines, "INSTALLED"), ["%f"], "\n".join(lines))
        self.assertEqual(tagged(lines, "FUNCTION"), ["0"])
        self.assertEqual(tagged(lines, "FOLDER"), ["%f"])


class ToolboxHostProgram(ToolboxTest):
    def test_it_finds_the_toolbox_gateway_and_prints_as_a_plain_scilab_does(self):
        # Unpacked anywhere: its bin/vantorel-host finds sci_gateway/loader.sce beside it.
        root = self.extract(LINUX_ARCHIVE)
        program = os.path.join(root, "bin", "vantorel-host")
        demo = os.path.join(root, "demos", "flash_drum")
        plain_home = self.directory("plain-home")
        # And installed with ATOMS, which then loads it (and prints) as every Scilab starts.
        run_scilab("scilab-cli", self.directory("install"), self.home,
                   'atomsSetConfig("offLine", "True");\n' f"atomsInstall({sci_string(LINUX_ARCHIVE)}, \"user\");")
        for home in (plain_home, self.home):
            with self.subTest(home=os.path.basename(home)):
                done = subprocess.run([program, "run", os.path.join(demo, "unit.json"),
                                       os.path.join(demo, "flash_drum.sce")], cwd=self.root, env=dict(os.environ, HOME=home),
                                      stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertTrue(done.stdout.startswith("\nFlash drum: the script ran to its end\n"), done.stdout)


for _scilab in SCILABS:
    setattr(LinuxToolbox, "test_install_load_call_remove_in_" + _scilab.replace("-", "_"),
            lambda self, scilab=_scilab: self.lifecycle(scilab))


if __name__ == "__main__":
    unittest.main()
