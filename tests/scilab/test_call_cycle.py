"""The call cycle against misbehaving hosts: silence, late and doubled
replies, and a block too small for what passes. Uses the library built with
a short reply wait; Scilab runs without a terminal, so every time-out
question is answered Cancel."""
import unittest

from scilab_harness import SHORT_WAIT_LIB, ScilabTest, attempt, request, show

CANCELED = "ERR Function call canceled on time-out"


class CallCycle(ScilabTest):
    def scilab_short(self, body):
        return self.scilab(body, library=SHORT_WAIT_LIB)

    def test_host_that_never_answers(self):
        self.serve(["never"])
        lines = self.scilab_short(attempt("getNumberOfFeeds()") + attempt("getNumberOfProducts()"))
        # The reply of the first call is still owed: the second sends nothing.
        self.assertEqual(lines, [CANCELED, CANCELED])
        self.assertEqual(self.host.requests(), [request(13)])

    def test_late_reply_is_never_taken_for_the_next(self):
        self.serve(["delay 1500 ok i32 5", "ok i32 7"])
        lines = self.scilab_short(attempt("getNumberOfFeeds()") + "sleep(2500);\n" + show("getNumberOfProducts()"))
        self.assertEqual(lines, [CANCELED, "VAL int32 int32(7)"])
        self.assertEqual(self.host.requests(), [request(13), request(14)])

    def test_doubled_reply_signal_does_not_answer_the_next_call(self):
        self.serve(["twice ok i32 3", "delay 300 ok i32 4"])
        lines = self.scilab(show("getNumberOfFeeds()") + "sleep(300);\n" + show("getNumberOfFeeds()"))
        self.assertEqual(lines, ["VAL int32 int32(3)", "VAL int32 int32(4)"])


class BlockBounds(ScilabTest):
    def test_request_that_does_not_fit_is_not_sent(self):
        self.serve(["ok"], size=64)
        lines = self.scilab(attempt("logMessage(strcat(repmat('x', 1, 59)))")
                            + attempt("logMessage(strcat(repmat('x', 1, 60)))"))
        self.assertEqual(lines, ["OK", "ERR logMessage: the request does not fit in the shared memory block"])
        self.assertEqual(self.host.requests(), [request(18, b"x" * 59 + b"\0")])

    def test_reply_running_past_the_block(self):
        self.serve(["ok fill 41", "reply 2 fill 42"], size=64)
        lines = self.scilab(attempt("getUnitOperationName()") + attempt("getNumberOfFeeds()"))
        self.assertEqual(lines, [
            "ERR getUnitOperationName: the reply runs past the end of the shared memory block",
            "ERR getNumberOfFeeds: the reply runs past the end of the shared memory block",
        ])

    def test_count_past_a_block_of_four_bytes(self):
        self.serve(["ok"], size=4)
        lines = self.scilab(attempt("getNumberOfFeeds()"))
        self.assertEqual(lines, ["ERR getNumberOfFeeds: the reply runs past the end of the shared memory block"])
        self.assertEqual(self.host.requests(), [request(13)])


if __name__ == "__main__":
    unittest.main()
