"""Runs real Scilab on the toolbox archives that packaging/make-package.sh
built: each test gets a home of its own, so that ATOMS installs into a fresh
user section, and Scilab runs without a controlling terminal as in the
Scilab suite. The full Scilab (scilab-adv-cli, which wants a display for its
Tk start-up) runs under xvfb-run. The harness's session_output waits for
either, and finishes an exit of the full Scilab that hangs in its Tcl
module."""
import os
import shutil
import subprocess
import tempfile
import unittest

from scilab_harness import Host, sci_string, session_output

DIST = os.environ["VANTOREL_TOOLBOX_DIST"]
LINUX_ARCHIVE = os.path.join(DIST, "vantorel-linux.tar.gz")
WINDOWS_ARCHIVE = os.path.join(DIST, "vantorel-windows.zip")
FUNCTION_NAMES = os.environ["VANTOREL_FUNCTION_NAMES"].split(",")

# The two Scilabs a user may install the toolbox into.
SCILABS = {
    "scilab-cli": ["scilab-cli"],
    "scilab-adv-cli": ["xvfb-run", "-a", "scilab-adv-cli"],
}


def run_scilab(scilab, directory, home, body, timeout=300):
    """Runs body in a fresh Scilab with directory as the current directory and
    home as HOME; returns the lines it printed up to END, or fails."""
    script = os.path.join(directory, "session.sce")
    with open(script, "w") as f:
        f.write(body + '\nmprintf("END\\n");\n')
    env = dict(os.environ, HOME=home)
    process = subprocess.Popen(["setsid"] + SCILABS[scilab] + ["-nb", "-quit", "-f", script], cwd=directory,
                               env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    output = session_output(process, timeout)
    lines = [line.rstrip() for line in output.splitlines()
             if line.strip() and not line.startswith("Picked up _JAVA_OPTIONS")]
    if "END" not in lines:
        raise AssertionError(f"{scilab} did not reach the end of the script:\n" + "\n".join(lines))
    # Scilab runs the quit scripts of the toolboxes it has loaded as it exits.
    if process.returncode != 0:
        raise AssertionError(f"{scilab} exited with {process.returncode}:\n" + "\n".join(lines))
    return lines[:lines.index("END")]


def tagged(lines, tag):
    """The text after 'TAG ' of each line that starts with it."""
    return [line[len(tag) + 1:] for line in lines if line.startswith(tag + " ")]


class ToolboxTest(unittest.TestCase):
    """A fresh directory with a home below it; self.directory(name) makes a
    working directory, self.serve(name, replies) one with a scripted host."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="vantorel-toolbox-")
        self.root = self._tmp.name
        self.home = self.directory("home")
        self.hosts = []

    def tearDown(self):
        codes = [host.stop() for host in self.hosts]
        self._tmp.cleanup()
        self.assertEqual(codes, [0] * len(codes), "a host did not exit cleanly")

    def directory(self, name):
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        return path

    def serve(self, name, replies):
        host = Host(self.directory(name), replies)
        self.hosts.append(host)
        return host

    def extract(self, archive):
        """The archive unpacked into a folder of its own; returns its vantorel/ folder."""
        into = self.directory("unpacked")
        shutil.unpack_archive(archive, into)
        return os.path.join(into, "vantorel")
