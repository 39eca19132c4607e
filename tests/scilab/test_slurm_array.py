"""A sweep on a real, if small, cluster: sweep --emit-jobs --slurm writes
the job array's sbatch script, a single-node Slurm (Debian's slurm-wlm,
with munge for its credentials) runs it, and collect merges the array's
runs into the CSV a local sweep writes, byte for byte. The test starts the
controller, the node daemon and munged itself, configured and kept in its
own folder on ports of its own, and ends them."""
import os
import shutil
import signal
import socket
import subprocess
import time
import unittest

from scilab_harness import HOST, HostDirectoryTest

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
# Bounds against a hang only; nothing is timed.
BOUND = 300
DAEMONS = ("munged", "slurmctld", "slurmd")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@unittest.skipUnless(os.geteuid() == 0, "the node daemon runs jobs as root here (SlurmUser=root)")
class SlurmArray(HostDirectoryTest):
    def setUp(self):
        super().setUp()
        for daemon in DAEMONS:
            self.assertTrue(shutil.which(daemon) or os.path.exists(f"/usr/sbin/{daemon}"),
                            f"{daemon} is missing (scripts/install-deps.sh installs slurm-wlm and munge)")
        self.cluster = os.path.join(self.dir, "cluster")
        for folder in ("state", "spool", "munge"):
            os.makedirs(os.path.join(self.cluster, folder))
        os.chmod(os.path.join(self.cluster, "munge"), 0o700)
        self.env = dict(os.environ, SLURM_CONF=os.path.join(self.cluster, "slurm.conf"))
        self.daemons = []
        self.start_munge()
        self.start_slurm()

    def tearDown(self):
        for process in reversed(self.daemons):
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        super().tearDown()

    def daemon(self, *args):
        out = open(os.path.join(self.cluster, os.path.basename(args[0]) + ".out"), "w")
        self.addCleanup(out.close)
        process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, env=self.env)
        self.daemons.append(process)
        return process

    def start_munge(self):
        munge = os.path.join(self.cluster, "munge")
        self.socket = os.path.join(munge, "munge.socket")
        key = os.path.join(munge, "munge.key")
        subprocess.run(["/usr/sbin/mungekey", "--create", f"--keyfile={key}"], check=True, capture_output=True)
        self.daemon("/usr/sbin/munged", "--foreground", "--force", f"--socket={self.socket}", f"--key-file={key}",
                    f"--pid-file={munge}/munged.pid", f"--log-file={munge}/munged.log",
                    f"--seed-file={munge}/munged.seed")
        self.wait_for(lambda: os.path.exists(self.socket), "munged's socket")

    def start_slurm(self):
        node = socket.gethostname().split(".")[0]
        c = self.cluster
        with open(self.env["SLURM_CONF"], "w") as f:
            f.write(f"""ClusterName=vantorel-test
SlurmctldHost={node}(127.0.0.1)
SlurmctldPort={free_port()}
SlurmdPort={free_port()}
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket={self.socket}
StateSaveLocation={c}/state
SlurmdSpoolDir={c}/spool
SlurmctldPidFile={c}/slurmctld.pid
SlurmdPidFile={c}/slurmd.pid
SlurmctldLogFile={c}/slurmctld.log
SlurmdLogFile={c}/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MpiDefault=none
SwitchType=switch/none
NodeName={node} NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=sweeps Nodes={node} Default=YES MaxTime=INFINITE State=UP
""")
        self.daemon("/usr/sbin/slurmctld", "-D", "-i", "-f", self.env["SLURM_CONF"])
        self.daemon("/usr/sbin/slurmd", "-D", "-f", self.env["SLURM_CONF"], "-N", node)
        self.wait_for(lambda: subprocess.run(["sinfo", "--noheader", "--states=idle", "--format=%N"], env=self.env,
                                             capture_output=True, text=True).stdout.strip() == node,
                      "the node idle in its partition")

    def wait_for(self, condition, what):
        deadline = time.monotonic() + BOUND
        while time.monotonic() < deadline:
            if condition():
                return
            for process in self.daemons:
                self.assertIsNone(process.poll(), f"{process.args[0]} ended while waiting for {what}")
            time.sleep(0.2)
        self.fail(f"never came: {what}")

    def program(self, *args):
        return subprocess.run([HOST, *args], cwd=self.dir, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=BOUND, env=self.env)

    def test_a_job_array_runs_the_sweep_and_collect_merges_it_as_a_local_sweep(self):
        unit = os.path.join(EXAMPLES, "flash_drum", "unit.json")
        script = os.path.join(EXAMPLES, "flash_drum", "flash_drum.sce")
        vary = "feeds[0].pressure=90000:100000:4"
        local = os.path.join(self.dir, "local.csv")
        done = self.program("sweep", unit, script, "--vary", vary, "--csv", local, "--jobs", "2")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

        jobs = os.path.join(self.dir, "jobs.txt")
        done = self.program("sweep", unit, script, "--vary", vary, "--emit-jobs", jobs, "--slurm", "--timeout", "120")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        batch = os.path.join(self.dir, "jobs.sbatch")
        self.assertIn(f"sbatch '{batch}'", done.stdout)
        with open(batch) as f:
            text = f.read()
        for directive in ("#SBATCH --array=1-4", "#SBATCH --cpus-per-task=1", "#SBATCH --time=3"):
            self.assertIn(directive + "\n", text)
        with open(jobs) as f:
            self.assertTrue(all(" --timeout '120' " in line for line in f), "each run has the sweep's time-out")

        submitted = subprocess.run(["sbatch", "--wait", batch], cwd=self.dir, env=self.env, capture_output=True,
                                   text=True, timeout=BOUND)
        self.assertEqual(submitted.returncode, 0, submitted.stdout + submitted.stderr)
        runs = os.path.join(self.dir, "jobs.runs")
        self.assertEqual(sorted(f for f in os.listdir(runs) if f.startswith("slurm-")),
                         [f"slurm-{submitted.stdout.split()[-1]}_{i}.out" for i in range(1, 5)])

        merged = os.path.join(self.dir, "merged.csv")
        done = self.program("collect", runs, "--csv", merged)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(local) as a, open(merged) as b:
            self.assertEqual(b.read(), a.read(), "byte for byte")


class SlurmOption(HostDirectoryTest):
    def test_slurm_asks_for_a_job_file(self):
        done = subprocess.run([HOST, "sweep", os.path.join(EXAMPLES, "flash_drum", "unit.json"),
                               os.path.join(EXAMPLES, "flash_drum", "flash_drum.sce"), "--vary",
                               "feeds[0].temperature=360:370:2", "--csv", os.path.join(self.dir, "x.csv"), "--slurm"],
                              cwd=self.dir, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=BOUND)
        self.assertEqual(done.returncode, 2)
        self.assertIn("--slurm writes a job array: give --emit-jobs FILE", done.stderr)


if __name__ == "__main__":
    unittest.main()
