"""getFeedProp, getFeedEquilibrium's request and setProduct through real
Scilab and the scripted host."""
import struct
import unittest

from scilab_harness import ScilabTest, attempt, request, show


def f64(*values):
    return struct.pack(f"<{len(values)}d", *values)


def i32(value):
    return struct.pack("<i", value)


def texts(*values):
    return b"".join(v.encode() + b"\0" for v in values)


class FeedProperties(ScilabTest):
    def test_request_bytes_and_fields(self):
        self.serve(["ok i32 0 f64 1.5"] * 3)
        lines = self.scilab(attempt("getFeedProp(2, 'temperature')") + attempt("getFeedProp(int8(-1), '')")
                            + attempt("getFeedProp(2.5, 'fugacity coefficient')"))
        self.assertEqual(lines, ["OK"] * 3)
        self.assertEqual(self.host.requests(), [request(1, i32(2) + texts("temperature")),
                                                request(1, i32(-1) + texts("")),
                                                request(1, i32(3) + texts("fugacity coefficient"))])
        self.assertEqual(self.host.fields()[0], {"request": 1, "feedIndex": 2, "propertyName": "temperature"})

    def test_value_shape_gives_scalar_row_or_square_in_column_order(self):
        self.serve(["ok i32 0 f64 1.5", "ok i32 1 f64s 1 2 3", "ok i32 -4 f64s 4 5 6",
                    "ok i32 2 f64s 1 2 3 4 5 6 7 8 9", "ok i32 9 f64s 9 8 7 6 5 4 3 2 1"])
        body = "vantorelInit(3, 'vapour');\n" + "".join(show("getFeedProp(1, 'x')") for _ in range(5))
        self.assertEqual(self.scilab(body), ["VAL constant 1.5", "VAL constant [1,2,3]", "VAL constant [4,5,6]",
                                             "VAL constant [1,4,7;2,5,8;3,6,9]",
                                             "VAL constant [9,6,3;8,5,2;7,4,1]"])

    def test_before_vantorelinit_there_are_no_compounds(self):
        self.serve(["ok i32 0 f64 -2.25", "ok i32 1", "ok i32 2"])
        body = "".join(show("getFeedProp(1, 'x')") for _ in range(3))
        self.assertEqual(self.scilab(body), ["VAL constant -2.25", "VAL constant []", "VAL constant []"])
        self.assertEqual(len(self.host.requests()), 3)

    def test_host_failure_text_and_no_result(self):
        self.serve(['fail 3 "Feed 9 is not connected: 100% %s"'])
        lines = self.scilab(attempt("v = getFeedProp(9, 'T')") + "mprintf(\"%d\\n\", exists('v'));\n")
        self.assertEqual(lines, ["ERR Feed 9 is not connected: 100% %s", "0"])


class FeedEquilibriumRequest(ScilabTest):
    def test_request_is_the_feed_index_alone(self):
        self.serve(["ok i32 0 f64 0 f64 0"] * 2)
        lines = self.scilab(attempt("getFeedEquilibrium(3)") + attempt("[p, v, x, a, b] = getFeedEquilibrium(uint32(7))"))
        self.assertEqual(lines, ["OK", "OK"])
        self.assertEqual(self.host.requests(), [request(15, i32(3)), request(15, i32(7))])
        self.assertEqual(self.host.fields()[0], {"request": 15, "feedIndex": 3})


class FeedArguments(ScilabTest):
    def test_messages_and_nothing_sent(self):
        cases = [
            ("getFeedProp('1', 'T')", "getFeedProp: wrong type for input argument 1: an integer was expected"),
            ("getFeedProp(%t, 'T')", "getFeedProp: wrong type for input argument 1: an integer was expected"),
            ("getFeedProp(1 + %i, 'T')",
             "getFeedProp: unexpected complex data for input argument 1; integer data expected"),
            ("getFeedProp([1 2], 'T')", "getFeedProp: expected a scalar for input argument 1"),
            ("getFeedProp(%nan, 'T')", "getFeedProp: input argument 1 is not a number"),
            ("getFeedProp(3e9, 'T')", "getFeedProp: input argument 1 lies outside the int32 range"),
            ("getFeedProp(1, 2)", "getFeedProp: wrong type for input argument 2: a string was expected"),
            ("getFeedProp(1, ['T' 'P'])", "getFeedProp: expected string for argument 2"),
            ("getFeedEquilibrium('1')",
             "getFeedEquilibrium: wrong type for input argument 1: an integer was expected"),
            ("getFeedEquilibrium([1; 2])", "getFeedEquilibrium: expected a scalar for input argument 1"),
            ("getFeedEquilibrium(-3e9)", "getFeedEquilibrium: input argument 1 lies outside the int32 range"),
        ]
        self.serve([])
        lines = self.scilab("vantorelInit(2, ['A' 'B']);\n" + "".join(attempt(s) for s, _ in cases))
        self.assertEqual(lines, ["ERR " + m for _, m in cases])
        self.assertEqual(self.host.requests(), [])


