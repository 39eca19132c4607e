"""The SIGBUS guard beside another library's SIGBUS handler (the JVM's, or
one of the tests' own: tests/faults/signal_neighbour), across an unload of
the gateway and a load after it. The neighbour recovers from faults on its
own page and passes every other signal on; while its handler runs, SIGBUS
is blocked. Scilab must survive each fault, the gateway's and the
neighbour's, before and after the gateway goes, and a gateway loaded again
must guard again."""
import os
import time
import unittest

from peer import PEER_DID_IT, SCILAB_READ_IT, PeerTest
from support import BLOCK_SHRUNK, LOADER, attempt, ok_int32, show

NEIGHBOUR = os.environ.get("VANTOREL_NEIGHBOUR", os.path.join(
    os.environ.get("VANTOREL_BUILD", ""), "tests", "faults", "libvantorel_test_neighbour.so"))
UNLOADER = os.path.join(os.path.dirname(LOADER), "toolbox", "sci_gateway", "unloader.sce")

LINK_NEIGHBOUR = (f'ilib_verbose(0);\naddinter("{NEIGHBOUR}", "NeighbourFunctions", '
                  '["neighbourInstall", "neighbourFault"]);\n')
INSTALL_NEIGHBOUR = "neighbourInstall();\n"
UNLOAD = f'exec("{UNLOADER}", -1);\n'
LOAD = f'exec("{LOADER}", -1);\n'
NEIGHBOUR_FAULT = show("neighbourFault()")
RECOVERED = 'VAL string "recovered"'
# Scilab and the peer take turns through files: the peer shrinks its block
# when Scilab says so.
SHRINK_NOW = (f"mputl('', '{SCILAB_READ_IT}');\n"
              f"while ~isfile('{PEER_DID_IT}') do sleep(10); end\n")


class GuardBesideNeighbours(PeerTest):
    def serve_then_shrink(self):
        """A peer that answers every getNumberOfFeeds with 2 until Scilab
        says it has read a reply, then shrinks its block to nothing."""
        turn = os.path.join(self.dir, SCILAB_READ_IT)

        def behaviour(p):
            while not p.stopped():
                if p.request.take():
                    p.answer(ok_int32(2))
                elif os.path.exists(turn):
                    p.truncate(0)
                    open(os.path.join(self.dir, PEER_DID_IT), "w").close()
                    return
                else:
                    time.sleep(0.001)
        self.make_peer(size=8192).run(behaviour)

    def test_cases(self):
        shrunk = f"ERR {BLOCK_SHRUNK}"
        cases = [
            # name, what runs before the gateway's loader, what after it, the lines printed
            ("unload, then the neighbour's fault",
             LINK_NEIGHBOUR + INSTALL_NEIGHBOUR, show("getNumberOfFeeds()") + UNLOAD + NEIGHBOUR_FAULT,
             ["VAL int32 int32(2)", RECOVERED]),
            ("unload, load, then both faults",
             LINK_NEIGHBOUR + INSTALL_NEIGHBOUR,
             show("getNumberOfFeeds()") + UNLOAD + LOAD + show("getNumberOfFeeds()") + NEIGHBOUR_FAULT
             + SHRINK_NOW + attempt("getNumberOfFeeds()") + NEIGHBOUR_FAULT,
             ["VAL int32 int32(2)", "VAL int32 int32(2)", RECOVERED, shrunk, RECOVERED]),
            ("a neighbour above the guard that blocks SIGBUS: two recovered faults, then unload",
             LINK_NEIGHBOUR,
             INSTALL_NEIGHBOUR + show("getNumberOfFeeds()") + SHRINK_NOW + attempt("getNumberOfFeeds()")
             + attempt("getNumberOfFeeds()") + NEIGHBOUR_FAULT + UNLOAD + NEIGHBOUR_FAULT,
             ["VAL int32 int32(2)", shrunk, shrunk, RECOVERED, RECOVERED]),
        ]
        for name, before_load, script, expected in cases:
            with self.subTest(name):
                for turn in (SCILAB_READ_IT, PEER_DID_IT):
                    if os.path.exists(os.path.join(self.dir, turn)):
                        os.unlink(os.path.join(self.dir, turn))
                self.serve_then_shrink()
                self.assertEqual(self.scilab(script, prelude=before_load), expected)


if __name__ == "__main__":
    unittest.main()
