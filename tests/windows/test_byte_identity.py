"""One scenario of every built function: the host receives the same request
bytes from the 64-bit DLL, the 32-bit DLL and the Linux library in real
Scilab. Each build is compared with the same expected bytes."""
import importlib.util
import os
import shutil
import unittest

from harness import BITS, WineTest, request

REPLIES = ['ok text "Flash drum"', "ok i32 2", "ok i32 1", "ok"]
EXPECTED = [request(12), request(13), request(14), request(18, b"mixing done \xc3\xa9 %s\0")]
DRIVER_CALLS = ['register vantorelInit', 'register getUnitOperationName', 'register getNumberOfFeeds',
                'register getNumberOfProducts', 'register logMessage',
                'call vantorelInit 2 ["Vapor" "Liquid"]', "call getUnitOperationName", "call getNumberOfFeeds",
                "call getNumberOfProducts", 'call logMessage "mixing done \u00e9 %s"']
SCILAB_BODY = ('vantorelInit(2, ["Vapor", "Liquid"]);\nn = getUnitOperationName();\nf = getNumberOfFeeds();\n'
               'p = getNumberOfProducts();\nlogMessage("mixing done \u00e9 %s");\n')


class ByteIdentity(WineTest):
    def test_windows_build(self):
        self.serve(REPLIES)
        lines = self.drive(DRIVER_CALLS)
        self.assertNotIn("Scierror", "\n".join(lines))
        self.assertEqual(self.host.requests(), EXPECTED)

    @unittest.skipUnless(BITS == 64, "the Linux build is compared once, beside the 64-bit run")
    def test_linux_build(self):
        linux = os.environ.get("VANTOREL_LINUX_BUILD", "")
        needed = [os.path.join(linux, "vantorel-host"), os.path.join(linux, "loader.sce")]
        if not all(os.path.exists(p) for p in needed) or shutil.which("scilab-cli") is None:
            self.skipTest("no Linux build of the host and library, or no scilab-cli")
        os.environ["VANTOREL_BUILD"] = linux
        path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scilab", "harness.py")
        spec = importlib.util.spec_from_file_location("scilab_harness", path)
        scilab_harness = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(scilab_harness)
        host = scilab_harness.Host(self.dir, REPLIES)
        try:
            scilab_harness.run_scilab(self.dir, SCILAB_BODY)
        finally:
            host.stop()
        self.assertEqual(host.requests(), EXPECTED)


if __name__ == "__main__":
    unittest.main()
