"""The export and import tables of the gateway DLLs, read with objdump -p:
one export, VantorelFunctions, undecorated; imports only from Windows' own
DLLs and Scilab's three, each Scilab function from the DLL its list names."""
import os
import re
import subprocess
import unittest

from harness import BUILD, GATEWAY, HOST, OBJDUMP, SHORT_WAIT_GATEWAY

IMPORT_LISTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "scilab-imports")
WINDOWS_DLLS = {"KERNEL32.dll", "USER32.dll", "msvcrt.dll"}
SCILAB_DLLS = {"api_scilab.dll", "ast.dll", "output_stream.dll"}


def tables(path):
    """(exported names, {imported DLL: [function names]})."""
    text = subprocess.run([OBJDUMP, "-p", path], check=True, capture_output=True, text=True).stdout
    exports = []
    if "[Ordinal/Name Pointer] Table" in text:
        table = text.split("[Ordinal/Name Pointer] Table", 1)[1]
        exports = re.findall(r"^\s+\[\s*\d+\]\s+(\S+)$", table, re.M)
    imports = {}
    for block in text.split("DLL Name: ")[1:]:
        dll, _, rest = block.partition("\n")
        rest = rest.split("\n\n", 1)[0]
        imports[dll.strip()] = re.findall(r"^\s+[0-9a-f]+\s+\d+\s+(\S+)", rest, re.M)
    return exports, imports


def listed_functions(dll):
    with open(os.path.join(IMPORT_LISTS, dll.replace(".dll", ".def"))) as f:
        lines = [line.strip() for line in f]
    return set(lines[lines.index("EXPORTS") + 1:]) - {""}


class BinaryTables(unittest.TestCase):
    def test_gateway_dlls(self):
        for path in (GATEWAY, SHORT_WAIT_GATEWAY):
            with self.subTest(os.path.basename(path)):
                exports, imports = tables(path)
                self.assertEqual(exports, ["VantorelFunctions"])
                self.assertEqual(set(imports), WINDOWS_DLLS | SCILAB_DLLS)
                for dll in SCILAB_DLLS:
                    self.assertLessEqual(set(imports[dll]), listed_functions(dll), dll)

    def test_host_needs_no_runtime_dll(self):
        _, imports = tables(HOST)
        # ADVAPI32: the registry, where Scilab's installs are looked up.
        self.assertLessEqual(set(imports), WINDOWS_DLLS | {"ADVAPI32.dll"})


if __name__ == "__main__":
    unittest.main()
