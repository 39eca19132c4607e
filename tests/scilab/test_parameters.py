"""getParameter and setParameter through real Scilab and the scripted host:
the bytes each Scilab value is sent as, the values refused, and the Scilab
type of each kind of reply. Neither needs vantorelInit, so no script here
calls it."""
import math
import struct
import unittest

from scilab_harness import ScilabTest, attempt, int32_le, request, show


def text(value):
    return value.encode() + b"\0"


def f64(value):
    return struct.pack("<d", value)


def integer(value):
    return int32_le(1) + int32_le(value)


def real(value):
    return int32_le(0) + f64(value)


def boolean(value):
    return int32_le(2) + int32_le(value)


def string(value):
    return int32_le(3) + text(value)


# (Scilab value, valueKind and value as sent). Integers are sent as the
# signed value of their low 32 bits, narrow ones extended by their signedness.
SENT_VALUES = [
    ("int8(-128)", integer(-128)),
    ("int8(127)", integer(127)),
    ("uint8(255)", integer(255)),
    ("uint8(0)", integer(0)),
    ("int16(-32768)", integer(-32768)),
    ("int16(32767)", integer(32767)),
    ("uint16(65535)", integer(65535)),
    ("int32(-2147483648)", integer(-2**31)),
    ("int32(2147483647)", integer(2**31 - 1)),
    ("uint32(4294967295)", integer(-1)),
    ("uint32(2147483648)", integer(-2**31)),
    ("uint32(2147483647)", integer(2**31 - 1)),
    ("int64(4294967303)", integer(7)),
    ("int64(-1)", integer(-1)),
    ("int64(-9223372036854775808)", integer(0)),
    ("int64(-1) - int64(-9223372036854775808)", integer(-1)),  # 2^63 - 1
    ("int64(2147483648)", integer(-2**31)),
    ("uint64(0) - uint64(1)", integer(-1)),  # 2^64 - 1
    ("uint64(4294967303)", integer(7)),
    # Doubles go unchanged: a whole number stays real.
    ("3", real(3.0)),
    ("-0.1", real(-0.1)),
    ("-0", real(-0.0)),
    ("1e-310", real(1e-310)),
    ("-%inf", real(-math.inf)),
    ("1.7976931348623157e308", real(1.7976931348623157e308)),
    ("%t", boolean(1)),
    ("%f", boolean(0)),
    ('"high"', string("high")),
    ('""', string("")),
    ('"été 2"', string("été 2")),
]

SCALAR = "setParameter: expected a scalar for input argument 2"
OTHER_TYPE = "setParameter: wrong type for input argument 2: an integer, real, bool or string value was expected"

# (arguments, message); each is refused before anything is sent.
REFUSED = [
    ("1, 2", "setParameter: wrong type for input argument 1: a string was expected"),
    ('["a" "b"], 2', "setParameter: expected string for argument 1"),
    ("1, list(1)", "setParameter: wrong type for input argument 1: a string was expected"),
    ('"dP", []', SCALAR),
    ('"dP", [1 2]', SCALAR),
    ('"dP", [1; 2]', SCALAR),
    ('"dP", int8([1 2])', SCALAR),
    ('"dP", uint64([1; 2])', SCALAR),
    ('"dP", 1 + 2*%i', "setParameter: unexpected complex data for input argument 2; integer data expected"),
    ('"dP", ["a" "b"]', "setParameter: expected string for argument 2"),
    ('"dP", ["a"; "b"]', "setParameter: expected string for argument 2"),
    ('"dP", [%t %f]', "setParameter: expected scalar for argument 2"),
    ('"dP", list(1)', OTHER_TYPE),
    ('"dP", %s', OTHER_TYPE),
    ('"dP", 1 + %s', OTHER_TYPE),
    ('"dP", struct("a", 1)', OTHER_TYPE),
    ('"dP", sparse([1 0])', OTHER_TYPE),
    ('"dP", tlist(["T", "a"], 1)', OTHER_TYPE),
]


