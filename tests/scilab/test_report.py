"""setReport through real Scilab and the scripted host: the report file as
the host found it while serving the request, and that no Report.txt is left
in Scilab's directory after any outcome of the call."""
import os
import shutil
import subprocess
import unittest

from scilab_harness import SHORT_WAIT_LIB, ScilabTest, attempt, request

REPORT = "Report.txt"

# (title, Scilab lines, the file's bytes).
REPORTS = [
    ("Row", '["a" "bb" "c"]', b"a\r\nbb\r\nc\r\n"),
    ("Column", '["a"; "bb"; "c"]', b"a\r\nbb\r\nc\r\n"),
    ("Single", '"one line"', b"one line\r\n"),
    ("Empty line", '["a" "" "b"]', b"a\r\n\r\nb\r\n"),
    ("Empty last", '["a"; ""]', b"a\r\n\r\n"),
    ("CR and LF inside", '["x" + ascii(13) + "y", "p" + ascii(10) + "q"]', b"x\ry\r\np\nq\r\n"),
    ("Utf-8", '["Koło µ=3 €", "%s %d"]', "Koło µ=3 €\r\n%s %d\r\n".encode()),
]


class ReportTest(ScilabTest):
    def setUp(self):
        super().setUp()
        self.kept = os.path.join(self.dir, "kept")

    def serve_reports(self, replies):
        return self.serve(replies, keep_reports=self.kept)

    def kept_report(self, n):
        """The n-th report as the host found it; None when there was none."""
        path = os.path.join(self.kept, f"report-{n}.txt")
        if not os.path.exists(path):
            self.assertTrue(os.path.exists(os.path.join(self.kept, f"report-{n}.missing")), n)
            return None
        with open(path, "rb") as f:
            return f.read()

    def assertNoReportLeft(self):
        self.assertFalse(os.path.lexists(os.path.join(self.dir, REPORT)))


