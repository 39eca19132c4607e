"""A host that shrinks its objects under Scilab, or whose objects belong to
another user. Touching a page of a shared mapping past the end of its
object raises SIGBUS: the gateway guards every access to the block and to
the semaphores, so Scilab survives and the call fails with a message that
says why. Objects of another user are refused when the gateway loads."""
import os
import time
import unittest

from peer import (GENEROUS_WAIT, PEER_DID_IT, SCILAB_READ_IT, PeerTest, Semaphore, fresh_name, remove_objects,
                  wait_for_file, write_id)
from support import BLOCK_SHRUNK, NO_EVENTS, attempt, ok_int32

EVENTS_BROKEN = "Internal error: the events for communication with unit operation have been destroyed"
NO_MAPPING = "Internal error: failed to open shared memory object to communicate with unit operation"
# getFeedProp's reply of 1000 x 1000 values: 8 MB, copied into Scilab's matrix.
COMPOUNDS = 1000
LARGE_REPLY = 8 + 8 * COMPOUNDS * COMPOUNDS
ROUNDS = 6
NOBODY = 65534


def int32s(*values):
    return b"".join(int(v).to_bytes(4, "little", signed=True) for v in values)


class ShrinkingObjects(PeerTest):
    def test_block_shrunk_while_a_large_reply_is_copied(self):
        faulted_in_the_copy = 0
        for _ in range(ROUNDS):
            peer = self.make_peer(size=LARGE_REPLY + 4096)

            def answer_then_shrink(p):
                if p.wait_request() is None:
                    return
                p.block[:8] = int32s(0, 2)  # valueShape 2: 1000 x 1000 values
                p.reply.post()
                time.sleep(0.0003)
                p.truncate(0)
            peer.run(answer_then_shrink)
            lines = self.scilab(f"vantorelInit({COMPOUNDS}, []);\n" + attempt("v = getFeedProp(1, 'x');")
                                + attempt("getNumberOfFeeds()"), timeout=GENEROUS_WAIT * 2)
            self.assertIn(lines[0], ["OK", f"ERR {BLOCK_SHRUNK}"])
            self.assertEqual(lines[1:], [f"ERR {BLOCK_SHRUNK}"])
            faulted_in_the_copy += lines[0] != "OK"
        print(f"\n{faulted_in_the_copy} of {ROUNDS} rounds shrank the block during the copy", flush=True)

    def test_semaphore_files_truncated_after_attach(self):
        for truncated in ("_out", "_in"):
            with self.subTest(truncated=truncated):
                for turn in (SCILAB_READ_IT, PEER_DID_IT):
                    if os.path.exists(os.path.join(self.dir, turn)):
                        os.unlink(os.path.join(self.dir, turn))
                peer = self.make_peer()

                def answer_then_truncate(p):
                    if p.wait_request() is None:
                        return
                    p.answer(ok_int32(2))
                    # Once Scilab has its reply; the peer's own mapping of
                    # the semaphore is useless too, and it serves no more.
                    wait_for_file(os.path.join(self.dir, SCILAB_READ_IT))
                    os.truncate(f"/dev/shm/sem.{p.name}{truncated}", 0)
                    open(os.path.join(self.dir, PEER_DID_IT), "w").close()
                peer.run(answer_then_truncate)
                script = (attempt("getNumberOfFeeds()") + f"mputl('', '{SCILAB_READ_IT}');\n"
                          + f"while ~isfile('{PEER_DID_IT}') do sleep(10); end\n"
                          + attempt("getNumberOfFeeds()") + attempt("logMessage('x')"))
                lines = self.scilab(script, timeout=GENEROUS_WAIT * 2)
                self.assertEqual(lines, ["OK", f"ERR {EVENTS_BROKEN}", f"ERR {EVENTS_BROKEN}"])

    @unittest.skipUnless(os.geteuid() == 0, "needs root to give objects to another user")
    def test_objects_of_another_user_are_refused(self):
        for theirs, message in (("", NO_MAPPING), ("_in", NO_EVENTS), ("_out", NO_EVENTS)):
            with self.subTest(theirs=theirs or "block"):
                name = fresh_name("theirs")
                try:
                    with open(f"/dev/shm/{name}", "wb") as block:
                        block.write(b"\0" * 4096)
                    semaphores = [Semaphore(name + "_in"), Semaphore(name + "_out")]
                    path = f"/dev/shm/{name}" if not theirs else f"/dev/shm/sem.{name}{theirs}"
                    os.chmod(path, 0o666)
                    os.chown(path, NOBODY, NOBODY)
                    write_id(self.dir, name + "\n")
                    lines = self.scilab(attempt("getNumberOfFeeds()"), timeout=60)
                    self.assertEqual(lines, [f"ERR getNumberOfFeeds: {message}"])
                    for s in semaphores:
                        s.close()
                finally:
                    remove_objects(name)


if __name__ == "__main__":
    unittest.main()