def set_product(composition, name1="temperature", name2="pressure", index="2", value="10.5",
                value1="300.25", value2="101325"):
    return f"setProduct({index}, {value}, {composition}, '{name1}', {value1}, '{name2}', {value2})"


class SetProduct(ScilabTest):
    def test_one_compound(self):
        self.serve(["ok"], compounds=1)
        self.assertEqual(self.scilab("vantorelInit(1, 'vapour');\n" + attempt(set_product("0.125"))), ["OK"])
        self.assertEqual(self.host.requests(), [
            request(2, i32(2) + f64(10.5) + f64(0.125) + f64(300.25, 101325) + texts("temperature", "pressure"))])
        self.assertEqual(self.host.fields(), [{
            "request": 2, "productIndex": 2, "productValue": 10.5, "composition": [0.125], "specValue1": 300.25,
            "specValue2": 101325.0, "specName1": "temperature", "specName2": "pressure"}])

    def test_three_compounds_row_and_column_alike(self):
        self.serve(["ok"] * 3, compounds=3)
        body = ("vantorelInit(3, 'vapour');\n" + attempt(set_product("[0.2 0.3 0.5]"))
                + attempt(set_product("[0.2; 0.3; 0.5]"))
                + attempt(set_product("[0.2 0.3 0.5]", name1="", name2="", index="int16(-1)")))
        self.assertEqual(self.scilab(body), ["OK"] * 3)
        row, column, unnamed = self.host.requests()
        self.assertEqual(row, request(2, i32(2) + f64(10.5, 0.2, 0.3, 0.5, 300.25, 101325)
                                      + texts("temperature", "pressure")))
        self.assertEqual(column, row)
        # Both empty names: two NULs at 32 + 8 * 3, and the request ends there.
        self.assertEqual(unnamed, request(2, i32(-1) + f64(10.5, 0.2, 0.3, 0.5, 300.25, 101325) + b"\0\0"))
        self.assertEqual(len(unnamed), 58)
        self.assertEqual(self.host.fields()[1]["composition"], [0.2, 0.3, 0.5])

    def test_no_output_is_ever_assigned(self):
        self.serve(["ok", 'fail 3 "Product 2 is closed"', "ok"])
        body = ("vantorelInit(1, 'vapour');\n" + set_product("1") + ";\nmprintf(\"done\\n\");\n"
                + attempt(set_product("1")) + attempt("r = " + set_product("1"))
                + "mprintf(\"%d\\n\", exists('r'));\n")
        lines = self.scilab(body)
        self.assertEqual(lines[:2], ["done", "ERR Product 2 is closed"])
        self.assertTrue(lines[2].startswith("ERR "), lines)
        self.assertEqual(lines[3:], ["0"])
        self.assertEqual(len(self.host.requests()), 3)

    def test_argument_messages_and_nothing_sent(self):
        size3 = "setProduct: invalid number of values for argument 3"
        before_init = [(set_product("[]"), size3), (set_product("1"), size3)]
        cases = [
            (set_product("[0.4 0.6]", index="'1'"),
             "setProduct: wrong type for input argument 1: an integer was expected"),
            (set_product("[0.4 0.6]", value="int32(2)"), "setProduct: unexpected data type for input argument 2"),
            (set_product("[0.4 0.6]", value="1 + %i"),
             "setProduct: unexpected complex data for input argument 2; real data expected"),
            (set_product("[0.4 0.6]", value="[1 2]"), "setProduct: expected a scalar for input argument 2"),
            (set_product("[]"), size3),
            (set_product("[0.2 0.3 0.5]"), size3),
            (set_product("[0.4 0.6; 0.4 0.6]"), size3),
            (set_product("['a' 'b']"), "setProduct: unexpected data type for input argument 3"),
            (set_product("int8([1 2])"), "setProduct: unexpected data type for input argument 3"),
            (set_product("[1 2] + %i"), "setProduct: unexpected complex data for input argument 3; real data expected"),
            (set_product("[0.4 0.6]").replace("'temperature'", "1"),
             "setProduct: wrong type for input argument 4: a string was expected"),
            (set_product("[0.4 0.6]").replace("'temperature'", "['T' 'P']"),
             "setProduct: expected string for argument 4"),
            (set_product("[0.4 0.6]", value1="%t"), "setProduct: unexpected data type for input argument 5"),
            (set_product("[0.4 0.6]").replace("'pressure'", "%f"),
             "setProduct: wrong type for input argument 6: a string was expected"),
            (set_product("[0.4 0.6]", value2="[]"), "setProduct: expected a scalar for input argument 7"),
        ]
        self.serve([])
        body = ("".join(attempt(s) for s, _ in before_init) + "vantorelInit(2, ['A' 'B']);\n"
                + "".join(attempt(s) for s, _ in cases))
        self.assertEqual(self.scilab(body), ["ERR " + m for _, m in before_init + cases])
        self.assertEqual(self.host.requests(), [])


if __name__ == "__main__":
    unittest.main()
