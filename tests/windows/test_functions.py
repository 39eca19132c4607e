"""Each built function through the gateway DLL against the Windows host: the
results, the messages and the request bytes the host received. The expected
bytes are the same for both word sizes."""
import unittest

import os

from harness import FUNCTION_NAMES, SHORT_WAIT_GATEWAY, WineTest, request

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
    # The second signal of the first reply, set while the script sleeps, is
    # no reply to the second call, which waits past its spin for the late one.
    "doubled reply signal answers one call": (
        ["twice ok i32 3", "delay 300 ok i32 4"], ["call getNumberOfFeeds", "sleep 300", "call getNumberOfFeeds"],
        ["call getNumberOfFeeds", "  returned 0", "  out 1 = int32 1x1 [3]",
         "call getNumberOfFeeds", "  returned 0", "  out 1 = int32 1x1 [4]"],
        [request(13), request(13)]),
    "wrong input count sends nothing": (
        [], ["call getNumberOfFeeds 1"],
        ["call getNumberOfFeeds", "  returned 0",
         '  check 77 "getNumberOfFeeds: Wrong number of input argument(s): 0 expected.\\n"'],
        []),
}

INIT = 'call vantorelInit 2 ["Vapor" "Liquid"]'
INIT_LINES = ["call vantorelInit", "  returned 0"]
EQUILIBRIUM_REPLY = "ok i32 2 i32 2 i32 1 f64 0.3 f64 0.7 f64 0.1 f64 0.9 f64 0.2 f64 0.8 f64 350 f64 101325"
EQUILIBRIUM_OUT = ['  out 1 = string 2x1 ["Liquid" "Vapor"]', "  out 2 = double 2x1 [0.29999999999999999 0.69999999999999996]",
                   "  out 3 = double 2x2 [0.10000000000000001 0.90000000000000002 0.20000000000000001 0.80000000000000004]",
                   "  out 4 = double 1x1 [350]", "  out 5 = double 1x1 [101325]"]

# The functions of feeds, products and thermodynamics, with two compounds:
# each call's results as the DLL hands them to Scilab.
CONTEXT_CASES = {
    "getFeedProp": (
        ["ok i32 1 f64 0.25 f64 0.75"], ['call getFeedProp 1 "fraction"'],
        ["call getFeedProp", "  returned 0", "  out 1 = double 1x2 [0.25 0.75]"]),
    "getFeedEquilibrium": (
        [EQUILIBRIUM_REPLY], ["call out=5 getFeedEquilibrium 1"],
        ["call getFeedEquilibrium", "  returned 0"] + EQUILIBRIUM_OUT),
    "setProduct": (
        ["ok"], ['call setProduct 1 1.5 real(0.25,0.75) "temperature" 350 "pressure" 101325'],
        ["call setProduct", "  returned 0"]),
    "getCompoundConstant as texts": (
        ['ok i32 1 text "71-43-2" text "108-88-3"'], ['call getCompoundConstant "casRegistryNumber"'],
        ["call getCompoundConstant", "  returned 0", '  out 1 = string 2x1 ["71-43-2" "108-88-3"]']),
    "getTDependentProperty": (
        ["ok f64 91000 f64 37000"], ['call getTDependentProperty "vaporPressure" 350'],
        ["call getTDependentProperty", "  returned 0", "  out 1 = double 1x2 [91000 37000]"]),
    "getPDependentProperty": (
        ["ok f64 353.25 f64 383.75"], ['call getPDependentProperty "boilingPointTemperature" 101325'],
        ["call getPDependentProperty", "  returned 0", "  out 1 = double 1x2 [353.25 383.75]"]),
    "getSinglePhaseProperty": (
        ["ok i32 2 f64 1 f64 2 f64 3 f64 4"], ['call getSinglePhaseProperty "fugacity" "Vapor" 350 101325 real(0.25,0.75)'],
        ["call getSinglePhaseProperty", "  returned 0", "  out 1 = double 2x2 [1 2 3 4]"]),
    "getTwoPhaseProperty": (
        ["ok i32 3 f64 2.5 f64 0.5 f64 1.5 f64 -0.5"],
        ['call out=2 getTwoPhaseProperty "kvalue" "Vapor" "Liquid" 350 101325 real(0.6,0.4) real(0.25,0.75)'],
        ["call getTwoPhaseProperty", "  returned 0", "  out 1 = double 1x2 [2.5 0.5]", "  out 2 = double 1x2 [1.5 -0.5]"]),
    "getPropertyUnitOfMeasure": (
        ['ok text "J/mol"'], ['call getPropertyUnitOfMeasure "enthalpy"'],
        ["call getPropertyUnitOfMeasure", "  returned 0", '  out 1 = string 1x1 ["J/mol"]']),
    "getEquilibrium": (
        [EQUILIBRIUM_REPLY], ['call out=5 getEquilibrium real(0.25,0.75) "pressure" 101325 "vaporFraction" 0.5'],
        ["call getEquilibrium", "  returned 0"] + EQUILIBRIUM_OUT),
    "getEquilibriumProperty": (
        ["ok f64 -2000.5"], ['call getEquilibriumProperty "enthalpy" real(0.25,0.75) "pressure" 101325 "temperature" 360'],
        ["call getEquilibriumProperty", "  returned 0", "  out 1 = double 1x1 [-2000.5]"]),
}