class Report(ReportTest):
    def test_file_holds_each_line_with_crlf_while_the_host_serves(self):
        self.serve_reports(["ok"] * len(REPORTS))
        # After each call, whether the file is still there.
        body = "".join(attempt(f'setReport("{title}", {lines})') + f'mprintf("%s\\n", string(isfile("{REPORT}")));\n'
                       for title, lines, _ in REPORTS)
        self.assertEqual(self.scilab(body), ["OK", "F"] * len(REPORTS))
        self.assertEqual([self.kept_report(n + 1) for n in range(len(REPORTS))], [file for _, _, file in REPORTS])
        self.assertEqual(self.host.requests(), [request(3, title.encode() + b"\0") for title, _, _ in REPORTS])
        self.assertNoReportLeft()

    def test_long_report_then_a_short_one(self):
        self.serve_reports(["ok", "ok"])
        lines = self.scilab(attempt('setReport("long", string(1:1000)\')') + attempt('setReport("short", ["x" ""])'))
        self.assertEqual(lines, ["OK", "OK"])
        self.assertEqual(self.kept_report(1), b"".join(b"%d\r\n" % i for i in range(1, 1001)))
        self.assertEqual(self.kept_report(2), b"x\r\n\r\n")
        self.assertNoReportLeft()

    def test_file_is_deleted_when_the_host_refuses(self):
        self.serve_reports(['fail 2 "report rejected"', "ok"])
        lines = self.scilab(attempt('setReport("T", ["l1" "l2"])') + f'mprintf("%s\\n", string(isfile("{REPORT}")));\n'
                            + attempt('r = setReport("T", "x")') + "mprintf(\"%d\\n\", exists('r'));\n")
        self.assertEqual(lines[:2], ["ERR report rejected", "F"])
        # An assignment gets no value, but the report is sent.
        self.assertTrue(lines[2].startswith("ERR "), lines)
        self.assertEqual(lines[3], "0")
        self.assertEqual(self.kept_report(1), b"l1\r\nl2\r\n")
        self.assertEqual(self.kept_report(2), b"x\r\n")
        self.assertNoReportLeft()

    def test_file_is_deleted_when_the_host_never_answers(self):
        self.serve_reports(["never"])
        lines = self.scilab(attempt('setReport("T", ["l1" "l2"])') + f'mprintf("%s\\n", string(isfile("{REPORT}")));\n',
                            library=SHORT_WAIT_LIB)
        self.assertEqual(lines, ["ERR Function call canceled on time-out", "F"])
        self.assertEqual(self.host.requests(), [request(3, b"T\0")])
        self.assertEqual(self.kept_report(1), b"l1\r\nl2\r\n")
        self.assertNoReportLeft()

    def test_refused_arguments_write_no_file_and_send_nothing(self):
        cases = [("1, \"a\"", "setReport: wrong type for input argument 1: a string was expected"),
                 ('["a" "b"], "x"', "setReport: expected string for argument 1"),
                 ('["a"; "b"], ["a" "b"; "c" "d"]', "setReport: expected string for argument 1"),
                 ('"T", []', "setReport: wrong type for input argument 2: a string vector was expected"),
                 ('"T", 1', "setReport: wrong type for input argument 2: a string vector was expected"),
                 ('"T", %t', "setReport: wrong type for input argument 2: a string vector was expected"),
                 ('"T", list("a")', "setReport: wrong type for input argument 2: a string vector was expected"),
                 ('"T", ["a" "b"; "c" "d"]', "setReport: expected vector string for argument 2")]
        self.serve_reports([])
        lines = self.scilab("".join(attempt(f"setReport({arguments})") for arguments, _ in cases))
        self.assertEqual(lines, ["ERR " + message for _, message in cases])
        self.assertEqual(self.host.requests(), [])
        self.assertNoReportLeft()

    def test_file_that_cannot_be_opened_sends_nothing(self):
        # A directory in the file's place: fopen fails even for root.
        os.mkdir(os.path.join(self.dir, REPORT))
        self.serve_reports(["ok"])
        lines = self.scilab(attempt('setReport("T", "x")'))
        self.assertEqual(lines, ["ERR setReport: failed to open temporary report file for writing"])
        self.assertEqual(self.host.requests(), [])


    # Something else under the file's name: refused with the open-failure
    # message, nothing sent, nothing followed, written or removed.
    def test_a_link_or_a_fifo_under_the_name_is_left_alone(self):
        other = os.path.join(self.dir, "other.txt")
        path = os.path.join(self.dir, REPORT)
        for kind in ("link", "dangling link", "fifo"):
            with self.subTest(kind=kind):
                if kind == "link":
                    with open(other, "w") as f:
                        f.write("keep me")
                    os.symlink("other.txt", path)
                elif kind == "dangling link":
                    os.symlink("nowhere.txt", path)
                else:
                    os.mkfifo(path)
                self.serve_reports(["ok"])
                lines = self.scilab(attempt('setReport("T", "x")'), timeout=60)
                self.assertEqual(lines, ["ERR setReport: failed to open temporary report file for writing"])
                self.assertEqual(self.host.requests(), [])
                self.assertTrue(os.path.lexists(path))
                self.assertFalse(os.path.exists(os.path.join(self.dir, "nowhere.txt")))
                if kind == "link":
                    with open(other) as f:
                        self.assertEqual(f.read(), "keep me")
                self.host.stop()
                self.host = None
                os.unlink(path)

    # A file under the name: the report is written as a new file of its own
    # and takes the name's place, so nothing is written through a hard link;
    # a file the user made read-only is left alone (root could write it).
    def test_a_file_under_the_name_is_never_written_through(self):
        other = os.path.join(self.dir, "other.txt")
        path = os.path.join(self.dir, REPORT)

        def hard_link():
            with open(other, "w") as f:
                f.write("keep me")
            os.link(other, path)

        def read_only():
            with open(path, "w") as f:
                f.write("keep me")
            os.chmod(path, 0o444)

        refused = "ERR setReport: failed to open temporary report file for writing"
        # (what stands under the name, its making, the line printed, whether the host got the report)
        cases = [("hard link", hard_link, "OK", True), ("read-only file", read_only, refused, False)]
        for n, (kind, make, line, sent) in enumerate(cases):
            with self.subTest(kind=kind):
                make()
                self.serve_reports(["ok"])
                self.assertEqual(self.scilab(attempt('setReport("T", ["a" "b"])')), [line])
                self.assertEqual(self.host.requests(), [request(3, b"T\0")] if sent else [])
                if sent:
                    self.assertEqual(self.kept_report(1), b"a\r\nb\r\n")
                    self.assertNoReportLeft()
                with open(other if kind == "hard link" else path) as f:
                    self.assertEqual(f.read(), "keep me")
                self.assertEqual([name for name in os.listdir(self.dir) if name.startswith(REPORT + ".")], [],
                                 "a draft was left behind")
                self.host.stop()
                self.host = None
                for leftover in (path, other):
                    if os.path.lexists(leftover):
                        os.unlink(leftover)
                shutil.rmtree(self.kept, ignore_errors=True)


class ReportOnAFullDisk(ReportTest):
    """Scilab's directory on a file system of its own, too small for the
    report (a tmpfs mounted for the test; it needs the right to mount)."""

    SIZE = 256 * 1024

    def setUp(self):
        super().setUp()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={self.SIZE}", "tmpfs", self.dir],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        if not mounted:
            super().tearDown()
            self.skipTest("cannot mount a small file system here")

    def tearDown(self):
        code = self.host.stop() if self.host else 0
        self.host = None
        subprocess.run(["umount", self.dir], check=True)
        super().tearDown()
        self.assertEqual(code, 0, "the host did not exit cleanly")

    def test_a_report_the_disk_cannot_hold_is_an_error_and_is_not_sent(self):
        self.serve_reports(["ok", "ok"])
        lines = self.scilab(attempt('setReport("big", strcat(string(1:100000)) + string(1:4)\')')
                            + attempt('setReport("small", "x")'))
        self.assertEqual(lines, ["ERR setReport: failed to write the temporary report file: No space left on device",
                                 "OK"])
        self.assertEqual(self.host.requests(), [request(3, b"small\0")])
        self.assertEqual(self.kept_report(1), b"x\r\n")
        self.assertEqual([name for name in os.listdir(self.dir) if name.startswith(REPORT)], [])


if __name__ == "__main__":
    unittest.main()
