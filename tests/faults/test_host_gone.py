"""A host that is gone. Our host names its process on the ID file's second
line; the gateway watches it while it waits, so a host killed in the middle
of a call fails that call and every later one at once, with the library's
full 60 s wait. An ID file without the line keeps the wait and its question."""
import os
import signal
import time
import unittest

from peer import GENEROUS_WAIT, remove_objects, write_id
from support import CANCELED, HOST_ENDED, SHORT_WAIT_LIB, RunningScilab, ScilabTest, attempt, request, show

LATER_CALLS = ["getNumberOfProducts()", "getUnitOperationName()", "logMessage('x')"]


class HostGone(ScilabTest):
    def tearDown(self):
        if self.host:
            remove_objects(self.host.name)  # a killed host leaves them all
            self.host.stop()  # every test here kills it: its exit code says nothing
            self.host = None
        super().tearDown()

    def wait_for_requests(self, count):
        deadline = time.monotonic() + GENEROUS_WAIT
        while len(self.host.requests()) < count:
            self.assertLess(time.monotonic(), deadline, "the host never got the request")
            time.sleep(0.02)

    def test_killed_in_the_middle_of_a_call(self):
        self.serve(["ok i32 2", "never"])
        scilab = RunningScilab(self.dir, show("getNumberOfFeeds()") + attempt("getNumberOfFeeds()")
                               + "".join(attempt(c) for c in LATER_CALLS))
        self.wait_for_requests(2)
        # Not reaped until Scilab is done: the gateway meets a zombie first.
        os.kill(self.host.process.pid, signal.SIGKILL)
        lines = self.reached_the_end(scilab.finish())
        self.assertEqual(lines, ["VAL int32 int32(2)"] + [f"ERR {HOST_ENDED}"] * (1 + len(LATER_CALLS)))
        self.assertEqual(self.host.requests(), [request(13), request(13)])

    def test_killed_before_scilab_loads_the_gateway(self):
        self.serve(["ok i32 2"])
        self.host.process.kill()
        self.host.process.wait()
        lines = self.scilab("".join(attempt(c) for c in LATER_CALLS))
        self.assertEqual(lines, [f"ERR {HOST_ENDED}"] * len(LATER_CALLS))
        self.assertEqual(self.host.requests(), [])

    def test_without_the_process_line_the_wait_and_question_stay(self):
        self.serve(["ok i32 2"])
        write_id(self.dir, self.host.name + "\n")
        self.host.process.kill()
        self.host.process.wait()
        lines = self.scilab(attempt("getNumberOfFeeds()") + attempt("getNumberOfProducts()"), library=SHORT_WAIT_LIB)
        # No terminal: the question is answered Cancel; the second call waits
        # for the reply the first still owes.
        self.assertEqual(lines, [f"ERR {CANCELED}"] * 2)


if __name__ == "__main__":
    unittest.main()