# The parameters, with each value kind.
PARAMETER_CASES = {
    "getParameter real": (["ok i32 0 f64 -1250.5"], ['call getParameter "Duty"'],
                          ["call getParameter", "  returned 0", "  out 1 = double 1x1 [-1250.5]"]),
    "getParameter integer": (["ok i32 1 i32 7"], ['call getParameter "Stages"'],
                             ["call getParameter", "  returned 0", "  out 1 = int32 1x1 [7]"]),
    "getParameter boolean": (["ok i32 2 i32 1"], ['call getParameter "Adiabatic"'],
                             ["call getParameter", "  returned 0", "  out 1 = boolean 1x1 [1]"]),
    "getParameter text": (['ok i32 3 text "flash"'], ['call getParameter "Mode"'],
                          ["call getParameter", "  returned 0", '  out 1 = string 1x1 ["flash"]']),
    "setParameter": (["ok"], ['call setParameter "Stages" int32(7)'], ["call setParameter", "  returned 0"]),
}

REGISTER_ALL = [f"register {n}" for n in FUNCTION_NAMES]


def call_lines(lines):
    """The lines from the first call on."""
    starts = [i for i, line in enumerate(lines) if line.startswith("call ")]
    return lines[starts[0]:] if starts else []


class Functions(WineTest):
    def test_cases(self):
        top = self.dir
        for case, (replies, calls, expected, requests) in CASES.items():
            with self.subTest(case):
                # Beside the other cases, not inside the last one: nested,
                # the paths outgrow what Windows takes.
                self.dir = top
                self.dir = self.subdir(case.replace(" ", "_"))
                host = self.serve(replies)
                lines = self.drive(REGISTER_ALL + calls)
                host.stop()
                self.host = None
                self.assertEqual(call_lines(lines), expected)
                self.assertEqual(host.requests(), requests)

    def test_every_other_function_once(self):
        cases = [(case, replies, [INIT] + calls, INIT_LINES + expected, 2)
                 for case, (replies, calls, expected) in CONTEXT_CASES.items()]
        cases += [(case, replies, calls, expected, 0) for case, (replies, calls, expected) in PARAMETER_CASES.items()]
        top = self.dir
        for case, replies, calls, expected, compounds in cases:
            with self.subTest(case):
                self.dir = top
                self.dir = self.subdir(case.replace(" ", "_"))
                host = self.serve(replies, compounds=compounds)
                lines = self.drive(REGISTER_ALL + calls)
                host.stop()
                self.host = None
                self.assertEqual(call_lines(lines), expected)
                self.assertEqual(len(host.requests()), 1)

    def test_report_file_is_read_by_the_host_then_deleted(self):
        kept = self.subdir("kept")
        self.serve(["ok"], keep_reports=kept)
        lines = self.drive(REGISTER_ALL + ['call setReport "Balance" ["in = out" "" "caf\u00e9"]'])
        self.assertEqual(call_lines(lines), ["call setReport", "  returned 0"])
        self.assertEqual(self.host.requests(), [request(3, b"Balance\0")])
        with open(os.path.join(kept, "report-1.txt"), "rb") as f:
            self.assertEqual(f.read(), "in = out\r\n\r\ncaf\u00e9\r\n".encode())
        self.assertFalse(os.path.exists(os.path.join(self.dir, "Report.txt")))

    def test_report_through_a_hard_link_leaves_the_other_file_alone(self):
        other = os.path.join(self.dir, "other.txt")
        with open(other, "w") as f:
            f.write("keep me")
        os.link(other, os.path.join(self.dir, "Report.txt"))
        kept = self.subdir("kept")
        self.serve(["ok"], keep_reports=kept)
        lines = self.drive(REGISTER_ALL + ['call setReport "T" ["a" "b"]'])
        self.assertEqual(call_lines(lines), ["call setReport", "  returned 0"])
        with open(os.path.join(kept, "report-1.txt"), "rb") as f:
            self.assertEqual(f.read(), b"a\r\nb\r\n")
        with open(other) as f:
            self.assertEqual(f.read(), "keep me")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "Report.txt")))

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
