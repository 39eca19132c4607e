"""Replies whose counts or lengths run past a small block, from the reference
host: every one is refused with the same message, nothing is read outside
the block, and Scilab goes on."""
import unittest

from support import ScilabTest, attempt

PAST = "the reply runs past the end of the shared memory block"
COMPOUNDS = 1000  # far more values per compound than a 64-byte block holds

# (call, reply line): each reply claims more than the block holds.
CASES = [
    ("getUnitOperationName()", "ok fill 41"),                        # a text without its NUL
    ("getParameter('p')", "ok i32 3 fill 41"),                       # a text parameter, the same
    ("getCompoundConstant('name')", "ok i32 1 fill 00"),              # a text per compound: N NULs
    ("getCompoundConstant('mw')", "ok i32 0"),                       # a number per compound
    ("getFeedProp(1, 'k')", "ok i32 2"),                             # N x N numbers
    ("getTDependentProperty('p', 300)", "ok"),                      # N numbers, none there
    ("getFeedEquilibrium(1)", "ok i32 2147483647"),                  # phase indices
    ("[p, f, x] = getFeedEquilibrium(1)", "ok i32 1 i32 1 fill 00"),  # fractions and N columns
    ("getNumberOfFeeds()", "reply 3 fill 42"),                       # a failure text without its NUL
]


def function_of(call):
    return call.split("=")[-1].split("(")[0].strip()


class ReplyBounds(ScilabTest):
    def test_counts_and_lengths_past_the_block(self):
        self.serve([reply for _, reply in CASES], size=64, compounds=COMPOUNDS)
        lines = self.scilab(f"vantorelInit({COMPOUNDS}, 'vapour');\n" + "".join(attempt(c) for c, _ in CASES))
        self.assertEqual(lines, [f"ERR {function_of(call)}: {PAST}" for call, _ in CASES])


if __name__ == "__main__":
    unittest.main()
