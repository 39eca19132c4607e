#!/usr/bin/env python3
"""`make bench`: measures a host call from real Scilab, each figure beside its
baseline measured in the same run, and prints one table.

    bench/run_bench.py [--calls N] [--rounds R] [--quick]

--calls is the loop length of the round trips against a spinning host (the
blocking configurations run a tenth of it), --rounds how many times each
session repeats its loops (the median is shown). --quick makes everything
short, for trying the benchmark out.
"""
import argparse
import json
import os
import platform
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_processes import ALLOCATION_COUNTER, GATEWAY_NO_SPIN, HOST, ROOT, SCILAB, run_program  # noqa: E402
from scilab_cases import Session, time_alternately  # noqa: E402

ONE_CORE = "0"


class Table:
    def __init__(self):
        self.rows = []

    def section(self, title):
        self.rows.append(("section", title))

    def add(self, what, figure, unit, baseline_name, baseline, target=None, ratio=True):
        """A row; figure and baseline in unit; target: the largest ratio allowed."""
        shown_ratio = figure / baseline if ratio and baseline else None
        verdict = ""
        if target is not None and shown_ratio is not None:
            verdict = f"<= {target:g}: " + ("met" if shown_ratio <= target else "NOT met")
        self.rows.append(("row", what, fmt(figure, unit), baseline_name, fmt(baseline, unit),
                          f"{shown_ratio:.2f}" if shown_ratio is not None else "", verdict))

    def add_figure(self, what, figure, unit, limit=None):
        """A row with a figure alone; limit: the largest figure allowed, in seconds."""
        verdict = ""
        if limit is not None:
            verdict = f"<= {fmt(limit, unit)}: " + ("met" if figure <= limit else "NOT met")
        shown = "" if figure != figure else fmt(figure, unit)  # NaN: none
        self.rows.append(("row", what, shown, "", "", "", verdict))

    def add_count(self, what, figure, baseline_name, baseline, target):
        verdict = f"{target:g}: " + ("met" if figure <= target else "NOT met") if target is not None else ""
        shown = ["" if value != value else f"{value:.3f}" for value in (figure, baseline)]  # NaN: none
        self.rows.append(("row", what, shown[0], baseline_name, shown[1], "", verdict))

    def print(self, out=sys.stdout):
        header = ("measurement", "figure", "baseline (same run)", "baseline", "ratio", "target")
        rows = [r[1:] for r in self.rows if r[0] == "row"]
        widths = [max(len(str(x)) for x in column) for column in zip(header, *rows)]
        line = "| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |"
        out.write(line + "\n|" + "|".join("-" * (w + 2) for w in widths) + "|\n")
        for row in self.rows:
            if row[0] == "section":
                out.write("| **" + row[1] + "**" + " " * max(0, widths[0] - len(row[1]) - 4) + " |"
                          + "|".join(" " * (w + 2) for w in widths[1:]) + "|\n")
            else:
                out.write("| " + " | ".join(str(x).ljust(w) for x, w in zip(row[1:], widths)) + " |\n")


def fmt(value, unit):
    scale = {"ns": 1e9, "us": 1e6, "ms": 1e3}[unit]
    return f"{value * scale:.3f} {unit}" if value * scale < 100 else f"{value * scale:.1f} {unit}"


