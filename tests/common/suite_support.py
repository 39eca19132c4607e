"""What the Scilab and the Windows suites share: the gateway's function
names, the request encoding, the host's record file (bytes and decoded
fields), and a test case with a fresh directory and a host serving it."""
import json
import os
import tempfile
import unittest


def _function_names():
    """The gateway's function names in its entry's order, as the Linux build
    read them from the gateway's function table."""
    build = (os.environ.get("VANTOREL_BUILD") or os.environ.get("VANTOREL_LINUX_BUILD")
             or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "linux"))
    path = os.path.join(build, "function_names.txt")
    try:
        with open(path, encoding="ascii") as f:
            return [line.strip() for line in f if line.strip()]
    except OSError as e:
        raise RuntimeError(f"{path}: {e.strerror}; configure that build tree first") from e


FUNCTION_NAMES = _function_names()


def int32_le(value):
    return int(value).to_bytes(4, "little", signed=True)


def request(code, payload=b""):
    return int32_le(code) + payload


def write_replies(directory, replies):
    """The host's reply script, one reply a line; returns its path."""
    path = os.path.join(directory, "replies.txt")
    with open(path, "w") as f:
        f.write("\n".join(replies) + "\n")
    return path


def _record_columns(path):
    """Each line of the host's record file as [hex, json]."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="ascii") as f:
        return [line.rstrip("\r\n").split("\t", 1) for line in f if line.strip()]


def read_record(path):
    """The requests the host recorded, as bytes, one per line."""
    return [bytes.fromhex(columns[0]) for columns in _record_columns(path)]


def read_fields(path):
    """The requests the host recorded, decoded: one dict per line with
    "request" (the code), the fields by name in block order, and
    "incomplete": True when a request ran past the block. Texts come back
    as str with one character per byte (latin-1 style); non-finite float64
    values as the strings "nan", "inf" and "-inf"."""
    return [json.loads(columns[1]) for columns in _record_columns(path)]


class HostDirectoryTest(unittest.TestCase):
    """A fresh directory per test; self.serve() starts host_class there and
    the host is stopped after the test."""

    host_class = None
    directory_prefix = "vantorel-"

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix=self.directory_prefix)
        self.dir = self._tmp.name
        self.host = None

    def tearDown(self):
        if self.host:
            self.host.stop()
        self._tmp.cleanup()

    def serve(self, replies, **options):
        self.host = self.host_class(self.dir, replies, **options)
        return self.host
