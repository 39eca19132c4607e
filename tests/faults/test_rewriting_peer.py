"""A host that goes on writing the block after it has signalled its reply:
it answers getFeedEquilibrium with 20000 phases and keeps flipping the last
phase position between a good one and a wild one. Each position is read
once, checked and used, so every call names good phases only or refuses
the position it read, and Scilab survives them all."""
import threading
import unittest

from peer import PeerTest
from support import attempt

PHASES = 20000
CALLS = 200
RANGE = "getFeedEquilibrium: the reply names phase 268435457, but vantorelInit declared 1 phase names"


def int32s(*values):
    return b"".join(int(v).to_bytes(4, "little", signed=True) for v in values)


class RewritingPeer(PeerTest):
    def test_a_position_flipped_after_the_signal_is_never_used_unchecked(self):
        peer = self.make_peer(size=8 + 4 * PHASES + 4096)
        peer.block[:8 + 4 * PHASES] = int32s(0, PHASES) + int32s(*[1] * PHASES)
        last = 8 + 4 * (PHASES - 1) + 3  # the high byte of the last position

        def flip(p):
            while not p.stopped():
                p.block[last] = 0x10
                p.block[last] = 0x00

        def serve(p):
            flipper = threading.Thread(target=flip, args=(p,), daemon=True)
            flipper.start()
            while p.wait_request() is not None:
                p.block[:8] = int32s(0, PHASES)  # over the request code and feedIndex
                p.reply.post()
            flipper.join()
        peer.run(serve)
        check = (f'labels = getFeedEquilibrium(1);\n'
                 f'if size(labels, "*") <> {PHASES} | or(labels <> "vapour") then error("wrong labels"); end')
        lines = self.scilab('vantorelInit(1, "vapour");\n'
                            + f"for i = 1:{CALLS}\n" + attempt(check) + "end\n", timeout=300)
        self.assertEqual(len(lines), CALLS)
        self.assertEqual(set(lines) - {"OK", f"ERR {RANGE}"}, set())
        print(f"\n{lines.count('OK')} of {CALLS} calls read a good last position", flush=True)


if __name__ == "__main__":
    unittest.main()
