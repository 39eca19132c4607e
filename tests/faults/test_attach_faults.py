"""What the gateway finds when it loads: an ID that is a FIFO or a line
without end, and a semaphore file left empty. Loading goes on in each, and
every call says what went wrong; nothing hangs and nothing raises a signal."""
import os
import unittest

from peer import Semaphore, fresh_name, remove_objects, write_id
from support import NO_EVENTS, NO_ID_FILE, ScilabTest, attempt

CALLS = ["getNumberOfFeeds()", "logMessage('x')"]
ID_TOO_LONG = "Internal error: the first line of the ID file is longer than any name of a shared memory object"


def blocked(text):
    return [f"ERR {call.split('(')[0]}: {text}" for call in CALLS]


class AttachFaults(ScilabTest):
    def calls(self):
        # Load and calls well within any wait: a hang shows as a timeout.
        return self.scilab("".join(attempt(c) for c in CALLS), timeout=60)

    def test_id_that_is_a_fifo(self):
        os.mkfifo(os.path.join(self.dir, "ID"))
        self.assertEqual(self.calls(), blocked(NO_ID_FILE))

    def test_id_without_a_line_break_is_read_no_further_than_any_name(self):
        with open(os.path.join(self.dir, "ID"), "wb") as f:
            f.write(b"n" * (64 << 20))
        self.assertEqual(self.calls(), blocked(ID_TOO_LONG))

    def test_empty_semaphore_file(self):
        for empty in ("_in", "_out"):
            with self.subTest(empty=empty):
                name = fresh_name("emptysem")
                try:
                    with open(f"/dev/shm/{name}", "wb") as block:
                        block.write(b"\0" * 4096)
                    other = Semaphore(name + ("_out" if empty == "_in" else "_in"))
                    open(f"/dev/shm/sem.{name}{empty}", "wb").close()
                    write_id(self.dir, name + "\n")
                    self.assertEqual(self.calls(), blocked(NO_EVENTS))
                    other.close()
                finally:
                    remove_objects(name)


if __name__ == "__main__":
    unittest.main()
