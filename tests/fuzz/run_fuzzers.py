#!/usr/bin/env python3
"""Runs fuzz targets of a fuzz build tree side by side, each for the time
given, and says how many inputs each ran.

    run_fuzzers.py --build build/fuzz [--seconds N] [TARGET ...]

With no TARGET, all of them. Each target grows its corpus in
BUILD/corpus-TARGET, starting from the committed seeds in seeds/TARGET,
which it never writes; what it finds (a crash, a leak, a time-out) goes to
BUILD/findings-TARGET/, and its output to BUILD/fuzz-TARGET.log. A target
runs in BUILD/work-TARGET, where setReport writes its report file. The exit
code is 0 when no target found anything.
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TARGETS = ["gateway_replies", "id_file", "host_parsers", "unit_file", "emulator_answers"]
# libFuzzer's own bounds for one input, so that a hang or a runaway
# allocation is a finding rather than a stuck run.
INPUT_TIMEOUT_S = 10
RSS_LIMIT_MB = 2048


def start(build, target, seconds):
    corpus, findings, work = (os.path.join(build, f"{kind}-{target}") for kind in ("corpus", "findings", "work"))
    for directory in (corpus, findings, work):
        os.makedirs(directory, exist_ok=True)
    log = open(os.path.join(build, f"fuzz-{target}.log"), "w")
    command = [os.path.join(build, "tests", "fuzz", f"fuzz_{target}"),
               f"-max_total_time={seconds}", f"-timeout={INPUT_TIMEOUT_S}", f"-rss_limit_mb={RSS_LIMIT_MB}",
               "-print_final_stats=1", f"-artifact_prefix={findings}{os.sep}",
               corpus, os.path.join(HERE, "seeds", target)]
    return subprocess.Popen(command, cwd=work, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT), log


def executions(log_path):
    """(inputs run, seconds) from libFuzzer's final statistics, or None."""
    with open(log_path, errors="replace") as f:
        text = f.read()
    runs = re.search(r"stat::number_of_executed_units: (\d+)", text)
    done = re.search(r"Done \d+ runs in (\d+) second", text)
    return (int(runs.group(1)), int(done.group(1)) if done else None) if runs else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the fuzz build tree")
    parser.add_argument("--seconds", type=int, default=60, help="how long each target runs")
    parser.add_argument("targets", nargs="*", metavar="TARGET", help=", ".join(TARGETS))
    args = parser.parse_args()
    unknown = [t for t in args.targets if t not in TARGETS]
    if unknown:
        parser.error("unknown target " + ", ".join(unknown))
    build = os.path.abspath(args.build)

    running = {target: start(build, target, args.seconds) for target in args.targets or TARGETS}
    failed = []
    for target, (process, log) in running.items():
        code = process.wait()
        log.close()
        log_path = log.name
        stats = executions(log_path)
        corpus = len(os.listdir(os.path.join(build, f"corpus-{target}")))
        if stats:
            runs, seconds = stats
            rate = f", {runs // seconds} per second" if seconds else ""
            print(f"{target}: {runs} inputs in {seconds} s{rate}; corpus {corpus} files")
        if code != 0:
            failed.append(target)
            print(f"{target}: libFuzzer exited with {code}; findings in {build}/findings-{target}/; its log ends:")
            with open(log_path, errors="replace") as f:
                print("".join(f.readlines()[-60:]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
