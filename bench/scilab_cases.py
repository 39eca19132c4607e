"""What the benchmark times in real Scilab: each case is one statement in a
loop, with the reply the host gives it. A session runs its cases in turn,
repeats the round, and gives the median time of one call of each; floors
(cases with no reply) run in the same session as the calls they stand
beside."""
import collections
import os
import re
import statistics
import tempfile
from dataclasses import dataclass

from bench_processes import BENCH, FLOOR_LIBRARY, GATEWAY, Host, run_scilab

FLOOR_FUNCTIONS = ["benchFloor", "benchFloorAllocating", "benchAllocations", "benchRawCall"]
PHASES = '["vapor", "liquid"]'
BARE_ROUND_TRIP = os.path.join(BENCH, "vantorel-bench-semaphores")


@dataclass
class Case:
    name: str
    statement: str       # one Scilab statement, run once per call
    reply: str = None    # the host's reply line for each call; None: no host call


def f64s(count, value="0.5"):
    return "f64s " + " ".join([value] * count)


# The cases, by name, for n compounds.
def cases(n):
    all_cases = [
        Case("floor", "r = benchFloor();"),
        Case("floor-allocating", "r = benchFloorAllocating();"),
        Case("getNumberOfFeeds", "r = getNumberOfFeeds();", "ok i32 2"),
        # The same reply asked with nothing of the gateway's around it.
        Case("raw", "r = benchRawCall();", "ok i32 2"),
        Case("getFeedProp", 'r = getFeedProp(1, "enthalpy");', f"ok i32 1 {f64s(n)}"),
        Case("getEquilibrium", '[p, f, x, v1, v2] = getEquilibrium(z, "T", 300, "P", 101325);',
             f"ok i32 2 i32 1 i32 2 f64s 0.25 0.75 {f64s(2 * n)} f64 300 f64 101325"),
        Case("zeros-1", "a = zeros(n, n);"),
        # Two results of one call, as getTwoPhaseProperty gives them: Scilab
        # keeps both old results until both new ones exist.
        Case("zeros-2", "[a, b] = twoZeros(n);"),
        Case("getSinglePhaseProperty",
             'a = getSinglePhaseProperty("fugacityCoefficient", "vapor", 300, 101325, z);',
             f"ok i32 2 {f64s(n * n)}"),
        Case("getTwoPhaseProperty",
             '[a, b] = getTwoPhaseProperty("kValue", "vapor", "liquid", 300, 101325, z, z);',
             f"ok i32 4 {f64s(2 * n * n)}"),
    ]
    return {c.name: c for c in all_cases}


def block_size(n):
    """Room for the largest reply of n compounds: two n x n results."""
    return max(65536, 8 + 16 * n * n + 64)


def load_statements(loader):
    floor_names = ", ".join(f'"{name}"' for name in FLOOR_FUNCTIONS)
    return (f'exec("{loader}", -1);\nilib_verbose(0);\n'
            f'addinter("{FLOOR_LIBRARY}", "BenchFloorFunctions", [{floor_names}]);\n')


def loop(statement, calls):
    return f"for i = 1:{calls}\n  {statement}\nend\n"