def machine():
    model = "unknown processor"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    scilab = subprocess.run([SCILAB, "-version"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL, text=True).stdout.splitlines()
    return (f"{model}, {os.cpu_count()} CPUs online, {len(os.sched_getaffinity(0))} available to the benchmark, "
            f"Linux {platform.release()}, {scilab[0].strip() if scilab else 'Scilab'}")


def kernel_floor(table, calls, rounds):
    table.section("Kernel floor: two bare processes, one request and one reply through named semaphores")
    runs = {("blocking", None): calls // 10, ("no-spin", None): calls // 10, ("spinning", None): calls,
            ("bare", None): calls,
            ("ours", None): calls, ("no-spin", ONE_CORE): calls // 10, ("ours", ONE_CORE): calls // 10,
            ("spin-then-block", ONE_CORE): calls // 100}
    # One round trip's median over fresh process pairs, which the system
    # places on other CPUs each time.
    times = {run: [] for run in runs}
    for _ in range(rounds):
        for (mode, cpus), n in runs.items():
            out = run_program("vantorel-bench-semaphores", [mode, str(n), "1"], cpus=cpus)
            times[(mode, cpus)].append(float(out) * 1e-9)
    t = {run: statistics.median(values) for run, values in times.items()}
    table.add("round trip, both spinning (sem_trywait, pause)", t[("spinning", None)], "ns",
              "both blocking (sem_wait)", t[("blocking", None)])
    table.add("round trip, both spinning, a block word written and read each way", t[("bare", None)], "ns",
              "both spinning, the semaphores alone", t[("spinning", None)])
    table.add("round trip, both in the gateway's wait", t[("ours", None)], "ns",
              "both in the wait without spin", t[("no-spin", None)])
    table.add("one core: both in the gateway's wait", t[("ours", ONE_CORE)], "ns",
              "one core: the wait without spin", t[("no-spin", ONE_CORE)])
    table.add("one core: spin forced before blocking", t[("spin-then-block", ONE_CORE)], "ns",
              "one core: the wait without spin", t[("no-spin", ONE_CORE)])


def bare_round_trip(cpus, calls=100000):
    """The kernel's floor for a call on cpus, in seconds: two processes, both
    spinning, a request and a reply through two semaphores and a word of a
    shared line written and read each way."""
    return float(run_program("vantorel-bench-semaphores", ["bare", str(calls), "1"], cpus=cpus)) * 1e-9


def pair_round_trips():
    """The bare round trip of the first available CPU with each other one,
    by taskset list; empty with fewer than two CPUs."""
    available = sorted(os.sched_getaffinity(0))
    return {f"{available[0]},{other}": bare_round_trip(f"{available[0]},{other}") for other in available[1:]}


def round_trips(table, calls, rounds, sessions, pairs):
    table.section(f"Round trips from Scilab, per call ({calls} calls a loop; blocking ones {calls // 10})")
    key = Session("ours", calls=calls, repeats=rounds).time_cases(["floor", "getNumberOfFeeds"], sessions)
    table.add(f"getNumberOfFeeds(), vantorel-host serve (sessions: {sessions})", key["getNumberOfFeeds"], "us",
              "Scilab's floor (benchFloor())", key["floor"], target=2)
    # Where the system puts the two processes decides most of the call
    # (bench/README.md): the same, held to the CPU pair with the shortest
    # bare round trip.
    if pairs:
        cpus = min(pairs, key=pairs.get)
        bare = pairs[cpus]
        near = Session("ours", calls=calls, repeats=rounds, cpus=cpus).time_cases(["floor", "getNumberOfFeeds"],
                                                                                 sessions)
        table.add(f"the same, Scilab and the host on CPUs {cpus} (bare round trip {bare * 1e9:.0f} ns, the "
                  "shortest of any pair with the first CPU)", near["getNumberOfFeeds"], "us",
                  "Scilab's floor on the same CPUs", near["floor"], target=2)
    few = calls // 4
    small = Session("ours", calls=few, repeats=rounds).time_cases(["floor", "getFeedProp", "getEquilibrium"])
    table.add(f"getFeedProp(1, name), 1 x 10 reply ({few} calls)", small["getFeedProp"], "us",
              "Scilab's floor", small["floor"])
    table.add(f"getEquilibrium(...), five outputs ({few} calls)", small["getEquilibrium"], "us",
              "Scilab's floor", small["floor"])

    slow = dict(calls=calls // 10, repeats=rounds)
    before = Session("ours-no-spin", gateway=GATEWAY_NO_SPIN, **slow).time_cases(["floor", "getNumberOfFeeds"])
    table.add("before: getNumberOfFeeds(), gateway and host without spin", before["getNumberOfFeeds"], "us",
              "Scilab's floor", before["floor"])

    # The gateway as shipped against the same without spin, in alternate sessions.
    def against_no_spin(what, host, cpus=None, host_no_spin=None):
        shipped = Session(host, cpus=cpus, **slow)
        without = Session(host_no_spin or host, gateway=GATEWAY_NO_SPIN, cpus=cpus, **slow)
        a, b = time_alternately([shipped, without], ["floor", "getNumberOfFeeds"], sessions)
        table.add(what, a["getNumberOfFeeds"], "us", "the same without spin", b["getNumberOfFeeds"], target=1)
        return a

    against_no_spin(f"getNumberOfFeeds(), host blocking in sem_wait (sessions: {sessions} each)", "plain")
    one = against_no_spin("one core: getNumberOfFeeds(), vantorel-host serve", "ours", ONE_CORE, "ours-no-spin")
    table.add("one core: getNumberOfFeeds(), vantorel-host serve", one["getNumberOfFeeds"], "us",
              "one core: Scilab's floor", one["floor"])
    against_no_spin("one core: getNumberOfFeeds(), host blocking in sem_wait", "plain", ONE_CORE)


OWN_COST_TARGET = 0.08e-6  # seconds


def own_cost(table, calls, rounds, sessions, pairs):
    """The gateway's own cost on the nearest CPU pair and on a far one:
    getNumberOfFeeds minus Scilab's null call minus the bare round trip, all
    held to the same pair and measured in each round of the same session
    (this machine's virtual CPUs move between its two groups from minute to
    minute). The host is an independent spinning one, which only reads its
    request and writes its reply; the rows with vantorel-host beside them
    include what our host does for a call."""
    table.section(f"The gateway's own cost: the call minus Scilab's floor minus the bare round trip, one CPU pair "
                  f"({calls} calls a loop, medians of the rounds' differences)")
    if not pairs:
        table.add_figure("one CPU only: no pair to measure on", float("nan"), "us")
        return
    # The far pair is the median one: most pairs are far here, and the
    # slowest may be a CPU that something else keeps busy.
    ordered = sorted(pairs, key=pairs.get)
    nearest, far = ordered[0], ordered[len(ordered) // 2]
    for label, cpus in (("the nearest pair", nearest), ("a far pair", far)):
        for host, what in (("plain-spinning", "independent spinning host"), ("ours", "vantorel-host serve")):
            independent = host == "plain-spinning"
            names = ["floor", "raw", "getNumberOfFeeds"] if independent else ["floor", "getNumberOfFeeds"]
            rounds_of = {name: [] for name in names + ["bare"]}
            session = Session(host, calls=calls, repeats=rounds, cpus=cpus, bare_calls=min(calls, 100000))
            for _ in range(sessions):
                for name, values in session.time_rounds(names).items():
                    rounds_of[name] += values
            median = {name: statistics.median(values) for name, values in rounds_of.items()}

            def beyond(name, *less):
                return statistics.median(r[0] - sum(r[1:]) for r in
                                         zip(rounds_of[name], *(rounds_of[other] for other in less)))
            bare = rounds_of["bare"]
            table.add(f"CPUs {cpus} ({label}), {what}: getNumberOfFeeds()", median["getNumberOfFeeds"], "us",
                      "Scilab's floor (benchFloor())", median["floor"])
            table.add_figure(f"CPUs {cpus}: the bare round trip, both spinning, a block word each way "
                             f"({min(bare) * 1e9:.0f} to {max(bare) * 1e9:.0f} ns in the rounds)", median["bare"], "us")
            if independent:
                table.add_figure(f"CPUs {cpus}: the gateway's own cost (call - floor - bare round trip)",
                                 beyond("getNumberOfFeeds", "floor", "bare"), "us", limit=OWN_COST_TARGET)
                # What no gateway can go below on this pair: the protocol's
                # sequence alone, called from Scilab (benchRawCall).
                table.add_figure(f"CPUs {cpus}: the same for a raw call, the protocol's steps alone (benchRawCall() "
                                 f"- floor - bare round trip; call {median['raw'] * 1e6:.3f} us)",
                                 beyond("raw", "floor", "bare"), "us")
                table.add_figure(f"CPUs {cpus}: the gateway beyond the raw call (getNumberOfFeeds() - benchRawCall())",
                                 beyond("getNumberOfFeeds", "raw"), "us")
            else:
                table.add_figure(f"CPUs {cpus}: the same with our host's own time in it",
                                 beyond("getNumberOfFeeds", "floor", "bare"), "us")


def large_replies(table, rounds, quick):
    table.section("Large replies, per call, against Scilab making matrices of the same size")
    for n, calls in ((500, 20 if quick else 200), (1000, 10 if quick else 50)):
        cases = ["zeros-2", "getTwoPhaseProperty", "zeros-1", "getSinglePhaseProperty"]
        ready = Session("plain", compounds=n, calls=calls, repeats=rounds).time_cases(cases)
        writing = Session("ours", compounds=n, calls=calls, repeats=rounds).time_cases(cases)
        for label, times, target in (("host with its replies ready", ready, 1.5),
                                     ("vantorel-host, writing each reply", writing, None)):
            table.add(f"getTwoPhaseProperty, valueShape 4, N = {n}: {label}", times["getTwoPhaseProperty"], "ms",
                      f"[a, b] = twoZeros({n}), two zeros({n}, {n})", times["zeros-2"], target=target)
            table.add(f"getSinglePhaseProperty, {n} x {n}: {label}", times["getSinglePhaseProperty"], "ms",
                      f"a = zeros({n}, {n});", times["zeros-1"], target=target)


def system_calls(table, calls, traced_calls):
    """The system calls Scilab makes once warmed up, any thread. A call makes
    none while Scilab and the host find each other spinning; a wake-up
    (futex) shows where one side had to block first."""
    table.section(f"System calls once warmed up (perf stat over {calls} calls; strace -f over {traced_calls})")
    session = Session("ours", calls=calls, repeats=1)
    counted = session.count_system_calls("getNumberOfFeeds")
    floor = session.count_system_calls("floor")
    if counted is None or floor is None:
        table.add_count("getNumberOfFeeds(): perf could not count system calls here (perf_event_paranoid?)",
                        float("nan"), "", float("nan"), None)
    else:
        table.add_count("getNumberOfFeeds(), vantorel-host serve, per 1000 calls", 1000 * counted / calls,
                        "Scilab's floor (benchFloor()), per 1000 calls", 1000 * floor / calls, 1)
    # strace stops Scilab at each system call it makes: a host woken once
    # then finds the next request late and blocks again, so these are more
    # than the steady state has; the names say what they are.
    seen = Session("ours", calls=traced_calls, repeats=1).system_calls_seen("getNumberOfFeeds")
    names = ", ".join(f"{name} {n}" for name, n in seen.most_common()) or "none"
    table.add_count(f"the same under strace, per 1000 calls (seen: {names})", 1000 * sum(seen.values()) / traced_calls,
                    "", float("nan"), None)


def allocations(table, calls):
    table.section(f"Heap allocations per call, after {min(calls, 1000)} calls (preloaded counter, real Scilab)")
    names = ["floor-allocating", "getNumberOfFeeds", "getFeedProp", "getEquilibrium",
             "getSinglePhaseProperty", "getTwoPhaseProperty"]
    counts = Session("ours", calls=calls, repeats=1).count_allocations(names, ALLOCATION_COUNTER)
    gateway, floor, scilab = counts["floor-allocating"]
    table.add_count("counter check: benchFloorAllocating(), one std::string", floor,
                    "Scilab's own in the same call", scilab, None)
    labels = {"getNumberOfFeeds": "getNumberOfFeeds()", "getFeedProp": "getFeedProp(), 1 x 10",
              "getEquilibrium": "getEquilibrium(), five outputs",
              "getSinglePhaseProperty": "getSinglePhaseProperty(), 10 x 10",
              "getTwoPhaseProperty": "getTwoPhaseProperty(), valueShape 4, 10 x 10"}
    for name, label in labels.items():
        gateway, floor, scilab = counts[name]
        table.add_count(f"by the gateway: {label}", gateway, "Scilab's own in the same call", scilab, 0)


def block_io(table, quick):
    table.section("Request writing and reply reading alone (Google Benchmark)")
    out = run_program("vantorel-bench-block-io", ["--benchmark_format=json",
                                                  f"--benchmark_min_time={0.05 if quick else 0.5}"])
    results = {b["name"]: b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[b["time_unit"]]
               for b in json.loads(out)["benchmarks"]}
    for name, seconds in results.items():
        if name.endswith("/memcpy"):
            continue
        table.add(name, seconds, "ns", "memcpy of the same bytes", results[name + "/memcpy"])


def flashes(table, quick):
    table.section("TP flashes under each property model, beside the ideal model's (Google Benchmark)")
    out = run_program("vantorel-bench-flash", ["--benchmark_format=json",
                                               f"--benchmark_min_time={0.05 if quick else 0.5}"])
    results = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            raise SystemExit(f"{b['name']}: {b.get('error_message', 'failed')}")
        results[b["name"]] = b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[b["time_unit"]]
    for name, seconds in results.items():
        if not name.startswith("TPFlash/"):
            continue
        _, model, count = name.split("/")
        ideal = results[f"TPFlash/ideal/{count}"]
        table.add(f"{count} compounds, {model}: {1 / seconds:,.0f} flashes/s", seconds, "us",
                  f"ideal, {count} compounds: {1 / ideal:,.0f} flashes/s", ideal)
    real_mixture_flashes(table, results)


def real_mixture_flashes(table, results):
    """Real/<mixture>/<flash>/<model>: each beside the ideal model's TP or
    PVF flash of the same feed (a flash over two liquids, TP3, PVF3, PH3,
    beside the ideal TP or PVF)."""
    table.section("Flashes of real non-ideal mixtures, beside the ideal model's of the same feed")
    for name, seconds in results.items():
        if not name.startswith("Real/") or name.endswith("/ideal"):
            continue
        _, mixture, flash, model = name.split("/")
        baseline = "PVF" if flash.startswith("PVF") else "TP"
        ideal = results[f"Real/{mixture}/{baseline}/ideal"]
        table.add(f"{mixture}, {flash}, {model}: {1 / seconds:,.0f} flashes/s", seconds, "us",
                  f"ideal, {baseline}: {1 / ideal:,.0f} flashes/s", ideal)


def sweeps(table, runs, starts):
    """The flash drum example swept over its feed temperature on all CPUs,
    its runs in one kept Scilab per job slot and with one Scilab per run,
    beside the start-up of scilab-cli alone."""
    table.section(f"Sweeps: the flash drum example, {runs} runs on {os.cpu_count()} job slots")
    with tempfile.TemporaryDirectory() as directory:
        started = []
        for _ in range(starts):
            begin = time.perf_counter()
            subprocess.run([SCILAB, "-nb", "-quit", "-e", "quit"], cwd=directory, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            started.append(time.perf_counter() - begin)
        alone = statistics.median(started)
        example = os.path.join(ROOT, "examples", "flash_drum")

        def sweep(*options):
            begin = time.perf_counter()
            subprocess.run([HOST, "sweep", os.path.join(example, "unit.json"), os.path.join(example, "flash_drum.sce"),
                            "--vary", f"feeds[0].temperature=360:380:{runs}", "--csv",
                            os.path.join(directory, "sweep.csv"), *options],
                           cwd=directory, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
            return (time.perf_counter() - begin) / runs

        fresh, kept = sweep("--fresh-scilab"), sweep()
    table.add(f"a run, one Scilab per run (--fresh-scilab): {1 / fresh:,.0f} runs/s", fresh, "ms",
              "scilab-cli started alone (-e quit)", alone)
    table.add(f"a run, one Scilab per job slot: {1 / kept:,.0f} runs/s", kept, "ms",
              f"one Scilab per run: {1 / fresh:,.0f} runs/s", fresh, target=0.1)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--calls", type=int, default=200000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--sessions", type=int, default=3,
                        help="fresh Scilab sessions for the getNumberOfFeeds target")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--flashes-only", action="store_true", help="only the model's flash benchmark")
    args = parser.parse_args()
    if args.quick:
        args.calls, args.rounds, args.sessions = 20000, 1, 1

    print("Machine:", machine())
    sys.stdout.flush()
    table = Table()
    if args.flashes_only:
        flashes(table, args.quick)
        table.print()
        return
    kernel_floor(table, min(args.calls, 100000), args.rounds)
    pairs = pair_round_trips()
    own_cost(table, args.calls, args.rounds, args.sessions, pairs)
    round_trips(table, args.calls, args.rounds, args.sessions, pairs)
    large_replies(table, args.rounds, args.quick)
    system_calls(table, 200000 if not args.quick else 20000, 20000 if not args.quick else 2000)
    allocations(table, 2000 if not args.quick else 200)
    block_io(table, args.quick)
    flashes(table, args.quick)
    sweeps(table, 200, 10 if not args.quick else 3)
    table.print()
    print("Medians of", args.rounds, "rounds; one core: Scilab and the host under taskset -c", ONE_CORE)


if __name__ == "__main__":
    main()
