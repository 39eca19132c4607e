"""One scenario that makes every request: the host receives the same bytes
from the 64-bit DLL, the 32-bit DLL and the Linux library in real Scilab.
Each build is compared with the same expected bytes."""
import importlib
import os
import shutil
import struct
import unittest

from harness import BITS, FUNCTION_NAMES, WineTest, request


def i32(value):
    return struct.pack("<i", value)


def f64(*values):
    return struct.pack(f"<{len(values)}d", *values)


def text(value):
    return value.encode() + b"\0"


COMPOUNDS = 2
X = (0.25, 0.75)
Y = (0.6, 0.4)
EQUILIBRIUM_REPLY = "ok i32 2 i32 2 i32 1 f64 0.3 f64 0.7 f64 0.1 f64 0.9 f64 0.2 f64 0.8 f64 350 f64 101325"

# (driver call, Scilab statement, host reply, request the host must receive)
SCENARIO = [
    ('call vantorelInit 2 ["Vapor" "Liquid"]', 'vantorelInit(2, ["Vapor", "Liquid"]);', None, None),
    ("call getUnitOperationName", "n = getUnitOperationName();", 'ok text "Flash drum"', request(12)),
    ("call getNumberOfFeeds", "f = getNumberOfFeeds();", "ok i32 2", request(13)),
    ("call getNumberOfProducts", "p = getNumberOfProducts();", "ok i32 1", request(14)),
    ('call logMessage "mixing done \u00e9 %s"', 'logMessage("mixing done \u00e9 %s");', "ok",
     request(18, "mixing done \u00e9 %s".encode() + b"\0")),
    ('call getFeedProp 1 "fraction"', 'v = getFeedProp(1, "fraction");', "ok i32 1 f64 0.5 f64 0.5",
     request(1, i32(1) + text("fraction"))),
    ("call out=5 getFeedEquilibrium 2", "[a, b, c, d, e] = getFeedEquilibrium(2);", EQUILIBRIUM_REPLY,
     request(15, i32(2))),
    ('call setProduct 1 1.5 real(0.25,0.75) "temperature" 350.5 "pressure" 101325',
     'setProduct(1, 1.5, [0.25 0.75], "temperature", 350.5, "pressure", 101325);', "ok",
     request(2, i32(1) + f64(1.5, *X) + f64(350.5, 101325) + text("temperature") + text("pressure"))),
    ('call setReport "Balance" ["in = out" ""]', 'setReport("Balance", ["in = out" ""]);', "ok",
     request(3, text("Balance"))),
    ('call getParameter "Duty"', 'd = getParameter("Duty");', "ok i32 0 f64 -1250.5", request(4, text("Duty"))),
    ('call setParameter "Duty" 3', 'setParameter("Duty", 3);', "ok", request(5, text("Duty") + i32(0) + f64(3))),
    ('call setParameter "Stages" int32(7)', 'setParameter("Stages", int32(7));', "ok",
     request(5, text("Stages") + i32(1) + i32(7))),
    ('call setParameter "Adiabatic" bool(1)', 'setParameter("Adiabatic", %t);', "ok",
     request(5, text("Adiabatic") + i32(2) + i32(1))),
    ('call setParameter "Mode" "flash"', 'setParameter("Mode", "flash");', "ok",
     request(5, text("Mode") + i32(3) + text("flash"))),
    ('call getCompoundConstant "casRegistryNumber"', 'c = getCompoundConstant("casRegistryNumber");',
     'ok i32 1 text "71-43-2" text "108-88-3"', request(6, text("casRegistryNumber"))),
    ('call getTDependentProperty "vaporPressure" 350.25', 't = getTDependentProperty("vaporPressure", 350.25);',
     "ok f64 91000 f64 37000", request(7, f64(350.25) + text("vaporPressure"))),
    ('call getPDependentProperty "boilingPointTemperature" 101325',
     'b = getPDependentProperty("boilingPointTemperature", 101325);', "ok f64 353.2 f64 383.8",
     request(8, f64(101325) + text("boilingPointTemperature"))),
    ('call getSinglePhaseProperty "enthalpy" "Vapor" 350 101325 real(0.25,0.75)',
     's = getSinglePhaseProperty("enthalpy", "Vapor", 350, 101325, [0.25 0.75]);', "ok i32 0 f64 -1000",
     request(9, f64(350, 101325, *X) + text("enthalpy") + text("Vapor"))),
    ('call out=2 getTwoPhaseProperty "kvalue" "Vapor" "Liquid" 350 101325 real(0.6,0.4) real(0.25,0.75)',
     '[k1, k2] = getTwoPhaseProperty("kvalue", "Vapor", "Liquid", 350, 101325, [0.6 0.4], [0.25 0.75]);',
     "ok i32 3 f64 2.4 f64 0.53 f64 2.5 f64 0.54",
     request(10, f64(350, 101325, *Y, *X) + text("kvalue") + text("Vapor") + text("Liquid"))),
    ('call getPropertyUnitOfMeasure "enthalpy"', 'u = getPropertyUnitOfMeasure("enthalpy");', 'ok text "J/mol"',
     request(11, text("enthalpy"))),
    ('call out=5 getEquilibrium real(0.25,0.75) "pressure" 101325 "vaporFraction" 0.5',
     '[a, b, c, d, e] = getEquilibrium([0.25 0.75], "pressure", 101325, "vaporFraction", 0.5);', EQUILIBRIUM_REPLY,
     request(16, f64(*X, 101325, 0.5) + text("pressure") + text("vaporFraction"))),
    ('call getEquilibriumProperty "enthalpy" real(0.25,0.75) "pressure" 101325 "temperature" 360',
     'h = getEquilibriumProperty("enthalpy", [0.25 0.75], "pressure", 101325, "temperature", 360);', "ok f64 -2000",
     request(17, f64(*X, 101325, 360) + text("pressure") + text("temperature") + text("enthalpy"))),
]

