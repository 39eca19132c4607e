"""Replies with nothing in them: no texts where texts were asked for, and a
failure without a text. Each result goes through Scilab's own functions
(strcat, size, lasterror), which an empty string matrix or an error without
a message takes down: there are none."""
import unittest

from support import ScilabTest

NO_MESSAGE = "the unit operation reported a failure without a message"


def used(call):
    """call's result through strcat and size, or its error through lasterror and strcat."""
    return (f"try\n  v__ = {call};\n"
            "  mprintf(\"VAL %s %s %s\\n\", typeof(v__), sci2exp(size(v__)), sci2exp(strcat(v__, \",\")));\n"
            "catch\n  mprintf(\"ERR %s\\n\", strcat(lasterror(), \"|\"));\nend\n")


# (script context, call, host's reply, line printed)
CASES = [
    ("", "getCompoundConstant('casRegistryNumber')", "ok i32 1", "VAL constant [0,0] []"),
    ("", "getFeedEquilibrium(1)", "ok i32 0 f64 300 f64 1e5", "VAL constant [0,0] []"),
    ("vantorelInit(2, ['vapour', 'liquid']);", "getEquilibrium([0.5, 0.5], 'T', 300, 'P', 1e5)",
     "ok i32 0 f64 300 f64 1e5", "VAL constant [0,0] []"),
    ("", "getNumberOfFeeds()", 'fail 7 ""', f"ERR getNumberOfFeeds: {NO_MESSAGE}"),
    ("", "getUnitOperationName()", 'fail -1 ""', f"ERR getUnitOperationName: {NO_MESSAGE}"),
]


class EmptyReplies(ScilabTest):
    def test_nothing_in_a_reply_is_still_a_value_scilab_takes(self):
        self.serve([reply for _, _, reply, _ in CASES])
        lines = self.scilab("".join(context + "\n" + used(call) for context, call, _, _ in CASES))
        self.assertEqual(lines, [line for _, _, _, line in CASES])


if __name__ == "__main__":
    unittest.main()