class SetParameter(ScilabTest):
    def test_each_value_is_sent_behind_its_kind(self):
        self.serve(["ok"] * len(SENT_VALUES))
        lines = self.scilab("".join(attempt(f'setParameter("dP", {value})') for value, _ in SENT_VALUES))
        self.assertEqual(lines, ["OK"] * len(SENT_VALUES))
        self.assertEqual(self.host.requests(), [request(5, text("dP") + sent) for _, sent in SENT_VALUES])

    def test_nan_is_sent_as_a_real(self):
        self.serve(["ok"])
        self.assertEqual(self.scilab(attempt('setParameter("dP", %nan)')), ["OK"])
        [sent] = self.host.requests()
        self.assertEqual(sent[:11], request(5, text("dP") + int32_le(0)))
        self.assertEqual(len(sent), 19)
        self.assertTrue(math.isnan(struct.unpack("<d", sent[11:])[0]))

    def test_kind_follows_the_name_directly_for_every_length(self):
        names = ["", "a", "ab", "abc", "Pressure drop"]
        self.serve(["ok"] * len(names))
        lines = self.scilab("".join(attempt(f'setParameter("{name}", int32(7))') for name in names))
        self.assertEqual(lines, ["OK"] * len(names))
        self.assertEqual(self.host.requests(), [request(5, text(name) + integer(7)) for name in names])
        self.assertEqual([f["valueKind"] for f in self.host.fields()], [1] * len(names))
        self.assertEqual([f["value"] for f in self.host.fields()], [7] * len(names))

    def test_refused_values_send_nothing(self):
        self.serve([])
        lines = self.scilab("".join(attempt(f"setParameter({arguments})") for arguments, _ in REFUSED))
        self.assertEqual(lines, ["ERR " + message for _, message in REFUSED])
        self.assertEqual(self.host.requests(), [])

    def test_no_output_is_assigned(self):
        self.serve(["ok", 'fail 4 "Parameter dP is read-only"'])
        lines = self.scilab(attempt('r = setParameter("dP", 1)') + "mprintf(\"%d\\n\", exists('r'));\n"
                            + attempt('setParameter("dP", 2)'))
        self.assertTrue(lines[0].startswith("ERR "), lines)
        self.assertEqual(lines[1:], ["0", "ERR Parameter dP is read-only"])
        self.assertEqual(self.host.requests(), [request(5, text("dP") + real(1)), request(5, text("dP") + real(2))])

    def test_request_that_does_not_fit_is_not_sent(self):
        # A 64-byte block: code, name and NUL, valueKind, then 8 for a real.
        self.serve(["ok", "ok"], size=64)
        fits, over = "n" * 47, "n" * 48
        lines = self.scilab(attempt(f'setParameter("{fits}", 1)') + attempt(f'setParameter("{over}", 1)')
                            + attempt(f'setParameter("ab", "{"t" * 53}")'))
        self.assertEqual(lines, ["OK", "ERR setParameter: the request does not fit in the shared memory block",
                                 "ERR setParameter: the request does not fit in the shared memory block"])
        self.assertEqual(self.host.requests(), [request(5, text(fits) + real(1))])


class GetParameter(ScilabTest):
    def test_each_kind_has_its_scilab_type(self):
        replies = [("ok i32 0 f64 -0.001", "VAL constant -0.001"),
                   ("ok i32 0 f64 4", "VAL constant 4"),
                   ("ok i32 1 i32 -7", "VAL int32 int32(-7)"),
                   ("ok i32 1 i32 123456", "VAL int32 int32(123456)"),
                   ("ok i32 2 i32 1", "VAL boolean %t"),
                   ("ok i32 2 i32 0", "VAL boolean %f"),
                   ('ok i32 3 text "Peng-Robinson"', 'VAL string "Peng-Robinson"'),
                   ('ok i32 3 text ""', 'VAL string ""'),
                   ("ok i32 7", "ERR getParameter: internal error"),
                   ("ok i32 -1", "ERR getParameter: internal error")]
        self.serve([reply for reply, _ in replies])
        lines = self.scilab(show('getParameter("p")') * len(replies))
        self.assertEqual(lines, [printed for _, printed in replies])
        self.assertEqual(self.host.requests(), [request(4, text("p"))] * len(replies))

    def test_request_is_the_name(self):
        self.serve(["ok i32 1 i32 1"] * 3)
        self.scilab(show('getParameter("Tin")') + show('getParameter("")') + show('getParameter("µ")'))
        self.assertEqual(self.host.requests(), [request(4, text("Tin")), request(4, b"\0"), request(4, text("µ"))])
        self.assertEqual(self.host.fields()[0], {"request": 4, "parameterName": "Tin"})

    def test_value_past_the_block_is_refused(self):
        # A 12-byte block: a real at offset 8 would end at 16; a text finds no NUL.
        self.serve(["ok i32 0", "ok i32 3 fill 41", "ok i32 1 i32 5"], size=12)
        lines = self.scilab(show('getParameter("p")') * 3)
        self.assertEqual(lines, ["ERR getParameter: the reply runs past the end of the shared memory block"] * 2
                         + ["VAL int32 int32(5)"])

    def test_argument_messages_send_nothing(self):
        self.serve([])
        lines = self.scilab(attempt("getParameter(1)") + attempt('getParameter(["a" "b"])')
                            + attempt("getParameter(%t)"))
        self.assertEqual(lines, ["ERR getParameter: wrong type for input argument 1: a string was expected",
                                 "ERR getParameter: expected string for argument 1",
                                 "ERR getParameter: wrong type for input argument 1: a string was expected"])
        self.assertEqual(self.host.requests(), [])

    def test_host_refusal_is_shown(self):
        self.serve(['fail 3 "Unknown parameter p"'])
        self.assertEqual(self.scilab(show('getParameter("p")')), ["ERR Unknown parameter p"])


if __name__ == "__main__":
    unittest.main()
