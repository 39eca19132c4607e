"""Attach at load: success, and each failure's message behind a function's name."""
import os
import unittest

from harness import WineTest, request

NO_ID_FILE = "Internal error: Failed to open ID file"
NO_MAPPING = "Internal error: failed to open shared memory object to communicate with unit operation"
NO_EVENTS = "Internal error: failed to create events for communication with unit operation"


class Attach(WineTest):
    def test_connected_gateway_reaches_the_host(self):
        self.serve(["ok i32 2"])
        lines = self.drive(["register getNumberOfFeeds", "call getNumberOfFeeds"])
        self.assertEqual(lines[-3:], ["call getNumberOfFeeds", "  returned 0", "  out 1 = int32 1x1 [2]"])
        self.assertEqual(self.host.requests(), [request(13)])

    def test_failures_block_every_call(self):
        name = f"vantorel-attach-{os.getpid()}"
        # case, ID file text (None: no file), objects made before the load, message
        cases = [
            ("no ID file", None, [], NO_ID_FILE),
            ("no mapping of that name", name + "-none", [], NO_MAPPING),
            ("mapping without events", name + "-a", ["mapping {n}"], NO_EVENTS),
            ("no reply event", name + "-b", ["mapping {n}", "event {n}_in"], NO_EVENTS),
            ("no request event", name + "-c", ["mapping {n}", "event {n}_out"], NO_EVENTS),
        ]
        for case, id_text, before, message in cases:
            with self.subTest(case):
                directory = self.subdir(case.replace(" ", "_"))
                if id_text is not None:
                    with open(os.path.join(directory, "ID"), "w") as f:
                        f.write(id_text + "\n")
                lines = self.drive(["register getUnitOperationName", "call getUnitOperationName", "unload"],
                                   directory=directory, before=[b.format(n=id_text) for b in before])
                self.assertEqual(lines, [
                    "register getUnitOperationName -> 1",
                    "  added getUnitOperationName in VantorelFunctions",
                    "call getUnitOperationName",
                    "  returned 0",
                    f'  Scierror 999 "getUnitOperationName: {message}\\n"',
                    "unloaded",
                ])


if __name__ == "__main__":
    unittest.main()
