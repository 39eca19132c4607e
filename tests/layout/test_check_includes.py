"""The include check itself: a tree of one file per case, each include
allowed or refused as the floors say."""

import os
import tempfile
import unittest

import check_includes

# (file, include, allowed)
CASES = [
    ("gateway/frame.cpp", "hostlink/host_link.h", True),
    ("gateway/frame.cpp", "hostlink/platform/platform.h", False),  # handlers never touch platform calls
    ("gateway/frame.cpp", "functions/unit/report.h", False),  # upward
    ("functions/unit/report.cpp", "functions/unit/report.h", True),
    ("functions/unit/report.cpp", "functions/streams/feeds.h", False),  # one subsystem per folder
    ("hostlink/platform/posix_platform.cpp", "hostlink/id_file.h", False),
    ("model/flash.cpp", "common/result.h", True),
    ("model/flash.cpp", "protocol/wire.h", False),
    ("protocol/block_io.cpp", "waits/semaphore_wait.h", False),  # sideways on the ground floor
    ("host/serve/scripted_host.cpp", "emulator/unit.h", False),
    ("host/serve/scripted_host.cpp", "host/diagnostics.h", True),
    ("host/engine/scilab_run.cpp", "host/sweep/sweep.h", False),
    ("host/engine/scilab_run.cpp", "host/command_line.h", False),
    ("host/sweep/sweep.cpp", "host/engine/scilab_run.h", True),
    ("host/faces/run_face.cpp", "host/face.h", True),
    ("host/main.cpp", "host/faces/face_options.h", True),
    ("tests/unit/frame_test.cpp", "hostlink/platform/platform.h", True),  # outside the product
    # Scilab's headers in gateway/ only; no operating system in the handlers
    ("gateway/scilab_api.h", "api_scilab.h", True),
    ("hostlink/platform/posix_platform.cpp", "api_scilab.h", False),
    ("functions/unit/report.cpp", "Scierror.h", False),
    ("tests/doubles/api_double.cpp", "api_scilab.h", True),
    ("functions/unit/report.cpp", "<unistd.h>", False),
    ("functions/unit/report.cpp", "<sys/mman.h>", False),
    ("functions/unit/report.cpp", "<cstdio>", True),
    ("gateway/dll_main_win32.cpp", "<windows.h>", True),
]
SCILAB_HEADERS = {"api_scilab.h", "Scierror.h"}


class IncludeCheck(unittest.TestCase):
    def test_the_table_points_down(self):
        self.assertEqual(check_includes.table_faults(), [])

    def test_each_include_as_the_floors_say(self):
        for file, include, allowed in CASES:
            with self.subTest(file=file, include=include), tempfile.TemporaryDirectory() as root:
                path = os.path.join(root, file)
                os.makedirs(os.path.dirname(path))
                spelled = include if include.startswith("<") else f'"{include}"'
                with open(path, "w") as source:
                    source.write(f"// a file\n#include <vector>\n  #  include {spelled}\n")
                found = check_includes.violations(root, SCILAB_HEADERS)
                if allowed:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertTrue(found[0].startswith(f"{file}:3: "), found[0])
                    self.assertIn(include.strip("<>"), found[0])
                    self.assertRegex(found[0], " may include | includes ")


if __name__ == "__main__":
    unittest.main()