@dataclass
class Session:
    """Cases run against one host with one gateway build, on some CPUs."""
    host: str                 # a key of bench_processes.HOSTS
    gateway: str = GATEWAY    # its loader
    compounds: int = 10
    calls: int = 200000       # per loop
    repeats: int = 5
    cpus: str = None          # taskset's list for Scilab and the host; None: all
    # Each round also times the bare round trip of vantorel-bench-semaphores
    # over this many calls, started from Scilab (on Scilab's CPUs, while the
    # host has stopped spinning), as the case "bare": the call, its floor
    # and its bare round trip then see the same placement of the processes.
    bare_calls: int = 0

    def warm_up_calls(self):
        return min(self.calls, 1000)

    def prologue(self, gateway=None):
        n = self.compounds
        return (load_statements(gateway or self.gateway) + f"vantorelInit({n}, {PHASES});\n"
                f"n = {n};\nz = ones(1, n) / n;\n"
                "function [a, b] = twoZeros(n)\n  a = zeros(n, n);\n  b = zeros(n, n);\nendfunction\n")

    def time_cases(self, names, sessions=1):
        """The median time of one call of each case, in seconds, over every
        round of as many sessions (each a fresh Scilab and host, which the
        system may place on other CPUs)."""
        return time_alternately([self], names, sessions)[0]

    def time_rounds(self, names):
        """The time of one call of each case in each round, in seconds."""
        chosen = [cases(self.compounds)[name] for name in names]
        body = self.prologue()
        replies = []
        for case in chosen:
            body += loop(case.statement, self.warm_up_calls())
            if case.reply:
                replies.append(f"repeat {self.warm_up_calls()} {case.reply}")
        body += f"for round = 1:{self.repeats}\n"
        for case in chosen:
            body += "tic();\n" + loop(case.statement, self.calls)
            body += f'mprintf("TIME {case.name} %.9e\\n", toc());\n'
        if self.bare_calls:
            # The program prints nanoseconds per round trip; as seconds for all calls.
            body += (f'bare = evstr(unix_g("{BARE_ROUND_TRIP} bare {self.bare_calls} 1"));\n'
                     f'mprintf("TIME bare %.9e\\n", bare * 1e-9 * {self.calls});\n')
        body += "end\n"
        for _ in range(self.repeats):
            replies += [f"repeat {self.calls} {case.reply}" for case in chosen if case.reply]
        lines = self._run(body, replies)
        times = {case.name: [] for case in chosen}
        if self.bare_calls:
            times["bare"] = []
        for line in lines:
            m = re.match(r"TIME (\S+) (\S+)", line)
            if m:
                times[m.group(1)].append(float(m.group(2)) / self.calls)
        missing = [name for name, t in times.items() if len(t) != self.repeats]
        if missing:
            raise RuntimeError(f"Scilab did not time {missing}:\n" + "\n".join(lines[-30:]))
        return times

    def count_allocations(self, names, preload):
        """Per call of each case: (allocations asked for by the gateway, by the
        floor library, and by anything else, Scilab included)."""
        chosen = [cases(self.compounds)[name] for name in names]
        body = self.prologue()
        replies = []
        for case in chosen:
            body += loop(case.statement, self.warm_up_calls())
            body += "c0 = benchAllocations();\n" + loop(case.statement, self.calls)
            body += "c1 = benchAllocations();\n"
            body += f'mprintf("ALLOC {case.name} %d %d %d\\n", c1 - c0);\n'
            if case.reply:
                replies += [f"repeat {self.warm_up_calls() + self.calls} {case.reply}"]
        lines = self._run(body, replies, preload=preload)
        counts = {}
        for line in lines:
            m = re.match(r"ALLOC (\S+) (\d+) (\d+) (\d+)", line)
            if m:
                total, gateway, floor = (int(g) for g in m.groups()[1:])
                counts[m.group(1)] = (gateway / self.calls, floor / self.calls,
                                      (total - gateway - floor) / self.calls)
        if len(counts) != len(chosen):
            raise RuntimeError("Scilab did not count allocations:\n" + "\n".join(lines[-30:]))
        return counts

    def count_system_calls(self, name):
        """The system calls of every thread of Scilab in self.calls calls of
        a case once warmed up: perf counts them (it stops nothing) in a
        session with those calls and in one without, and the difference is
        theirs. None when perf cannot count them here."""
        case = cases(self.compounds)[name]
        totals = []
        for calls in (0, self.calls):
            body = self.prologue() + loop(case.statement, self.warm_up_calls()) + loop(case.statement, calls)
            replies = [f"repeat {self.warm_up_calls() + calls} {case.reply}"] if case.reply else []
            with tempfile.NamedTemporaryFile(prefix="vantorel-bench-perf-", suffix=".txt") as counted:
                lines = self._run(body, replies, wrapper=("perf", "stat", "-e", "raw_syscalls:sys_enter", "-x,",
                                                          "-o", counted.name, "--"))
                m = re.search(r"^(\d+),", counted.read().decode(), re.M)
                if "END" not in lines or m is None:
                    return None
                totals.append(int(m.group(1)))
        return totals[1] - totals[0]

    def system_calls_seen(self, name):
        """The system calls strace sees, by name, between two marks the
        script makes (a look for a file that is not there) around
        self.calls calls of a case once warmed up."""
        case = cases(self.compounds)[name]
        body = (self.prologue() + loop(case.statement, self.warm_up_calls())
                + f'isfile("{MARK}-begin");\n' + loop(case.statement, self.calls) + f'isfile("{MARK}-end");\n')
        replies = [f"repeat {self.warm_up_calls() + self.calls} {case.reply}"] if case.reply else []
        with tempfile.NamedTemporaryFile(prefix="vantorel-bench-strace-", suffix=".txt") as trace:
            lines = self._run(body, replies, wrapper=("strace", "-f", "-qq", "-o", trace.name))
            if "END" not in lines:
                raise RuntimeError("Scilab did not finish under strace:\n" + "\n".join(lines[-30:]))
            return calls_between_marks(trace.read().decode(errors="replace"))

    def _run(self, body, replies, preload=None, wrapper=()):
        with tempfile.TemporaryDirectory(prefix="vantorel-bench-") as directory:
            replies_file = os.path.join(directory, "replies.txt")
            with open(replies_file, "w") as f:
                f.write("\n".join(replies) + "\n")
            with Host(self.host, directory, replies_file, block_size(self.compounds), self.compounds, self.cpus):
                return run_scilab(directory, body + 'mprintf("END\\n");\n', cpus=self.cpus, preload=preload,
                                  wrapper=wrapper)


# What the script looks for to mark where the counted calls begin and end.
MARK = "vantorel-bench-no-such-file"


def calls_between_marks(trace):
    """The system calls of any thread in strace's output between the lines
    that look for the two marks, counted by name (a call split over two
    lines counted once)."""
    counting, calls = False, collections.Counter()
    for line in trace.splitlines():
        if f"{MARK}-begin" in line:
            counting = True
        elif f"{MARK}-end" in line:
            return calls
        elif counting:
            event = line.split(None, 1)[1] if " " in line else ""
            if not event.startswith(("+++", "---", "<...")):
                calls[event.split("(", 1)[0]] += 1
    raise RuntimeError("strace's output lacks the marks")


def time_alternately(sessions, names, count):
    """time_cases for each of sessions, run in turn count times over, so that
    what they are compared on is the same machine."""
    times = [{name: [] for name in names} for _ in sessions]
    for _ in range(count):
        for session, into in zip(sessions, times):
            for name, values in session.time_rounds(names).items():
                into[name] += values
    return [{name: statistics.median(values) for name, values in t.items()} for t in times]
