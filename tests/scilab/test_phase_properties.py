"""Mixture properties of one phase and of two phases through real Scilab and
the scripted host: getSinglePhaseProperty and getTwoPhaseProperty."""
import struct
import unittest

from scilab_harness import ScilabTest, attempt, request, show

INIT2 = "vantorelInit(2, ['vapour' 'liquid']);\n"
PAST = "the reply runs past the end of the shared memory block"


def f64(*values):
    return struct.pack(f"<{len(values)}d", *values)


def single(fractions="[0.25 0.75]", t="350", p="101325", name="'enthalpy'", phase="'vapour'"):
    return f"getSinglePhaseProperty({name}, {phase}, {t}, {p}, {fractions})"


def two(fractions1="[0.25 0.75]", fractions2="[0.5 0.5]", t="350", p="101325", name="'kvalue'"):
    return f"getTwoPhaseProperty({name}, 'vapour', 'liquid', {t}, {p}, {fractions1}, {fractions2})"


def show_pair(call):
    """Scilab lines that ask call for two results and print both, or the error."""
    return attempt(f"[a__, b__] = {call}; mprintf(\"PAIR %s %s\\n\", sci2exp(a__), sci2exp(b__))")


class Requests(ScilabTest):
    def test_single_phase_request(self):
        self.serve(["ok i32 0 f64 1"] * 2, compounds=2)
        body = INIT2 + "".join(attempt(single(x, "350.5", "-101325")) for x in ["[0.25 0.75]", "[0.25; 0.75]"])
        self.assertEqual(self.scilab(body), ["OK"] * 2)
        row, column = self.host.requests()
        self.assertEqual(row, request(9, f64(350.5, -101325, 0.25, 0.75) + b"enthalpy\0vapour\0"))
        self.assertEqual(column, row)
        self.assertEqual(self.host.fields()[0], {
            "request": 9, "stateValue1": 350.5, "stateValue2": -101325, "moleFractions": [0.25, 0.75],
            "propertyName": "enthalpy", "phaseLabel": "vapour"})

    def test_two_phase_request(self):
        self.serve(["ok i32 0 f64 1"], compounds=2)
        body = INIT2 + attempt(two("[0.25 0.75]", "[0.125; 0.875]", "-1.5", "2e5", "'surfaceTension'"))
        self.assertEqual(self.scilab(body), ["OK"])
        [pair] = self.host.requests()
        self.assertEqual(pair, request(10, f64(-1.5, 2e5, 0.25, 0.75, 0.125, 0.875)
                                       + b"surfaceTension\0vapour\0liquid\0"))
        # With two compounds the second array stands at 36, the name at 52.
        self.assertEqual(pair[36:52], f64(0.125, 0.875))
        self.assertEqual(pair[52:67], b"surfaceTension\0")
        self.assertEqual(self.host.fields()[0], {
            "request": 10, "stateValue1": -1.5, "stateValue2": 2e5, "moleFractions1": [0.25, 0.75],
            "moleFractions2": [0.125, 0.875], "propertyName": "surfaceTension", "phaseLabel1": "vapour",
            "phaseLabel2": "liquid"})

    def test_three_compounds_and_empty_texts(self):
        self.serve(["ok i32 0 f64 1"] * 2, compounds=3)
        body = ("vantorelInit(3, []);\n" + attempt(single("[0.2 0.3 0.5]", "1", "2", "''", "''"))
                + attempt(two("[1 2 3]", "[4; 5; 6]", "7", "8")))
        self.assertEqual(self.scilab(body), ["OK"] * 2)
        self.assertEqual(self.host.requests(), [
            request(9, f64(1, 2, 0.2, 0.3, 0.5) + b"\0\0"),
            request(10, f64(7, 8, 1, 2, 3, 4, 5, 6) + b"kvalue\0vapour\0liquid\0"),
        ])


class SinglePhaseResults(ScilabTest):
    def test_every_value_shape(self):
        # Values in reply order fill an n x n result column by column.
        self.serve(["ok i32 0 f64 1.5 f64 99", "ok i32 1 f64s 1 2", "ok i32 -1 f64s 1 2", "ok i32 2 f64s 1 2 3 4",
                    "ok i32 7 f64s 1 2 3 4"], compounds=2)
        body = INIT2 + show(single()) * 5
        self.assertEqual(self.scilab(body), ["VAL constant 1.5", "VAL constant [1,2]", "VAL constant [1,2]",
                                             "VAL constant [1,3;2,4]", "VAL constant [1,3;2,4]"])

    def test_host_failure_text_is_printed_unchanged(self):
        self.serve(['fail 3 "Phase %s is not present"'], compounds=2)
        body = INIT2 + attempt("r = " + single()) + "mprintf(\"%d\\n\", exists('r'));\n"
        self.assertEqual(self.scilab(body), ["ERR Phase %s is not present", "0"])

    def test_a_block_of_100_bytes(self):
        # Eight compounds: request 9 takes 100 bytes, request 10 169.
        self.serve(["ok i32 1 f64s 1 2 3 4 5 6 7 8", "ok i32 2 f64s 1 2 3 4 5 6 7 8 9 10 11 12"], size=100)
        x = "ones(1, 8) / 8"
        body = ("vantorelInit(8, []);\n" + show(single(x, name="'h'", phase="'v'"))
                + attempt(single(x, name="'h'", phase="'v'")) + attempt(two(x, x)))
        self.assertEqual(self.scilab(body), [
            "VAL constant [1,2,3,4,5,6,7,8]", "ERR getSinglePhaseProperty: " + PAST,
            "ERR getTwoPhaseProperty: the request does not fit in the shared memory block"])
        self.assertEqual(len(self.host.requests()), 2)