REPLIES = [reply for _, _, reply, _ in SCENARIO if reply is not None]
EXPECTED = [sent for _, _, _, sent in SCENARIO if sent is not None]
DRIVER_CALLS = [f"register {name}" for name in FUNCTION_NAMES] + [call for call, _, _, _ in SCENARIO]
SCILAB_BODY = "\n".join(statement for _, statement, _, _ in SCENARIO) + "\n"


class ByteIdentity(WineTest):
    def test_the_scenario_makes_every_request(self):
        self.assertEqual(sorted({int.from_bytes(r[:4], "little") for r in EXPECTED}), list(range(1, 19)))

    def test_windows_build(self):
        self.serve(REPLIES, compounds=COMPOUNDS)
        lines = self.drive(DRIVER_CALLS)
        self.assertNotIn("Scierror", "\n".join(lines))
        self.assertNotIn("printError", "\n".join(lines))
        self.assertEqual(self.host.requests(), EXPECTED)

    @unittest.skipUnless(BITS == 64, "the Linux build is compared once, beside the 64-bit run")
    def test_linux_build(self):
        linux = os.environ.get("VANTOREL_LINUX_BUILD", "")
        needed = [os.path.join(linux, "vantorel-host"), os.path.join(linux, "loader.sce")]
        if not all(os.path.exists(p) for p in needed) or shutil.which("scilab-cli") is None:
            self.skipTest("no Linux build of the host and library, or no scilab-cli")
        # The Scilab harness reads its build when it is first imported.
        os.environ["VANTOREL_BUILD"] = linux
        scilab_harness = importlib.import_module("scilab_harness")
        host = scilab_harness.Host(self.dir, REPLIES, compounds=COMPOUNDS)
        try:
            lines = scilab_harness.run_scilab(self.dir, SCILAB_BODY)
        finally:
            host.stop()
        self.assertIn("END", lines, "\n".join(lines))
        self.assertEqual(host.requests(), EXPECTED)


if __name__ == "__main__":
    unittest.main()
