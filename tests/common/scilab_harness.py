"""Runs real scilab-cli against the scripted reference host.

A test writes the host's replies, starts the host in a fresh directory (it
writes the ID file there), runs a Scilab script in that directory without a
controlling terminal, and compares what Scilab printed and what the host
received. An exit of the full Scilab that hangs in its Tcl module is
finished by ExitWatch.
"""
import os
import signal
import subprocess

from scilab_exit import ExitWatch
from suite_support import (FUNCTION_NAMES, HostDirectoryTest, int32_le, read_fields, read_record,  # noqa: F401
                           request, write_replies)

BUILD = os.environ.get("VANTOREL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build", "linux"))
HOST = os.path.join(BUILD, "vantorel-host")
LOADER = os.path.join(BUILD, "loader.sce")
SHORT_WAIT_LIB = os.path.join(BUILD, "libvantorel_shortwait.so")
SCILAB = os.environ.get("SCILAB_CLI", "scilab-cli")
# A build under AddressSanitizer: the libraries Scilab must preload (the
# runtime first) and Scilab's own ASAN_OPTIONS. Scilab alone gets them; the
# host, built with the runtime, keeps the suite's.
SCILAB_PRELOAD = os.environ.get("VANTOREL_SCILAB_PRELOAD")
SCILAB_ASAN_OPTIONS = os.environ.get("VANTOREL_SCILAB_ASAN_OPTIONS")

def sci_string(text):
    """A Scilab string literal for text."""
    return '"' + text.replace('"', '""').replace("'", "''") + '"'


# An empty error message comes back from lasterror() as a 0x0 string
# matrix, which Scilab's strcat cannot take.
CATCH = ("catch\n  m__ = lasterror();\n  if size(m__, \"*\") == 0 then m__ = \"\"; end\n"
         "  mprintf(\"ERR %s\\n\", strcat(m__, \"|\"));\nend\n")


def attempt(statement):
    """Scilab lines that run statement and print OK, or its error as ERR <message>."""
    return f"try\n  {statement}\n  mprintf(\"OK\\n\");\n" + CATCH


def show(expression):
    """Scilab lines that print typeof and sci2exp of expression as VAL <type> <value>."""
    return (f"try\n  v__ = {expression};\n  mprintf(\"VAL %s %s\\n\", typeof(v__), sci2exp(v__));\n"
            + CATCH)


class Host:
    """The scripted host as a program, serving one directory."""

    def __init__(self, directory, replies, size=65536, compounds=0, keep_reports=None, record=None):
        """keep_reports: a directory where the host copies the report file it
        finds while it serves each setReport (report-N.txt, or report-N.missing);
        record: where the host records the requests (requests.hex in directory)."""
        self.directory = directory
        self.record = record or os.path.join(directory, "requests.hex")
        replies_file = write_replies(directory, replies)
        extra = ["--keep-reports", keep_reports] if keep_reports else []
        self.process = subprocess.Popen(
            [HOST, "serve", "--dir", directory, "--size", str(size), "--replies", replies_file,
             "--record", self.record, "--compounds", str(compounds)] + extra,
            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("ready "):
            self.process.kill()
            raise RuntimeError(f"host did not start: {line!r}")
        self.name = line.split()[1]

    def requests(self):
        return read_record(self.record)

    def fields(self):
        """The requests decoded, one dict of named fields each."""
        return read_fields(self.record)

    def stop(self):
        """Stops the host; its exit code (0 when it ended cleanly)."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        return self.process.returncode


def load_statement(library=None):
    """The Scilab statement that loads the gateway: the shipped loader, or
    another build of the library under the same entry."""
    if library is None:
        return f"exec({sci_string(LOADER)}, -1);\n"
    names = ", ".join(sci_string(n) for n in FUNCTION_NAMES)
    return (f"ilib_verbose(0);\naddinter({sci_string(library)}, \"VantorelFunctions\", [{names}]);\n")


def scilab_environment():
    """The environment scilab-cli runs in."""
    env = dict(os.environ)
    if SCILAB_PRELOAD:
        env["LD_PRELOAD"] = SCILAB_PRELOAD
    if SCILAB_ASAN_OPTIONS:
        env["ASAN_OPTIONS"] = SCILAB_ASAN_OPTIONS
    return env


def _scilab_command(directory, body, library, prelude):
    script = os.path.join(directory, "test.sce")
    with open(script, "w") as f:
        f.write(prelude)
        f.write(load_statement(library))
        f.write(body)
        f.write("\nmprintf(\"END\\n\");\n")
    return ["setsid", SCILAB, "-nb", "-quit", "-f", script]


def session_output(process, timeout):
    """What a Scilab started under setsid (the leader of a session of its
    own, with Scilab below it) printed, once it has ended. After timeout
    seconds the whole session is killed and a last line says so."""
    try:
        with ExitWatch(process.pid):
            output, _ = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        output += f"\n(Scilab stopped after {timeout} s)\n"
    return output


def _printed_lines(output):
    lines = [line.rstrip("\n") for line in output.splitlines()]
    # Scilab's own start-up warning when several instances first start at
    # once, and the JVM's notice of its options in the full Scilab.
    return [line for line in lines
            if line.strip() and not line.startswith(("removedir: Warning:", "Picked up _JAVA_OPTIONS:"))]


class RunningScilab:
    """Scilab started on body after loading the gateway, in directory, with
    no terminal, and left running; finish() returns the lines it printed.
    A test may act on the host while a call is under way. prelude runs
    before the gateway is loaded."""

    def __init__(self, directory, body, library=None, prelude=""):
        self.process = subprocess.Popen(
            _scilab_command(directory, body, library, prelude), cwd=directory, env=scilab_environment(),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def finish(self, timeout=120):
        return _printed_lines(session_output(self.process, timeout))


def run_scilab(directory, body, library=None, timeout=120, prelude=""):
    """Runs body as RunningScilab does and waits for the lines it printed."""
    return RunningScilab(directory, body, library, prelude).finish(timeout)


class ScilabTest(HostDirectoryTest):
    host_class = Host

    def tearDown(self):
        # A host that ends badly (a sanitizer's finding, a failed record) fails the test.
        code = self.host.stop() if self.host else 0
        self.host = None
        super().tearDown()
        self.assertEqual(code, 0, "the host did not exit cleanly")

    def scilab(self, body, **options):
        return self.reached_the_end(run_scilab(self.dir, body, **options))

    def reached_the_end(self, lines):
        """The lines before END, which Scilab must have reached."""
        self.assertIn("END", lines, "Scilab did not reach the end of the script:\n" + "\n".join(lines))
        return [line for line in lines if line != "END"]