class TwoPhaseResults(ScilabTest):
    def test_one_result_shapes(self):
        self.serve(["ok i32 0 f64 -2.5", "ok i32 1 f64s 1 2", "ok i32 2 f64s 1 2 3 4"], compounds=2)
        body = INIT2 + show(two()) * 3
        self.assertEqual(self.scilab(body), ["VAL constant -2.5", "VAL constant [1,2]", "VAL constant [1,3;2,4]"])

    def test_two_result_shapes(self):
        # The second result's values follow the first's directly.
        self.serve(["ok i32 3 f64s 1 2 5 6", "ok i32 4 f64s 1 2 3 4 5 6 7 8"], compounds=2)
        body = INIT2 + show_pair(two()) * 2
        self.assertEqual(self.scilab(body), ["PAIR [1,2] [5,6]", "OK", "PAIR [1,3;2,4] [5,7;6,8]", "OK"])

    def test_shapes_without_meaning_are_an_internal_error(self):
        self.serve(["ok i32 5 f64s 1 2 3 4", "ok i32 -1 f64s 1 2 3 4", "ok i32 5 f64s 1 2 3 4"], compounds=2)
        body = INIT2 + attempt("r = " + two()) * 2 + show_pair(two()) + "mprintf(\"%d\\n\", exists('r'));\n"
        self.assertEqual(self.scilab(body), ["ERR getTwoPhaseProperty: internal error"] * 3 + ["0"])
        self.assertEqual(len(self.host.requests()), 3)

    def test_output_count_is_checked_after_the_reply(self):
        # Two results asked for by one output, or by a statement call: Scilab's
        # own message, nothing assigned, but the request went out.
        self.serve(["ok i32 3 f64s 1 2 5 6", "ok i32 3 f64s 1 2 5 6", "ok i32 0 f64 1", "ok i32 3 f64s 1 2 5 6"],
                   compounds=2)
        body = (INIT2 + attempt("r = " + two()) + attempt(two() + ";") + "mprintf(\"%d\\n\", exists('r'));\n"
                + show_pair(two()) + show_pair(two()))
        lines = self.scilab(body)
        self.assertEqual(len(lines), 6, lines)
        refused = [lines[0], lines[1], lines[3]]
        for line in refused:
            self.assertTrue(line.startswith("ERR getTwoPhaseProperty: Wrong number of output argument"), line)
        self.assertEqual(lines[2], "0")
        self.assertEqual(lines[4:], ["PAIR [1,2] [5,6]", "OK"])
        self.assertEqual(len(self.host.requests()), 4)


class Arguments(ScilabTest):
    def test_argument_messages_send_nothing(self):
        self.serve([])
        s, t = "getSinglePhaseProperty: ", "getTwoPhaseProperty: "
        cases = [
            (single(name="1"), s + "wrong type for input argument 1: a string was expected"),
            (single(phase="['a'; 'b']"), s + "expected string for argument 2"),
            (single(t="int32(300)"), s + "unexpected data type for input argument 3"),
            (single(p="[300 310]"), s + "expected a scalar for input argument 4"),
            (single(t="300 + %i"), s + "unexpected complex data for input argument 3; real data expected"),
            (single("[]"), s + "unexpected length of mole fraction array, expected 2 elements"),
            (single("int32([1 0])"), s + "unexpected data type for input argument 5"),
            (single("[0.5 0.5] + %i"), s + "unexpected complex data for input argument 5; real data expected"),
            (single("[0.2 0.3 0.5]"), s + "unexpected length of mole fraction array, expected 2 elements"),
            (two(t="int32(300)"), t + "unexpected data type for input argument 4"),
            (two(p="[1 2]"), t + "expected a scalar for input argument 5"),
            (two("[]", "[]"), t + "unexpected length of mole fraction 1 array, expected 2 elements"),
            (two("[1 2 3]", "int32([1 2])"), t + "unexpected length of mole fraction 1 array, expected 2 elements"),
            (two("int32([1 2])", "[]"), t + "unexpected data type for input argument 6"),
            (two(fractions2="[1]"), t + "unexpected length of mole fraction 2 array, expected 2 elements"),
            (two(fractions2="[1 2]*%i"), t + "unexpected complex data for input argument 7; real data expected"),
        ]
        one = [
            (single("[0.5 0.5]"), s + "unexpected length of mole fraction array, expected 1 element "),
            (two("[]", "[1]"), t + "unexpected length of mole fraction 1 array, expected 1 element "),
            (two("[1]", "[1 0]"), t + "unexpected length of mole fraction 2 array, expected 1 element "),
        ]
        body = (INIT2 + "".join(attempt(call) for call, _ in cases)
                + "vantorelInit(1, 'vapour');\n" + "".join(attempt(call) for call, _ in one))
        self.assertEqual(self.scilab(body), ["ERR " + message for _, message in cases + one])
        self.assertEqual(self.host.requests(), [])

    def test_no_compounds_before_vantorelInit(self):
        self.serve([])
        body = attempt(single("[0.5]")) + attempt(single("[]")) + attempt(two("[]", "[1]"))
        self.assertEqual(self.scilab(body), [
            "ERR getSinglePhaseProperty: unexpected length of mole fraction array, expected 0 elements",
            "ERR getSinglePhaseProperty: unexpected length of mole fraction array, expected 0 elements",
            "ERR getTwoPhaseProperty: unexpected length of mole fraction 1 array, expected 0 elements",
        ])
        self.assertEqual(self.host.requests(), [])


if __name__ == "__main__":
    unittest.main()
