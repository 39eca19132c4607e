"""The Windows toolbox archive where no Windows Scilab runs: its layout, the
word size of each DLL and of each vantorel-host.exe, and its loader in real (Linux) Scilab, installed with
atomsInstall and run once as a 64-bit and once as a 32-bit Scilab by
standing in for getversion and addinter. That the DLLs themselves load and
answer is test_windows_dlls, under Wine."""
import struct
import unittest
import zipfile

from toolbox_support import FUNCTION_NAMES, WINDOWS_ARCHIVE, ToolboxTest, run_scilab, sci_string, tagged

# The machine field of a PE file's COFF header.
PE_MACHINES = {"vantorel64.dll": 0x8664, "vantorel32.dll": 0x14C}
HOST_MACHINES = {"bin/vantorel-host.exe": 0x8664, "bin/vantorel-host32.exe": 0x14C}

REQUIRED = ["DESCRIPTION", "loader.sce", "unloader.sce", "README.txt", "etc/vantorel.start", "etc/vantorel.quit",
            "sci_gateway/loader.sce", "sci_gateway/unloader.sce", "jar/scilab_en_US_help.jar",
            "demos/vantorel.dem.gateway.sce", "tests/unit_tests/vantorel_functions.tst"] \
    + [f"sci_gateway/{dll}" for dll in PE_MACHINES] + list(HOST_MACHINES) \
    + [f"help/en_US/{name}.xml" for name in FUNCTION_NAMES]

# Each word size as getversion reports it, and the DLL the loader must pick.
WORD_SIZES = {"64": ('["GCC" "x64" "release"]', "vantorel64.dll"),
              "32": ('["GCC" "x86" "release"]', "vantorel32.dll")}

LOADER_IN_SCILAB = """
atomsSetConfig("offLine", "True");
atomsSetConfig("autoloadAddAfterInstall", "False");
atomsInstall({archive}, "user");
root = atomsGetInstalledPath("vantorel");
funcprot(0);
function [version, options] = getversion(varargin)
    version = "scilab-6.1.1"; options = vantorel_options_;
endfunction
function addinter(files, entry, names)
    mprintf("ADDINTER %s|%s|%s\\n", files, entry, strcat(names, ","));
endfunction
"""


def pe_machine(data):
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[offset:offset + 4] == b"PE\0\0"
    return struct.unpack_from("<H", data, offset + 4)[0]


class WindowsArchive(ToolboxTest):
    def test_layout_one_toolbox_folder_with_both_dlls(self):
        with zipfile.ZipFile(WINDOWS_ARCHIVE) as archive:
            names = archive.namelist()
            self.assertEqual({name.split("/")[0] for name in names}, {"vantorel"})
            files = {name[len("vantorel/"):] for name in names}
            for path in REQUIRED:
                with self.subTest(path):
                    self.assertIn(path, files)
            for dll, machine in PE_MACHINES.items():
                with self.subTest(dll):
                    self.assertEqual(pe_machine(archive.read(f"vantorel/sci_gateway/{dll}")), machine)
            for program, machine in HOST_MACHINES.items():
                with self.subTest(program):
                    self.assertEqual(pe_machine(archive.read(f"vantorel/{program}")), machine)
            readme = archive.read("vantorel/README.txt")
            self.assertEqual(readme.count(b"\n"), readme.count(b"\r\n"), "README.txt without Windows line ends")
            self.assertNotIn(b"libvantorel.so", b"".join(archive.read(n) for n in names if n.endswith(".sce")))

    def test_loader_picks_the_dll_of_the_running_scilabs_word_size(self):
        body = LOADER_IN_SCILAB.format(archive=sci_string(WINDOWS_ARCHIVE))
        for bits, (options, _) in WORD_SIZES.items():
            body += f'vantorel_options_ = {options};\nexec(root + "/loader.sce", -1);\n'
        lines = tagged(run_scilab("scilab-cli", self.directory("loader"), self.home, body), "ADDINTER")
        self.assertEqual(len(lines), len(WORD_SIZES), lines)
        for line, (bits, (_, dll)) in zip(lines, WORD_SIZES.items()):
            with self.subTest(bits):
                library, entry, names = line.split("|")
                # The installed toolbox's own DLL, by its full path.
                self.assertTrue(library.startswith(self.home) and library.endswith("/sci_gateway/" + dll), library)
                self.assertEqual(entry, "VantorelFunctions")
                self.assertEqual(names.split(","), FUNCTION_NAMES)


if __name__ == "__main__":
    unittest.main()
