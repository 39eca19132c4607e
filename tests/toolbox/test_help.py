"""The toolbox's help: a page for each of the nineteen functions and for the
toolbox's own Scilab function (vantorelEmulate) in Scilab's help XML, valid against Scilab's own help schema, built into the help jar,
and with calling forms that the gateway itself accepts."""
import os
import re
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

from toolbox_support import FUNCTION_NAMES, LINUX_ARCHIVE, ToolboxTest, run_scilab, sci_string, tagged

DOCBOOK = "{http://docbook.org/ns/docbook}"
ATTACH_FAILURE = "Internal error: Failed to open ID file"
# The toolbox's functions written in Scilab.
TOOLBOX_FUNCTIONS = ["vantorelEmulate"]


def synopses(page):
    """The calling forms of a help page, one a line."""
    root = ElementTree.parse(page).getroot()
    return [line.strip() for element in root.iter(DOCBOOK + "synopsis")
            for line in element.text.splitlines() if line.strip()]


def trial_call(form):
    """A statement with the calling form's shape: as many outputs and inputs,
    each input 0."""
    match = re.fullmatch(r"(?:(\[[^\]]*\]|\w+)\s*=\s*)?(\w+)\((.*)\)", form)
    assert match, form
    outputs, name, inputs = match.groups()
    count = len([a for a in inputs.split(",") if a.strip()])
    call = f"{name}({', '.join(['0'] * count)})"
    return name, (f"{outputs} = {call}" if outputs else call)


class Help(ToolboxTest):
    def setUp(self):
        super().setUp()
        self.toolbox = self.extract(LINUX_ARCHIVE)
        self.pages = os.path.join(self.toolbox, "help", "en_US")

    def test_a_page_for_each_function_and_the_overview(self):
        found = sorted(f[:-4] for f in os.listdir(self.pages) if f.endswith(".xml"))
        self.assertEqual(found, sorted(FUNCTION_NAMES + TOOLBOX_FUNCTIONS + ["vantorel"]))

    def test_pages_are_valid_against_scilabs_help_schema(self):
        body = ('schema = xmlRelaxNG(SCI + "/modules/helptools/schema/scilab.rng");\n'
                f'for f = listfiles({sci_string(self.pages)} + "/*.xml")\'\n'
                '    doc = xmlRead(f);\n'
                '    problems = xmlValidate(doc, schema);\n'
                '    if problems == [] then problems = "valid"; end\n'
                '    mprintf("PAGE %s %s\\n", basename(f), strcat(problems, " | "));\n'
                '    xmlDelete(doc);\n'
                'end\n')
        lines = tagged(run_scilab("scilab-cli", self.directory("validate"), self.home, body), "PAGE")
        self.assertEqual(len(lines), len(FUNCTION_NAMES) + len(TOOLBOX_FUNCTIONS) + 1)
        for line in lines:
            self.assertTrue(line.endswith(" valid"), "not valid: " + line)

    def test_the_jar_maps_every_function_to_its_page(self):
        with zipfile.ZipFile(os.path.join(self.toolbox, "jar", "scilab_en_US_help.jar")) as jar:
            names = jar.namelist()
            index = jar.read("scilab_en_US_help/jhelpmap.jhm").decode()
        for name in FUNCTION_NAMES + TOOLBOX_FUNCTIONS:
            with self.subTest(name):
                self.assertIn(f'<mapID target="{name}" url="{name}.html"/>', index)
                self.assertIn(f"scilab_en_US_help/{name}.html", names)

    def test_calling_forms_pass_the_gateways_own_argument_count_checks(self):
        # With no host the gateway refuses every call that passes its count
        # checks with the attach message; vantorelInit goes on to read its
        # arguments. Scilab's count messages come before either.
        # vantorelInit(0, 0) fails, which blocks every later call: it goes last.
        calls = sorted((trial_call(form) for name in FUNCTION_NAMES
                        for form in synopses(os.path.join(self.pages, name + ".xml"))),
                       key=lambda call: call[0] == "vantorelInit")
        self.assertEqual(sorted({name for name, _ in calls}), sorted(FUNCTION_NAMES))
        body = f"exec({sci_string(os.path.join(self.toolbox, 'sci_gateway', 'loader.sce'))}, -1);\n"
        for name, call in calls:
            body += (f"try\n  {call};\n  mprintf(\"CALL {name} ok\\n\");\n"
                     f"catch\n  mprintf(\"CALL {name} %s\\n\", lasterror());\nend\n")
        lines = tagged(run_scilab("scilab-cli", self.directory("calls"), self.home, body), "CALL")
        self.assertEqual(len(lines), len(calls))
        for (name, call), line in zip(calls, lines):
            with self.subTest(call):
                if name == "vantorelInit":
                    self.assertNotIn("Wrong number", line)
                    self.assertIn("vantorelInit: wrong type for input argument 2", line)
                else:
                    self.assertEqual(line, f"{name} {name}: {ATTACH_FAILURE}")


if __name__ == "__main__":
    unittest.main()
