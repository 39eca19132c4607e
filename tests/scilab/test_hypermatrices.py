"""Arguments of more than two dimensions through real Scilab: Scilab 6
reports only the first two dimensions of a hypermatrix, so ones(1,1,2)
would pass for a scalar and zeros(1,3,2) for a composition of three. Each
is refused with the reader's message for a wrong shape, and nothing is
sent."""
import unittest

from scilab_harness import ScilabTest, attempt

# (call, message); the context declares three compounds and two phases.
CASES = [
    ('getTDependentProperty("vaporPressure", ones(1, 1, 2))',
     "getTDependentProperty: expected a scalar for input argument 2"),
    ('getFeedProp(ones(1, 1, 2), "temperature")', "getFeedProp: expected a scalar for input argument 1"),
    ("getFeedEquilibrium(int8(ones(1, 1, 2)))", "getFeedEquilibrium: expected a scalar for input argument 1"),
    ('setParameter("Duty", ones(1, 1, 2))', "setParameter: expected a scalar for input argument 2"),
    ('setParameter("Stages", int32(ones(1, 1, 2)))', "setParameter: expected a scalar for input argument 2"),
    ('setParameter("Flag", ones(1, 1, 2) == 1)', "setParameter: expected scalar for argument 2"),
    ('getCompoundConstant(matrix(["a" "b"], 1, 1, 2))', "getCompoundConstant: expected string for argument 1"),
    ('getEquilibrium(zeros(1, 3, 2), "temperature", 300, "pressure", 1e5)',
     "getEquilibrium: invalid number of values for argument 1"),
    ('getSinglePhaseProperty("enthalpy", "vapour", 300, 1e5, zeros(1, 3, 2))',
     "getSinglePhaseProperty: unexpected length of mole fraction array, expected 3 elements"),
    ('setReport("T", matrix(["a" "b"], 1, 1, 2))', "setReport: expected vector string for argument 2"),
]


class Hypermatrices(ScilabTest):
    def test_each_reader_refuses_them_and_nothing_is_sent(self):
        self.serve([], compounds=3)
        body = 'vantorelInit(3, ["vapour" "liquid"]);\n' + "".join(attempt(call) for call, _ in CASES)
        self.assertEqual(self.scilab(body), ["ERR " + message for _, message in CASES])
        self.assertEqual(self.host.requests(), [])

    def test_vantorel_init_refuses_them(self):
        self.serve([])
        for init, message in (("vantorelInit(ones(1, 1, 2), [])", "vantorelInit: expected a scalar for input argument 1"),
                              ('vantorelInit(2, matrix(["a" "b"], 1, 1, 2))',
                               "vantorelInit: wrong type for input argument 2: a string vector was expected")):
            with self.subTest(init=init):
                lines = self.scilab(attempt(init) + attempt("getNumberOfFeeds()"))
                self.assertEqual(lines, ["ERR " + message,
                                         "ERR getNumberOfFeeds: Failed to initialize script DLL"])


if __name__ == "__main__":
    unittest.main()
