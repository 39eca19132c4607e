"""getEquilibrium, getEquilibriumProperty and the equilibrium reply (also
getFeedEquilibrium's) through real Scilab and the scripted host."""
import struct
import unittest

from scilab_harness import ScilabTest, attempt, request, show

INIT = "vantorelInit(2, ['A' 'B']);\n"
EQUILIBRIUM = "getEquilibrium([0.4 0.6], 'T', 300, 'P', 101325)"

# Phases 2 and 1 of two compounds: the phase values, then compound 1 in both
# phases, compound 2 in both, then the two single values. Output 1 needs the
# reply up to byte 16, output 3 up to 64, output 5 up to 80.
REPLY = "ok i32 2 i32 2 i32 1 f64s 0.25 0.75 f64s 1 2 3 4 f64 350 f64 101325"
NAMES = ["p", "v", "x", "a", "b", "c"]


def f64(*values):
    return struct.pack(f"<{len(values)}d", *values)


def texts(*values):
    return b"".join(v.encode() + b"\0" for v in values)


def outputs(k):
    """The left-hand side of a call asking for k outputs."""
    return "[" + ", ".join(NAMES[:k]) + "]"


def show_all(k):
    return "".join(show(name) for name in NAMES[:k])


class EquilibriumRequests(ScilabTest):
    def test_get_equilibrium_with_two_compounds(self):
        self.serve(["ok i32 0"] * 2, compounds=2)
        body = INIT + attempt(EQUILIBRIUM) + attempt("getEquilibrium([0.4; 0.6], 'T', 300, 'P', 101325)")
        self.assertEqual(self.scilab(body), ["OK", "OK"])
        row, column = self.host.requests()
        # 0.4 at 4, 0.6 at 12, the values at 20 and 28, the names from 36.
        self.assertEqual(row, request(16, f64(0.4, 0.6, 300, 101325) + texts("T", "P")))
        self.assertEqual(row[36:], b"T\0P\0")
        self.assertEqual(column, row)
        self.assertEqual(self.host.fields()[0], {"request": 16, "composition": [0.4, 0.6], "specValue1": 300.0,
                                                 "specValue2": 101325.0, "specName1": "T", "specName2": "P"})

    def test_get_equilibrium_property_sends_the_name_last(self):
        self.serve(["ok f64 -1234.5", "ok f64 0.125"], compounds=2)
        body = (INIT + show("getEquilibriumProperty('enthalpy', [0.4 0.6], 'T', 300, 'P', 101325)")
                + show("getEquilibriumProperty('', [0.4; 0.6], '', 1, '', 2)"))
        self.assertEqual(self.scilab(body), ["VAL constant -1234.5", "VAL constant 0.125"])
        named, unnamed = self.host.requests()
        self.assertEqual(named, request(17, f64(0.4, 0.6, 300, 101325) + texts("T", "P", "enthalpy")))
        fields = self.host.fields()[0]
        self.assertEqual(list(fields), ["request", "composition", "specValue1", "specValue2", "specName1",
                                        "specName2", "propertyName"])
        self.assertEqual(fields["propertyName"], "enthalpy")
        # Three empty texts: three NULs at 20 + 8 * 2, and the request ends there.
        self.assertEqual(unnamed, request(17, f64(0.4, 0.6, 1, 2) + b"\0\0\0"))


class EquilibriumReply(ScilabTest):
    def test_five_results_labels_in_reply_order(self):
        self.serve([REPLY] * 2, compounds=2)
        body = (INIT + f"{outputs(5)} = {EQUILIBRIUM};\n" + show_all(5)
                + f"{outputs(5)} = getFeedEquilibrium(1);\n" + show_all(5))
        expected = ['VAL string ["B";"A"]', "VAL constant [0.25;0.75]", "VAL constant [1,3;2,4]",
                    "VAL constant 350", "VAL constant 101325"]
        self.assertEqual(self.scilab(body), expected * 2)

    def test_repeated_position_gives_the_label_twice(self):
        self.serve(["ok i32 3 i32 1 i32 1 i32 2"])
        self.assertEqual(self.scilab(INIT + show("getFeedEquilibrium(1)")), ['VAL string ["A";"A";"B"]'])

    def test_zero_phases(self):
        self.serve(["ok i32 0 f64 7.5 f64 -0.25"])
        # No labels: [], as Scilab's own functions give (an empty string
        # matrix takes strcat down).
        body = (INIT + f"{outputs(5)} = getFeedEquilibrium(1);\n"
                + "mprintf(\"%s %d\\n\", typeof(p), size(p, '*'));\n" + "".join(show(n) for n in NAMES[1:5]))
        self.assertEqual(self.scilab(body), ["constant 0", "VAL constant []", "VAL constant []", "VAL constant 7.5",
                                             "VAL constant -0.25"])

    def check_reply_cut_after(self, k, size):
        # The block ends where output k's data end: k outputs work, k + 1 run past.
        self.serve([REPLY] * 2, size=size, compounds=2)
        body = (INIT + attempt(f"{outputs(k)} = getFeedEquilibrium(1)") + show(NAMES[k - 1])
                + attempt(f"{outputs(k + 1)} = getFeedEquilibrium(1)"))
        return self.scilab(body)

    def test_one_output_reads_only_the_positions(self):
        self.assertEqual(self.check_reply_cut_after(1, 16), [
            "OK", 'VAL string ["B";"A"]',
            "ERR getFeedEquilibrium: the reply runs past the end of the shared memory block"])

    def test_three_outputs_read_up_to_the_compound_values(self):
        self.assertEqual(self.check_reply_cut_after(3, 64), [
            "OK", "VAL constant [1,3;2,4]",
            "ERR getFeedEquilibrium: the reply runs past the end of the shared memory block"])

    def test_five_outputs_read_the_whole_reply(self):
        lines = self.check_reply_cut_after(5, 80)
        self.assertEqual(lines[:2], ["OK", "VAL constant 101325"])
        self.assertTrue(lines[2].startswith("ERR ") and "Wrong number of output" in lines[2], lines)
        self.assertEqual(len(self.host.requests()), 1)

    def test_replies_the_context_cannot_name(self):
        self.serve(["ok i32 2 i32 1 i32 0", "ok i32 1 i32 3", "ok i32 -2", "ok i32 100"], size=64, compounds=2)
        body = (INIT + attempt("[p, v] = getFeedEquilibrium(1)") + attempt(f"[p, v] = {EQUILIBRIUM}")
                + attempt("p = getFeedEquilibrium(1)") + attempt("p = getFeedEquilibrium(1)")
                + "mprintf(\"%d\\n\", exists('p') + exists('v'));\n")
        self.assertEqual(self.scilab(body), [
            "ERR getFeedEquilibrium: the reply names phase 0, but vantorelInit declared 2 phase names",
            "ERR getEquilibrium: the reply names phase 3, but vantorelInit declared 2 phase names",
            "ERR getFeedEquilibrium: the reply gives a negative number of phases (-2)",
            "ERR getFeedEquilibrium: the reply runs past the end of the shared memory block",
            "0"])

    def test_host_failure_text(self):
        self.serve(['fail 3 "Flash did not converge"'])
        self.assertEqual(self.scilab(INIT + attempt(f"{outputs(5)} = {EQUILIBRIUM}")),
                         ["ERR Flash did not converge"])


