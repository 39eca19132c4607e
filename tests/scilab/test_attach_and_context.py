"""Loading without a host, attach failures and vantorelInit's lasting state."""
import os
import unittest

from scilab_harness import ScilabTest, attempt, request

MISSING_ID = "Internal error: Failed to open ID file"
NO_MAPPING = "Internal error: failed to open shared memory object to communicate with unit operation"
NO_VIEW = "Internal error: failed to map shared memory object to communicate with unit operation"
NO_EVENTS = "Internal error: failed to create events for communication with unit operation"
INIT_FAILED = "Failed to initialize script DLL"

QUERIES = ["getUnitOperationName()", "getNumberOfFeeds()", "getNumberOfProducts()", "logMessage('x')"]


def expected_blocked(text):
    return [f"ERR {q.split('(')[0]}: {text}" for q in QUERIES]


class AttachFailures(ScilabTest):
    def write_id(self, content):
        with open(os.path.join(self.dir, "ID"), "wb") as f:
            f.write(content)

    def blocked_lines(self):
        return self.scilab("".join(attempt(q) for q in QUERIES) + attempt("vantorelInit(2, ['a' 'b'])"))

    def test_without_id_file_loading_works_and_every_call_names_the_failure(self):
        self.assertEqual(self.blocked_lines(), expected_blocked(MISSING_ID) + ["OK"])

    def test_id_naming_no_mapping(self):
        self.write_id(b"vantorel-test-no-such-object\r\n")
        self.assertEqual(self.blocked_lines(), expected_blocked(NO_MAPPING) + ["OK"])

    def test_empty_object_cannot_be_mapped(self):
        name = f"vantorel-test-empty-{os.getpid()}"
        path = f"/dev/shm/{name}"
        open(path, "wb").close()
        try:
            self.write_id(name.encode() + b"\n")
            self.assertEqual(self.blocked_lines(), expected_blocked(NO_VIEW) + ["OK"])
        finally:
            os.unlink(path)

    def test_block_without_events(self):
        name = f"vantorel-test-noevents-{os.getpid()}"
        path = f"/dev/shm/{name}"
        with open(path, "wb") as f:
            f.write(b"\0" * 4096)
        try:
            self.write_id(name.encode())
            self.assertEqual(self.blocked_lines(), expected_blocked(NO_EVENTS) + ["OK"])
        finally:
            os.unlink(path)


class ScriptContext(ScilabTest):
    def test_failed_init_blocks_everything_for_good(self):
        self.serve(["ok i32 1"] * 3)
        body = (attempt("getNumberOfFeeds()")
                + attempt("vantorelInit('3', 'vapour')")
                + attempt("getNumberOfFeeds()")
                + attempt("vantorelInit(3, ['vapour' 'liquid'])")
                + attempt("getUnitOperationName()"))
        self.assertEqual(self.scilab(body), [
            "OK",
            "ERR vantorelInit: wrong type for input argument 1: an integer was expected",
            f"ERR getNumberOfFeeds: {INIT_FAILED}",
            "OK",
            f"ERR getUnitOperationName: {INIT_FAILED}",
        ])
        self.assertEqual(self.host.requests(), [request(13)])

    def test_accepted_and_refused_arguments(self):
        accepted = ["vantorelInit(3, ['vapour' 'liquid'])", "vantorelInit(int8(3), 'vapour')",
                    "vantorelInit(2.6, [])", "vantorelInit(0, ['a'; 'b'; 'c'])",
                    "vantorelInit(int64(2)^32 + 7, 'x')", "vantorelInit(uint8(200), 'x')"]
        refused = [
            ("vantorelInit(3, [1 2])", "vantorelInit: wrong type for input argument 2: a string vector was expected"),
            ("vantorelInit(3, ['a' 'b'; 'c' 'd'])",
             "vantorelInit: wrong type for input argument 2: a string vector was expected"),
            ("vantorelInit([1 2], 'x')", "vantorelInit: expected a scalar for input argument 1"),
            ("vantorelInit(%t, 'x')", "vantorelInit: wrong type for input argument 1: an integer was expected"),
            ("vantorelInit(1 + 2*%i, 'x')",
             "vantorelInit: unexpected complex data for input argument 1; integer data expected"),
            ("vantorelInit(-1, 'x')", "vantorelInit: the number of compounds (input argument 1) must not be negative"),
            ("vantorelInit(uint32(4294967295), 'x')",
             "vantorelInit: the number of compounds (input argument 1) must not be negative"),
            ("vantorelInit(%nan, 'x')", "vantorelInit: input argument 1 is not a number"),
            ("vantorelInit(3e9, 'x')", "vantorelInit: input argument 1 lies outside the int32 range"),
        ]
        body = "".join(attempt(a) for a in accepted) + "".join(attempt(r) for r, _ in refused)
        self.assertEqual(self.scilab(body), ["OK"] * len(accepted) + [f"ERR {m}" for _, m in refused])

    def test_wrong_count_leaves_init_state_alone(self):
        self.serve(["ok i32 2"])
        lines = self.scilab(attempt("vantorelInit(3)") + attempt("getNumberOfFeeds()"))
        self.assertTrue(lines[0].startswith("ERR ") and "Wrong number of input" in lines[0], lines)
        self.assertEqual(lines[1], "OK")

    def test_init_works_with_attach_failed(self):
        lines = self.scilab(attempt("vantorelInit(2, 'liquid')") + attempt("getNumberOfFeeds()"))
        self.assertEqual(lines, ["OK", f"ERR getNumberOfFeeds: {MISSING_ID}"])


if __name__ == "__main__":
    unittest.main()
