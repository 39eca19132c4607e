"""VantorelFunctions registers the handler of each of the nineteen functions
under its exact name, and nothing for any other name; the Windows loader
asks for every one of them."""
import os
import unittest

from harness import BUILD, FUNCTION_NAMES, WineTest

NOT_NAMES = ["getnumberoffeeds", "GetNumberOfFeeds", "GETUNITOPERATIONNAME", "getNumberOfFeed",
             "getNumberOfFeedsX", "VantorelFunctions", "logmessage"]


def registrations(lines):
    """{name given: [names added]} from the driver's register lines."""
    added = {}
    for line in lines:
        if line.startswith("register "):
            current = line.split()[1]
            added.setdefault(current, [])
            assert line.endswith(" -> 1"), line
        elif line.startswith("  added "):
            added[current].append(line)
    return added


class Registration(WineTest):
    def test_each_name_registers_its_own_handler_or_nothing(self):
        added = registrations(self.drive([f"register {n}" for n in FUNCTION_NAMES + NOT_NAMES]))
        for name in FUNCTION_NAMES:
            with self.subTest(name):
                expected = [f"  added {name} in VantorelFunctions"]
                self.assertEqual(added[name], expected)
        for name in NOT_NAMES:
            with self.subTest(name):
                self.assertEqual(added[name], [])

    def test_registering_twice_adds_twice(self):
        lines = self.drive(["register logMessage", "register logMessage"])
        self.assertEqual(lines, ["register logMessage -> 1", "  added logMessage in VantorelFunctions"] * 2)


class WindowsLoader(unittest.TestCase):
    def test_loads_every_function_of_the_table(self):
        # The loader that goes into the Windows package.
        with open(os.path.join(BUILD, "loader.sce"), encoding="ascii") as f:
            loader = f.read()
        names = ", ".join(f'"{name}"' for name in FUNCTION_NAMES)
        self.assertIn(f'"VantorelFunctions", ..\n    [{names}]);', loader)


if __name__ == "__main__":
    unittest.main()