class BeforeVantorelInit(ScilabTest):
    def test_no_compounds_and_no_phase_names(self):
        self.serve(["ok i32 0 f64 1 f64 2", "ok i32 1 i32 1"])
        body = (attempt("[p, v, x, a] = getFeedEquilibrium(1)") + show("a") + attempt("p = getFeedEquilibrium(1)")
                + attempt("getEquilibrium([], 'T', 300, 'P', 101325)")
                + attempt("getEquilibrium(1, 'T', 300, 'P', 101325)")
                + attempt("getEquilibriumProperty('H', 1, 'T', 300, 'P', 101325)"))
        self.assertEqual(self.scilab(body), [
            "OK", "VAL constant 1",
            "ERR getFeedEquilibrium: the reply names phase 1, but vantorelInit declared 0 phase names",
            "ERR getEquilibrium: invalid number of values for argument 1",
            "ERR getEquilibrium: invalid number of values for argument 1",
            "ERR getEquilibriumProperty: invalid number of values for argument 2"])
        self.assertEqual(len(self.host.requests()), 2)


class EquilibriumArguments(ScilabTest):
    def test_messages_and_nothing_sent(self):
        def eq(composition="[0.4 0.6]", name1="'T'", value1="300", name2="'P'", value2="101325"):
            return f"getEquilibrium({composition}, {name1}, {value1}, {name2}, {value2})"

        def prop(name="'H'", composition="[0.4 0.6]", name1="'T'", value1="300", name2="'P'", value2="101325"):
            return f"getEquilibriumProperty({name}, {composition}, {name1}, {value1}, {name2}, {value2})"

        cases = [
            (eq(composition="[]"), "getEquilibrium: invalid number of values for argument 1"),
            (eq(composition="[0.2 0.3 0.5]"), "getEquilibrium: invalid number of values for argument 1"),
            (eq(composition="'x'"), "getEquilibrium: unexpected data type for input argument 1"),
            (eq(composition="int32([1 2])"), "getEquilibrium: unexpected data type for input argument 1"),
            (eq(composition="[1 2] * %i"),
             "getEquilibrium: unexpected complex data for input argument 1; real data expected"),
            (eq(name1="300"), "getEquilibrium: wrong type for input argument 2: a string was expected"),
            (eq(value1="int32(300)"), "getEquilibrium: unexpected data type for input argument 3"),
            (eq(value1="[300 310]"), "getEquilibrium: expected a scalar for input argument 3"),
            (eq(name2="['P' 'T']"), "getEquilibrium: expected string for argument 4"),
            (eq(value2="int32(300)"), "getEquilibrium: unexpected data type for input argument 5"),
            (eq(value2="1 + %i"),
             "getEquilibrium: unexpected complex data for input argument 5; real data expected"),
            (prop(name="1"), "getEquilibriumProperty: wrong type for input argument 1: a string was expected"),
            (prop(name="['H'; 'S']"), "getEquilibriumProperty: expected string for argument 1"),
            (prop(composition="[]"), "getEquilibriumProperty: invalid number of values for argument 2"),
            (prop(composition="0.4"), "getEquilibriumProperty: invalid number of values for argument 2"),
            (prop(composition="%t"), "getEquilibriumProperty: unexpected data type for input argument 2"),
            (prop(name1="%f"), "getEquilibriumProperty: wrong type for input argument 3: a string was expected"),
            (prop(value1="int32(300)"), "getEquilibriumProperty: unexpected data type for input argument 4"),
            (prop(name2="2"), "getEquilibriumProperty: wrong type for input argument 5: a string was expected"),
            (prop(value2="[1; 2]"), "getEquilibriumProperty: expected a scalar for input argument 6"),
        ]
        self.serve([])
        self.assertEqual(self.scilab(INIT + "".join(attempt(s) for s, _ in cases)), ["ERR " + m for _, m in cases])
        self.assertEqual(self.host.requests(), [])


if __name__ == "__main__":
    unittest.main()
