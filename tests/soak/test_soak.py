"""A long run of mixed calls through real Scilab against the scripted host
repeating its replies. Every result is checked in the loop, so a reply
lost, doubled or taken for another call's shows; and the resident memory of
the Scilab process (VmRSS from /proc/PID/status, which the script samples at
every tenth of the run) must stay flat once the first tenth has warmed it up.

VANTOREL_SOAK_CALLS is the number of calls: 200000 unless set (make test);
make soak runs 1000000.
"""
import os
import re
import unittest

from scilab_harness import ScilabTest

CALLS = int(os.environ.get("VANTOREL_SOAK_CALLS", "200000"))
SAMPLES = 10
# What VmRSS may grow by after the warm-up; a clean run grows by less than
# 32 kB. One 24-byte allocation left behind in every loop makes 200000 calls
# grow by some 480 kB: Scilab's heap first hands out memory it already holds.
TOLERANCE_KB = 128
# A bound on the run, so that a hang fails the test; nothing is asserted about time.
RUN_BOUND_S = 3600

# One loop: a statement per call, which counts a wrong result in bad, and the
# reply the host gives that call.
LOOP = [
    ('if getNumberOfFeeds() <> int32(2) then bad = bad + 1; end', 'ok i32 2'),
    ('if getFeedProp(1, "temperature") <> 300.5 then bad = bad + 1; end', 'ok i32 0 f64 300.5'),
    ('if getParameter("name") <> "flash" then bad = bad + 1; end', 'ok i32 3 text "flash"'),
    ('setParameter("pressure", 101325);', 'ok'),
    ('logMessage("soak " + string(i));', 'ok'),
    ('if or(getCompoundConstant("molecularWeight") <> [18.5 46.5]) then bad = bad + 1; end',
     'ok i32 0 f64s 18.5 46.5'),
    ('[p, f, x, a, b] = getEquilibrium([0.4 0.6], "T", 300, "P", 101325);\n'
     '  if or(p <> ["liquid"; "vapour"]) | or(x <> [1 3; 2 4]) | b <> 101325 then bad = bad + 1; end',
     'ok i32 2 i32 2 i32 1 f64s 0.25 0.75 f64s 1 2 3 4 f64 350 f64 101325'),
    ('setProduct(1, 0.5, [0.4 0.6], "T", 300, "P", 101325);', 'ok'),
    ('setReport("soak", ["line " + string(i), "last line"]);', 'ok'),
    ('if or(getTwoPhaseProperty("kValue", "vapour", "liquid", 300, 101325, [0.4 0.6], [0.5 0.5]) <> [2.5 0.5]) '
     'then bad = bad + 1; end', 'ok i32 1 f64s 2.5 0.5'),
]


def soak_script(loops):
    statements = "".join(f"  {statement}\n" for statement, _ in LOOP)
    return (
        'vantorelInit(2, ["vapour", "liquid"]);\n'
        'status = "/proc/" + string(getpid()) + "/status";\n'
        "bad = 0;\n"
        f"for i = 1:{loops}\n{statements}"
        f"  if modulo(i, {loops // SAMPLES}) == 0 then\n"
        "    s = mgetl(status);\n"
        f'    mprintf("RSS %d %s\\n", i * {len(LOOP)}, s(grep(s, "VmRSS:")));\n'
        "  end\n"
        "end\n"
        'mprintf("BAD %d\\n", bad);\n')


class Soak(ScilabTest):
    def test_mixed_calls_keep_scilab_memory_flat(self):
        loops = CALLS // len(LOOP)
        self.assertGreaterEqual(loops, SAMPLES)
        self.serve([reply for _, reply in LOOP] + ["repeat"], compounds=2, record=os.devnull)
        lines = self.scilab(soak_script(loops), timeout=RUN_BOUND_S)

        samples = [(int(m.group(1)), int(m.group(2)))
                   for m in (re.match(r"RSS (\d+) VmRSS:\s*(\d+) kB", line) for line in lines) if m]
        self.assertIn("BAD 0", lines, "\n".join(lines[-20:]))
        self.assertEqual(len(samples), SAMPLES, "\n".join(lines[-20:]))
        warm = samples[0][1]
        highest = max(kb for _, kb in samples[1:])
        print(f"soak: {loops * len(LOOP)} calls; VmRSS " + ", ".join(f"{kb} kB at {n}" for n, kb in samples))
        print(f"soak: after the warm-up {warm} kB, highest {highest} kB, growth {highest - warm} kB")
        self.assertLessEqual(highest - warm, TOLERANCE_KB)


if __name__ == "__main__":
    unittest.main()
