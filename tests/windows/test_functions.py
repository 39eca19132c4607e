"""Each built function through the gateway DLL against the Windows host: the
results, the messages and the request bytes the host received. The expected
bytes are the same for both word sizes."""
import unittest

from harness import SHORT_WAIT_GATEWAY, WineTest, request

# case: (host replies, driver calls, lines printed for the calls, requests)
CASES = {
    "getUnitOperationName": (
        ['ok text "Flash drum"'], ["call getUnitOperationName"],
        ["call getUnitOperationName", "  returned 0", '  out 1 = string 1x1 ["Flash drum"]'],
        [request(12)]),
    "getNumberOfFeeds": (
        ["ok i32 2"], ["call getNumberOfFeeds"],
        ["call getNumberOfFeeds", "  returned 0", "  out 1 = int32 1x1 [2]"],
        [request(13)]),
    "getNumberOfProducts": (
        ["ok i32 -1"], ["call getNumberOfProducts"],
        ["call getNumberOfProducts", "  returned 0", "  out 1 = int32 1x1 [-1]"],
        [request(14)]),
    "logMessage": (
        ["ok"], ['call logMessage "mixing done"'],
        ["call logMessage", "  returned 0"],
        [request(18, b"mixing done\0")]),
    "logMessage as a statement": (
        ["ok"], ['call out=0 logMessage "x"'],
        ["call logMessage", "  returned 0"],
        [request(18, b"x\0")]),
    "host failure text unchanged": (
        ['fail -3 "Unknown feed %s 100%"'], ["call getNumberOfFeeds"],
        ["call getNumberOfFeeds", "  returned 0", '  Scierror 999 "Unknown feed %s 100%\\n"'],
        [request(13)]),
    "vantorelInit sends nothing": (
        ["ok i32 1"], ['call vantorelInit 2 ["Vapor" "Liquid"]', "call getNumberOfFeeds"],
        ["call vantorelInit", "  returned 0",
         "call getNumberOfFeeds", "  returned 0", "  out 1 = int32 1x1 [1]"],
        [request(13)]),
    "refused vantorelInit blocks the rest": (
        [], ['call vantorelInit "two" ["Vapor"]', "call getNumberOfFeeds"],
        ["call vantorelInit", "  returned 0",
         '  Scierror 999 "vantorelInit: wrong type for input argument 1: an integer was expected\\n"',
         "call getNumberOfFeeds", "  returned 0",
         '  Scierror 999 "getNumberOfFeeds: Failed to initialize script DLL\\n"'],
        []),
    "wrong input count sends nothing": (
        [], ["call getNumberOfFeeds 1"],
        ["call getNumberOfFeeds", "  returned 0",
         '  check 77 "getNumberOfFeeds: Wrong number of input argument(s): 0 expected.\\n"'],
        []),
}

BUILT = ["vantorelInit", "logMessage", "getUnitOperationName", "getNumberOfFeeds", "getNumberOfProducts"]
REGISTER_ALL = [f"register {n}" for n in BUILT]


def call_lines(lines):
    """The lines from the first call on."""
    starts = [i for i, line in enumerate(lines) if line.startswith("call ")]
    return lines[starts[0]:] if starts else []


class Functions(WineTest):
    def test_cases(self):
        for case, (replies, calls, expected, requests) in CASES.items():
            with self.subTest(case):
                self.dir = self.subdir(case.replace(" ", "_"))
                host = self.serve(replies)
                lines = self.drive(REGISTER_ALL + calls)
                host.stop()
                self.host = None
                self.assertEqual(call_lines(lines), expected)
                self.assertEqual(host.requests(), requests)

    def test_host_that_never_answers(self):
        # The short-wait build; with no display the time-out question
        # cannot be shown, which counts as Cancel.
        self.serve(["never"])
        lines = self.drive(REGISTER_ALL + ["call getNumberOfFeeds"], gateway=SHORT_WAIT_GATEWAY)
        self.assertEqual(call_lines(lines), [
            "call getNumberOfFeeds", "  returned 0", '  Scierror 999 "Function call canceled on time-out\\n"'])
        self.assertEqual(self.host.requests(), [request(13)])


if __name__ == "__main__":
    unittest.main()
