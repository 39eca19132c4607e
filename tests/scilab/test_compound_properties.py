"""Pure-compound data through real Scilab and the scripted host:
getCompoundConstant, getTDependentProperty, getPDependentProperty and
getPropertyUnitOfMeasure."""
import struct
import unittest

from scilab_harness import ScilabTest, attempt, request, show

INIT2 = "vantorelInit(2, ['vapour' 'liquid']);\n"


def f64(*values):
    return struct.pack(f"<{len(values)}d", *values)


def print_exact(expression, count):
    """Scilab lines printing the count elements of expression, each with %.17g."""
    formats = " ".join(["%.17g"] * count)
    elements = ", ".join(f"v__({i + 1})" for i in range(count))
    return f"v__ = {expression};\nmprintf(\"{formats}\\n\", {elements});\n"


class CompoundProperties(ScilabTest):
    def test_requests_carry_the_value_then_the_name(self):
        self.serve(["ok i32 0 f64s 1 2", "ok i32 0 f64s 1 2", "ok f64s 1 2", "ok f64s 1 2", 'ok text "J/mol"'],
                   compounds=2)
        body = INIT2 + "".join(attempt(s) for s in [
            "getCompoundConstant('molecularWeight')", "getCompoundConstant('')",
            "getTDependentProperty('idealGasEnthalpy', 298.15)", "getPDependentProperty('', -1e5)",
            "getPropertyUnitOfMeasure('enthalpy')"])
        self.assertEqual(self.scilab(body), ["OK"] * 5)
        self.assertEqual(self.host.requests(), [
            request(6, b"molecularWeight\0"),
            request(6, b"\0"),
            request(7, f64(298.15) + b"idealGasEnthalpy\0"),
            request(8, f64(-1e5) + b"\0"),
            request(11, b"enthalpy\0"),
        ])
        self.assertEqual(self.host.fields(), [
            {"request": 6, "constantName": "molecularWeight"},
            {"request": 6, "constantName": ""},
            {"request": 7, "temperature": 298.15, "propertyName": "idealGasEnthalpy"},
            {"request": 8, "pressure": -1e5, "propertyName": ""},
            {"request": 11, "propertyName": "enthalpy"},
        ])

    def test_results_and_their_scilab_types(self):
        self.serve(["ok i32 0 f64s 18.5 -2.25",
                    'ok i32 1 text "7732-18-5" text "124-38-9"',
                    'ok i32 2 text "" text "CO2"',
                    'ok i32 -1 text "water" text "carbon dioxide"',
                    "ok f64s 300.5 -1",
                    "ok f64s 0.1 -0",
                    'ok text "J/mol/K"'], compounds=2)
        body = (INIT2 + show("getCompoundConstant('molecularWeight')") + show("getCompoundConstant('casNumber')")
                + show("getCompoundConstant('formula')") + show("getCompoundConstant('name')")
                + show("getTDependentProperty('h', 300)")
                # Values at offset 4 of the reply, off the 8-byte grid, come through exactly.
                + print_exact("getPDependentProperty('h', 1e5)", 2) + "mprintf(\"%g\\n\", 1 / v__(2));\n"
                + show("getPropertyUnitOfMeasure('cp')"))
        self.assertEqual(self.scilab(body), [
            "VAL constant [18.5,-2.25]",
            'VAL string ["7732-18-5";"124-38-9"]',
            'VAL string ["";"CO2"]',
            'VAL string ["water";"carbon dioxide"]',
            "VAL constant [300.5,-1]",
            "%.17g -0" % 0.1,
            "-Inf",
            'VAL string "J/mol/K"',
        ])

    def test_one_compound_and_none(self):
        # Before vantorelInit there are no compounds: every result is empty.
        self.serve(["ok i32 0", "ok i32 1", "ok", "ok",
                    "ok i32 0 f64 4.5", 'ok i32 1 text "H2O"', "ok f64 -7.25", "ok f64 1e5"])
        body = "".join(show(f"size({call}, '*')") for call in [
            "getCompoundConstant('mw')", "getCompoundConstant('cas')", "getTDependentProperty('h', 300)",
            "getPDependentProperty('h', 1e5)"])
        body += "vantorelInit(1, 'vapour');\n" + "".join(show(call) for call in [
            "getCompoundConstant('mw')", "getCompoundConstant('cas')", "getTDependentProperty('h', 300)",
            "getPDependentProperty('h', 1e5)"])
        self.assertEqual(self.scilab(body), ["VAL constant 0"] * 4 + [
            "VAL constant 4.5", 'VAL string "H2O"', "VAL constant -7.25", "VAL constant 100000"])
        self.assertEqual(len(self.host.requests()), 8)

    def test_argument_messages_send_nothing(self):
        self.serve([])
        cases = [
            ("getCompoundConstant(1)", "getCompoundConstant: wrong type for input argument 1: a string was expected"),
            ("getCompoundConstant(['a'; 'b'])", "getCompoundConstant: expected string for argument 1"),
            ("getPropertyUnitOfMeasure(%t)",
             "getPropertyUnitOfMeasure: wrong type for input argument 1: a string was expected"),
            ("getPropertyUnitOfMeasure(['a' 'b'])", "getPropertyUnitOfMeasure: expected string for argument 1"),
            ("getTDependentProperty(300, 300)",
             "getTDependentProperty: wrong type for input argument 1: a string was expected"),
            ("getTDependentProperty('h', int32(300))",
             "getTDependentProperty: unexpected data type for input argument 2"),
            ("getTDependentProperty('h', [300 310])", "getTDependentProperty: expected a scalar for input argument 2"),
            ("getTDependentProperty('h', 300 + 2*%i)",
             "getTDependentProperty: unexpected complex data for input argument 2; real data expected"),
            ("getPDependentProperty('h', '1e5')", "getPDependentProperty: unexpected data type for input argument 2"),
            ("getPDependentProperty('h', [])", "getPDependentProperty: expected a scalar for input argument 2"),
            # Argument 1 is read to its end first.
            ("getPDependentProperty(['a'; 'b'], int32(1))", "getPDependentProperty: expected string for argument 1"),
        ]
        lines = self.scilab(INIT2 + "".join(attempt(statement) for statement, _ in cases))
        self.assertEqual(lines, ["ERR " + message for _, message in cases])
        self.assertEqual(self.host.requests(), [])

    def test_huge_compound_count_and_a_text_reply(self):
        # 2000000000 texts cannot stand in what is left of the block: refused
        # at once, and Scilab carries on.
        self.serve(['ok i32 1 text "a" text "b"', "ok i32 0 f64s 1 2", 'ok text "K"'])
        body = ("vantorelInit(2e9, []);\n" + attempt("c = getCompoundConstant('cas')")
                + attempt("c = getCompoundConstant('mw')") + "mprintf(\"%d\\n\", exists('c'));\n"
                + show("getPropertyUnitOfMeasure('t')"))
        past = "the reply runs past the end of the shared memory block"
        self.assertEqual(self.scilab(body), [f"ERR getCompoundConstant: {past}"] * 2 + ["0", 'VAL string "K"'])
        self.assertEqual(len(self.host.requests()), 3)

    def test_reply_past_a_small_block(self):
        # A 64-byte block: the host's replies are cut at its end.
        self.serve(["ok f64s 1 2 3 4 5 6 7 8", f'ok i32 1 text "{"a" * 60}"'], size=64)
        body = ("vantorelInit(8, []);\n" + attempt("getTDependentProperty('h', 300)")
                + attempt("getCompoundConstant('cas')"))
        past = "the reply runs past the end of the shared memory block"
        self.assertEqual(self.scilab(body), [f"ERR getTDependentProperty: {past}", f"ERR getCompoundConstant: {past}"])

    def test_host_failure_text_is_printed_unchanged(self):
        self.serve(['fail 3 "No constant %s for compound 2"', 'fail 3 "unknown property"', "ok i32 0 f64s 1 2"],
                   compounds=2)
        body = (INIT2 + attempt("c = getCompoundConstant('x')") + attempt("t = getTDependentProperty('x', 1)")
                + "mprintf(\"%d %d\\n\", exists('c'), exists('t'));\n" + show("getCompoundConstant('y')"))
        self.assertEqual(self.scilab(body), ["ERR No constant %s for compound 2", "ERR unknown property", "0 0",
                                             "VAL constant [1,2]"])


if __name__ == "__main__":
    unittest.main()
