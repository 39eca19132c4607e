"""ExitWatch against a double of the full Scilab's exit that hangs in its
Tcl module: the stuck exit ends with the status it was exiting with, and a
Scilab that is only idle is left alone."""
import os
import signal
import subprocess
import unittest

from scilab_exit import ExitWatch

STUCK_EXIT_SCILAB = os.environ["VANTOREL_STUCK_EXIT_SCILAB"]
IDLE_SECONDS = 1


def start(*arguments):
    return subprocess.Popen(["setsid", STUCK_EXIT_SCILAB, *arguments], stdin=subprocess.DEVNULL)


class ExitWatchTest(unittest.TestCase):
    def test_a_stuck_exit_ends_with_its_status(self):
        for status in (0, 3):
            with self.subTest(status=status):
                process = start("exit", str(status))
                try:
                    with ExitWatch(process.pid, idle_seconds=IDLE_SECONDS) as watch:
                        code = process.wait(timeout=120)
                finally:
                    if process.poll() is None:
                        os.killpg(process.pid, signal.SIGKILL)
                        process.wait()
                self.assertEqual(code, status)
                self.assertEqual(watch.woken, [process.pid])

    def test_an_idle_scilab_is_left_alone(self):
        process = start("idle")
        try:
            with ExitWatch(process.pid, idle_seconds=IDLE_SECONDS) as watch:
                with self.assertRaises(subprocess.TimeoutExpired):
                    process.wait(timeout=10 * IDLE_SECONDS)
            self.assertEqual(watch.woken, [])
        finally:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


if __name__ == "__main__":
    unittest.main()
