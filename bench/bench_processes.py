"""The processes the benchmark runs: the hosts, real scilab-cli, and the
benchmark's own programs, each on all CPUs or pinned to a set of them."""
import os
import signal
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(os.environ.get("VANTOREL_BUILD", os.path.join(ROOT, "build", "linux")))
BENCH = os.path.join(BUILD, "bench")
SCILAB = os.environ.get("SCILAB_CLI", "scilab-cli")
HOST = os.path.join(BUILD, "vantorel-host")

# The loaders of the gateway as shipped and of the same sources without the
# spin (the waits as they were before it).
GATEWAY = os.path.join(BUILD, "loader.sce")
GATEWAY_NO_SPIN = os.path.join(BENCH, "loader.sce")
FLOOR_LIBRARY = os.path.join(BENCH, "libvantorel_bench_floor.so")
ALLOCATION_COUNTER = os.path.join(BENCH, "libvantorel_bench_allocation_counter.so")

# The hosts: ours, ours without the spin, one that blocks in plain sem_wait,
# and the same spinning: an independent host that only reads its request
# and writes its reply.
HOSTS = {
    "ours": [HOST, "serve"],
    "ours-no-spin": [os.path.join(BENCH, "vantorel-bench-host-nospin"), "serve"],
    "plain": [os.path.join(BENCH, "vantorel-bench-plain-host")],
    "plain-spinning": [os.path.join(BENCH, "vantorel-bench-plain-host"), "--spin"],
}


def pinned(command, cpus):
    """command, run on the CPUs given as taskset takes them (None: all)."""
    return command if cpus is None else ["taskset", "-c", cpus] + command


class Host:
    """One host serving directory with the reply file replies."""

    def __init__(self, kind, directory, replies, size, compounds, cpus=None):
        # Serving only: the record file is for tests.
        command = HOSTS[kind] + ["--dir", directory, "--size", str(size), "--replies", replies,
                                 "--compounds", str(compounds)]
        self.process = subprocess.Popen(pinned(command, cpus), stdout=subprocess.PIPE,
                                        stdin=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("ready "):
            self.stop()
            raise RuntimeError(f"{kind} host did not start: {line!r}")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def run_scilab(directory, script_text, cpus=None, preload=None, timeout=3600, wrapper=()):
    """Runs a Scilab script in directory with no terminal; returns its lines.
    preload: a library for LD_PRELOAD; wrapper: a command that runs Scilab
    (strace)."""
    script = os.path.join(directory, "bench.sce")
    with open(script, "w") as f:
        f.write(script_text)
    env = dict(os.environ)
    if preload:
        env["LD_PRELOAD"] = preload
    completed = subprocess.run(pinned(["setsid", *wrapper, SCILAB, "-nb", "-quit", "-f", script], cpus),
                               cwd=directory, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True, timeout=timeout, env=env)
    return completed.stdout.splitlines()


def run_program(name, args, cpus=None, timeout=3600):
    """One of the benchmark's programs; returns what it printed."""
    completed = subprocess.run(pinned([os.path.join(BENCH, name)] + args, cpus), stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, timeout=timeout, check=True)
    return completed.stdout
