"""The DLL of the Windows toolbox archive for this word size, under Wine:
loaded the way Scilab loads it (through the Scilab API double), its
functions registered, and a call answered by the Windows build of the
scripted host. Windows Scilab itself does not run here."""
import os
import unittest
import zipfile

from harness import BITS, WineTest
from toolbox_support import WINDOWS_ARCHIVE


class ArchiveDll(WineTest):
    def test_the_shipped_dll_registers_and_answers(self):
        dll = f"vantorel{BITS}.dll"
        with zipfile.ZipFile(WINDOWS_ARCHIVE) as archive:
            archive.extract(f"vantorel/sci_gateway/{dll}", self.subdir("toolbox"))
        self.serve(["ok i32 4"])
        lines = self.drive(["register getNumberOfFeeds", "call getNumberOfFeeds"],
                           gateway=os.path.join(self.dir, "toolbox", "vantorel", "sci_gateway", dll))
        self.assertEqual(lines, ["register getNumberOfFeeds -> 1", "  added getNumberOfFeeds in VantorelFunctions",
                                 "call getNumberOfFeeds", "  returned 0", "  out 1 = int32 1x1 [4]"])


if __name__ == "__main__":
    unittest.main()
