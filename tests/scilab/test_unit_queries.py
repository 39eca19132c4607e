"""Unit queries and logMessage through real Scilab and the scripted host."""
import unittest

from scilab_harness import ScilabTest, attempt, request, show, sci_string


class UnitQueries(ScilabTest):
    def test_results_and_their_scilab_types(self):
        self.serve(['ok text "Flash drum"', "ok i32 2", "ok i32 0", "ok i32 -1"])
        lines = self.scilab(show("getUnitOperationName()") + show("getNumberOfFeeds()")
                            + show("getNumberOfProducts()") + show("getNumberOfFeeds()"))
        self.assertEqual(lines, ['VAL string "Flash drum"', "VAL int32 int32(2)",
                                 "VAL int32 int32(0)", "VAL int32 int32(-1)"])
        self.assertEqual(self.host.requests(), [request(12), request(13), request(14), request(13)])

    def test_statement_calls(self):
        self.serve(["ok", "ok i32 4", "ok i32 5", 'ok text "U1"'])
        lines = self.scilab("logMessage('x');\ngetNumberOfFeeds();\nmprintf(\"%d\\n\", getNumberOfProducts());\n"
                            "getUnitOperationName();\nmprintf(\"done\\n\");\n")
        self.assertEqual(lines, ["5", "done"])
        self.assertEqual(len(self.host.requests()), 4)

    def test_wrong_counts_get_scilabs_own_message_and_send_nothing(self):
        self.serve([])
        lines = self.scilab(attempt("[a, b] = getNumberOfFeeds()") + attempt("getNumberOfFeeds(1)")
                            + attempt("logMessage()") + attempt("[a, b] = logMessage('x')"))
        self.assertEqual(len(lines), 4)
        for line in lines:
            self.assertTrue(line.startswith("ERR ") and "Wrong number of" in line, line)
        self.assertEqual(self.host.requests(), [])

    def test_host_failure_text_is_printed_unchanged(self):
        # A host text with format directives must come out as it went in.
        self.serve(['fail -3 "Unknown feed %s %d 100%"', 'fail 7 ""', "ok"])
        lines = self.scilab(attempt("getNumberOfFeeds()") + attempt("getUnitOperationName()")
                            + attempt("logMessage('after')"))
        self.assertEqual(lines, ["ERR Unknown feed %s %d 100%",
                                 "ERR getUnitOperationName: the unit operation reported a failure without a message", "OK"])


class LogMessage(ScilabTest):
    def test_cut_rule_and_empty_text(self):
        self.serve(["ok"] * 4)
        body = (attempt("logMessage(strcat(repmat('a', 1, 2039)))")
                + attempt("logMessage(strcat(repmat('b', 1, 2040)))")
                + attempt("logMessage('')")
                + attempt("logMessage('accents: é ü')"))
        self.assertEqual(self.scilab(body), ["OK"] * 4)
        whole, cut, empty, utf8 = self.host.requests()
        self.assertEqual(whole, request(18, b"a" * 2039 + b"\0"))
        self.assertEqual(cut, request(18, b"b" * 2030 + b"...\0"))
        self.assertEqual(len(cut), 2038)
        self.assertEqual(empty, request(18, b"\0"))
        self.assertEqual(utf8, request(18, "accents: é ü".encode() + b"\0"))

    def test_argument_messages_send_nothing(self):
        self.serve([])
        lines = self.scilab(attempt("logMessage(['a' 'b'])") + attempt("logMessage(1)")
                            + attempt("logMessage(['a'; 'b'])"))
        self.assertEqual(lines, ["ERR logMessage: expected string for argument 1",
                                 "ERR logMessage: wrong type for input argument 1: a string was expected",
                                 "ERR logMessage: expected string for argument 1"])
        self.assertEqual(self.host.requests(), [])

    def test_assigned_result_gets_no_value_but_the_message_is_sent(self):
        self.serve(["ok"])
        lines = self.scilab(attempt("r = logMessage('kept')") + "mprintf(\"%d\\n\", exists('r'));\n")
        self.assertTrue(lines[0].startswith("ERR "), lines)
        self.assertEqual(lines[1], "0")
        self.assertEqual(self.host.requests(), [request(18, b"kept\0")])


if __name__ == "__main__":
    unittest.main()
