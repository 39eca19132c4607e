"""A hostile peer of the tests' own making: it signals replies nobody asked
for, keeps signalling, shrinks its block while Scilab holds it mapped, or
makes a block too small for any request. Scilab survives each, and each
call fails with a message that says why."""
import os
import unittest

from peer import PEER_DID_IT, SCILAB_READ_IT, PeerTest, wait_for_file
from support import BLOCK_SHRUNK, UNASKED_SIGNALS, attempt, ok_int32, request, show


class HostilePeerTest(PeerTest):
    def turn(self, name):
        return os.path.join(self.dir, name)

    def test_signals_before_any_request_are_not_taken_for_the_reply(self):
        peer = self.make_peer()
        for _ in range(3):
            peer.reply.post()

        def serve(p):
            while p.wait_request() is not None:
                p.answer(ok_int32(5))
        peer.run(serve)
        lines = self.scilab(show("getNumberOfFeeds()") + show("getNumberOfFeeds()"))
        self.assertEqual(lines, ["VAL int32 int32(5)"] * 2)
        self.assertEqual([r[:4] for r in peer.requests], [request(13)] * 2)

    def test_a_peer_that_keeps_signalling_fails_each_call_unsent(self):
        peer = self.make_peer()

        def keep_posting(p):
            while not p.stopped():
                p.reply.post()
        peer.run(keep_posting)
        lines = self.scilab(attempt("getNumberOfFeeds()") + attempt("logMessage('x')"))
        self.assertEqual(lines, [f"ERR {UNASKED_SIGNALS}"] * 2)
        self.assertFalse(peer.request.take(), "a request was sent")

    def test_block_shrunk_between_calls_is_not_written(self):
        peer = self.make_peer(size=8192)

        def answer_then_shrink(p):
            if p.wait_request() is None:
                return
            p.answer(ok_int32(2))
            wait_for_file(self.turn(SCILAB_READ_IT))
            p.truncate(0)
            open(self.turn(PEER_DID_IT), "w").close()
        peer.run(answer_then_shrink)
        lines = self.scilab(show("getNumberOfFeeds()")
                            + f"mputl('', '{SCILAB_READ_IT}');\n"
                            + f"while ~isfile('{PEER_DID_IT}') do sleep(10); end\n"
                            + attempt("getNumberOfFeeds()") + attempt("getUnitOperationName()"))
        self.assertEqual(lines, ["VAL int32 int32(2)"] + [f"ERR {BLOCK_SHRUNK}"] * 2)
        self.assertEqual(len(peer.requests), 1)
        self.assertFalse(peer.request.take(), "a request was sent into the shrunk block")

    def test_block_shrunk_while_the_peer_answers_is_not_read(self):
        peer = self.make_peer(size=8192)

        def shrink_then_answer(p):
            if p.wait_request() is None:
                return
            p.block[:8] = ok_int32(2)
            p.truncate(0)
            p.reply.post()
        peer.run(shrink_then_answer)
        lines = self.scilab(attempt("getNumberOfFeeds()") + attempt("getNumberOfFeeds()"))
        self.assertEqual(lines, [f"ERR {BLOCK_SHRUNK}"] * 2)

    def test_block_smaller_than_any_request(self):
        peer = self.make_peer(size=3)
        lines = self.scilab(attempt("getNumberOfFeeds()") + attempt("logMessage('x')"))
        self.assertEqual(lines, [
            "ERR getNumberOfFeeds: the request does not fit in the shared memory block",
            "ERR logMessage: the request does not fit in the shared memory block",
        ])
        self.assertFalse(peer.request.take(), "a request was sent")


if __name__ == "__main__":
    unittest.main()
