#!/usr/bin/env python3
"""Writes the committed seed corpora of the fuzz targets into seeds/.

The gateway and host-parser targets read their input through libFuzzer's
FuzzedDataProvider: numbers from the end of the input, texts and byte runs
from its front. Input below builds inputs the same way, so that each seed
says in words what it holds: a successful call of each of the nineteen
functions, and calls against hosts that misbehave. Run it again after a
change to the order in which a target reads its input; the function names
come from a configured Linux build tree (build/linux, or VANTOREL_BUILD).
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from suite_support import FUNCTION_NAMES, int32_le  # noqa: E402

INT32_MAX = 2**31 - 1
UINT64_MAX = 2**64 - 1
LARGEST_BLOCK = 4096


class Input:
    """An input as FuzzedDataProvider takes it apart."""

    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()  # in the order the numbers are taken

    def integral(self, low, high, value):
        span, offset = high - low, value - low
        assert 0 <= offset <= span, (low, high, value)
        width = 0
        while width < 8 and span >> (8 * width):
            width += 1
        self.back += offset.to_bytes(width, "big")  # the first byte taken is the most significant
        return self

    def boolean(self, value):
        return self.integral(0, 255, int(value))

    def text(self, value, longest):
        """A random-length string: a backslash and another byte end it."""
        data = value.encode("latin-1").replace(b"\\", b"\\\\")
        self.front += data
        if len(value) < longest:
            self.front += b"\\."
        return self

    def raw(self, data):
        self.front += data
        return self

    def bytes(self):
        return bytes(self.front) + bytes(reversed(self.back))


# ------------------------------------------------------------ gateway_replies

KINDS = {"real": 0, "complex": 1, "strings": 2, "integers": 3, "booleans": 4, "empty": 5, "other": 6}
BEHAVIOURS = {"answers": 0, "twice": 1, "late": 2, "never": 3, "wait fails": 4, "signal fails": 5}


def f64(*values):
    return struct.pack(f"<{len(values)}d", *values)


def texts(*values):
    return b"".join(v.encode() + b"\0" for v in values)


def ok(payload=b""):
    return int32_le(0) + payload


def dimension(i, size):
    """Dimensions as the fuzzer picks them: 1, 0 or any other (the
    compound count is asked for by the size it has)."""
    if size == 1:
        i.integral(0, 3, 0)
    elif size == 0:
        i.integral(0, 3, 2)
    else:
        i.integral(0, 3, 3).integral(0, 16, size)


def number(i, value):
    if float(value).is_integer() and -2 <= value <= 9:
        i.boolean(True).integral(-2, 9, int(value))
    else:
        i.boolean(False).integral(0, UINT64_MAX, struct.unpack("<Q", struct.pack("<d", value))[0])


def real(rows, cols, values):
    def push(i):
        i.integral(0, 6, KINDS["real"])
        dimension(i, rows)
        dimension(i, cols)
        for v in values:
            number(i, v)
    return push


def scalar(value):
    return real(1, 1, [value])


def strings(rows, cols, values):
    def push(i):
        i.integral(0, 6, KINDS["strings"])
        dimension(i, rows)
        dimension(i, cols)
        for v in values:
            if rows * cols == 1:
                i.boolean(True)
            i.text(v, 64)
    return push


def text(value):
    return strings(1, 1, [value])


def long_text(length, character):
    def push(i):
        i.integral(0, 6, KINDS["strings"])
        dimension(i, 1)
        dimension(i, 1)
        i.boolean(False).integral(0, 2 * LARGEST_BLOCK, length).integral(32, 126, ord(character))
    return push


def call(function, arguments=(), reply=b"", outputs=1, behaviour="answers", retry=False):
    """One call, with no API failure scheduled."""
    def add(i):
        i.integral(0, len(FUNCTION_NAMES) - 1, FUNCTION_NAMES.index(function))
        i.boolean(True)  # the function's own argument count
        for push in arguments:
            push(i)
        i.integral(0, 6, outputs)
        i.boolean(False)
        i.integral(0, 5, BEHAVIOURS[behaviour]).boolean(retry)
        i.integral(0, 2 * LARGEST_BLOCK, len(reply)).raw(reply)
    return add


def gateway_input(calls, block=LARGEST_BLOCK, compounds=2, phases=("vapour", "liquid")):
    i = Input().integral(0, LARGEST_BLOCK, block)
    i.boolean(True).integral(0, 8, compounds)
    i.integral(0, 4, len(phases))
    for name in phases:
        i.text(name, 16)
    i.integral(1, 4, len(calls))
    for add in calls:
        add(i)
    return i.bytes()


COMPOSITION = real(1, 2, [0.25, 0.75])
# Phases 2 and 1; their values; compound 1 in both phases, compound 2 in both; two single values.
EQUILIBRIUM = ok(int32_le(2) + int32_le(2) + int32_le(1) + f64(0.4, 0.6, 0.1, 0.2, 0.9, 0.8, 350, 101325))

GATEWAY_SEEDS = {
    "vantorelInit": [call("vantorelInit", [scalar(2), strings(1, 2, ["vapour", "liquid"])])],
    "getFeedProp": [call("getFeedProp", [scalar(1), text("temperature")], ok(int32_le(0) + f64(300.5)))],
    "setProduct": [call("setProduct", [scalar(1), scalar(0.5), COMPOSITION, text("T"), scalar(300.5),
                                       text("P"), scalar(101325)], ok())],
    "setReport": [call("setReport", [text("Title"), strings(1, 2, ["line 1", "line 2"])], ok())],
    "getParameter": [call("getParameter", [text("p")], ok(int32_le(3) + texts("abc")))],
    "getParameter-boolean": [call("getParameter", [text("p")], ok(int32_le(2) + int32_le(1)))],
    "setParameter": [call("setParameter", [text("p"), scalar(2.5)], ok())],
    "logMessage": [call("logMessage", [text("hello")], ok())],
    "getCompoundConstant": [call("getCompoundConstant", [text("molecularWeight")], ok(int32_le(0) + f64(18.5, 46.5)))],
    "getCompoundConstant-texts": [call("getCompoundConstant", [text("casNumber")], ok(int32_le(1) + texts("7732-18-5", "64-17-5")))],
    "getTDependentProperty": [call("getTDependentProperty", [text("vapourPressure"), scalar(300.5)], ok(f64(3.5e3, 8.5e3)))],
    "getPDependentProperty": [call("getPDependentProperty", [text("boilingPoint"), scalar(101325)], ok(f64(373.5, 351.5)))],
    "getPropertyUnitOfMeasure": [call("getPropertyUnitOfMeasure", [text("temperature")], ok(texts("K")))],
    "getSinglePhaseProperty": [call("getSinglePhaseProperty", [text("fugacity"), text("vapour"), scalar(300.5),
                                                                 scalar(101325), COMPOSITION], ok(int32_le(1) + f64(0.5, 1.5)))],
    "getTwoPhaseProperty": [call("getTwoPhaseProperty", [text("kValue"), text("vapour"), text("liquid"), scalar(300.5),
                                                           scalar(101325), COMPOSITION, COMPOSITION], ok(int32_le(1) + f64(2.5, 0.5)))],
    "getTwoPhaseProperty-two": [call("getTwoPhaseProperty", [text("kValue"), text("vapour"), text("liquid"),
                                                               scalar(300.5), scalar(101325), COMPOSITION, COMPOSITION],
                                     ok(int32_le(3) + f64(2.5, 0.5, 1.5, 3.5)), outputs=2)],
    "getTwoPhaseProperty-two-square": [call("getTwoPhaseProperty", [text("kValue"), text("vapour"), text("liquid"),
                                                                      scalar(300.5), scalar(101325), COMPOSITION,
                                                                      COMPOSITION],
                                            ok(int32_le(4) + f64(*range(8))), outputs=2)],
    "getUnitOperationName": [call("getUnitOperationName", [], ok(texts("Flash")))],
    "getNumberOfFeeds": [call("getNumberOfFeeds", [], ok(int32_le(2)))],
    "getNumberOfProducts": [call("getNumberOfProducts", [], ok(int32_le(1)))],
    "getFeedEquilibrium": [call("getFeedEquilibrium", [scalar(1)], EQUILIBRIUM, outputs=5)],
    "getEquilibrium": [call("getEquilibrium", [COMPOSITION, text("T"), scalar(300.5), text("P"), scalar(101325)],
                            EQUILIBRIUM, outputs=5)],
    "getEquilibriumProperty": [call("getEquilibriumProperty", [text("enthalpy"), COMPOSITION, text("T"), scalar(300.5),
                                                                 text("P"), scalar(101325)], ok(f64(-1234.5)))],
    # Hosts that misbehave, and what comes after.
    "host-failure-text": [call("getNumberOfFeeds", [], int32_le(-1) + texts("Feed 3 does not exist"))],
    "reply-past-block": [call("getFeedEquilibrium", [scalar(1)], EQUILIBRIUM, outputs=5)],
    "never-then-next": [call("getNumberOfFeeds", [], behaviour="never"), call("getNumberOfProducts", [], ok(int32_le(1)))],
    "twice-then-next": [call("getNumberOfFeeds", [], ok(int32_le(2)), behaviour="twice"),
                        call("getUnitOperationName", [], ok(texts("Flash")))],
    "late-cancel-then-next": [call("getNumberOfFeeds", [], ok(int32_le(2)), behaviour="late"),
                              call("getNumberOfProducts", [], ok(int32_le(1)))],
    "late-retry": [call("getParameter", [text("p")], ok(int32_le(0) + f64(1.5)), behaviour="late", retry=True)],
    "long-log-message": [call("logMessage", [long_text(3000, "x")], ok())],
    "init-then-equilibrium": [call("vantorelInit", [scalar(2), strings(2, 1, ["L", "V"])]),
                              call("getFeedEquilibrium", [scalar(1)], EQUILIBRIUM, outputs=3)],
}
# Small blocks for the seeds that are about the block's end.
GATEWAY_BLOCKS = {"reply-past-block": 40}

# ------------------------------------------------------------------- id_file

ID_SEEDS = {
    "plain": b"vantorel-1f2e-0",
    "line-end": b"vantorel-1f2e-0\r\n",
    "spaces-and-delete": b"an ID with spaces\x7f\n",
    "high-byte": b"ab\x80cd",
    "nul": b"ab\0cd",
    "tab": b"ab\tcd",
    "empty": b"",
}

# -------------------------------------------------------------- host_parsers


def parser_input(data, compounds=2, block=64):
    return Input().boolean(True).integral(0, 16, compounds).integral(0, 256, block).raw(data).bytes()


def request(code, payload=b""):
    return int32_le(code) + payload


PARSER_SEEDS = {
    "request-getFeedProp": request(1, int32_le(2) + texts("temperature")),
    "request-setProduct": request(2, int32_le(1) + f64(0.5, 0.25, 0.75, 300, 101325) + texts("T", "P")),
    "request-setParameter-real": request(5, texts("p") + int32_le(0) + f64(2.5)),
    "request-setParameter-text": request(5, texts("p") + int32_le(3) + texts("on")),
    "request-setParameter-unknown-kind": request(5, texts("p") + int32_le(7)),
    "request-twoPhase": request(10, f64(300, 101325, 0.25, 0.75, 0.5, 0.5) + texts("kValue", "vapour", "liquid")),
    "request-getEquilibriumProperty": request(17, f64(0.25, 0.75, 300, 101325) + texts("T", "P", "enthalpy")),
    "request-cut": request(11, b"temperat"),
    "request-unknown-code": request(99, b"\1\2\3"),
    "script-ok": b"ok i32 3\nok f64 1.5 f64s 1 2 3 text \"a\\x41\\n\" hex 00ff\n",
    "script-fail": b"fail -1 \"Feed 3 does not exist\"\n",
    "script-delay-twice": b"# comment\n\ndelay 5 twice reply 2 i32 1 fill 7f\r\nnever\n",
    "script-empty-f64s": b"ok i32 0 f64s text \"x\"\n",
    "script-bad-line": b"ok i32 1\nok i32 nope\n",
    "script-repeat": b"ok i32 1\nok text \"name\"\nrepeat\n",
}


# ------------------------------------------------------------------ unit_file

EXAMPLES = os.path.join(HERE, "..", "..", "examples")


def unit_input(text, override=None):
    seed = Input().boolean(override is not None)
    if override is not None:
        seed.text(override[0], 64).text(override[1], 256)
    return seed.raw(text.encode()).bytes()


def example_unit(name):
    with open(os.path.join(EXAMPLES, name, "unit.json")) as f:
        return f.read()


UNIT_SEEDS = {
    "flash-drum": unit_input(example_unit("flash_drum")),
    "heater": unit_input(example_unit("heater")),
    "mixer-with-override": unit_input(example_unit("mixer"), ("feeds[1].temperature", "360")),
    "flash-drum-phase-labels": unit_input(example_unit("flash_drum"), ("vaporPhase", "Liquid")),
    "not-json": unit_input('{"name": "x", "compounds": ['),
    "nested": unit_input("[" * 64 + "]" * 64),
}

# ----------------------------------------------------------- emulator_answers


def answers_input(*requests):
    """Requests as (compound count, block size, bytes, fill byte)."""
    seed = Input().integral(1, 3, len(requests))
    for compounds, block, data, fill in requests:
        seed.integral(0, 8, compounds).integral(0, 4096, block).integral(0, block, len(data)).integral(0, 255, fill)
        seed.raw(data)
    return seed.bytes()


FLASH = f64(0.5, 0.5, 368, 101325) + texts("temperature", "pressure")
ANSWER_SEEDS = {
    "getFeedProp": answers_input((2, 256, request(1, int32_le(1) + texts("enthalpy")), 0xEE)),
    "setProduct-then-parameter": answers_input(
        (2, 512, request(2, int32_le(1) + f64(0.4) + FLASH), 0),
        (2, 512, request(5, texts("duty") + int32_le(0) + f64(2.5)), 0),
        (2, 512, request(4, texts("duty")), 0)),
    "getEquilibrium-other-count": answers_input((2, 512, request(16, f64(0.25) + FLASH), 0xEE)),
    "getEquilibriumProperty": answers_input((2, 512, request(17, FLASH + texts("entropy")), 0xEE)),
    "twoPhase": answers_input((2, 512, request(10, f64(368, 101325, 0.6, 0.4, 0.4, 0.6)
                                                   + texts("kvalue", "Vapor", "Liquid")), 0xEE)),
    "singlePhase-huge-count": answers_input((8, 4096, request(9, f64(368, 101325, 0.5, 0.5)
                                                              + texts("density", "Liquid")), 0)),
    "TDependent-outside-data": answers_input((2, 128, request(7, f64(2000) + texts("vaporPressure")), 0)),
    "unknown-code": answers_input((2, 16, request(42, b"\1\2"), 0x41)),
    "block-too-small": answers_input((2, 3, b"\1\0\0", 0)),
}


def write(target, name, data):
    directory = os.path.join(HERE, "seeds", target)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)


def main():
    for name, calls in GATEWAY_SEEDS.items():
        write("gateway_replies", name, gateway_input(calls, block=GATEWAY_BLOCKS.get(name, LARGEST_BLOCK)))
    for name, data in ID_SEEDS.items():
        write("id_file", name, data)
    for name, data in PARSER_SEEDS.items():
        write("host_parsers", name, parser_input(data))
    for name, data in UNIT_SEEDS.items():
        write("unit_file", name, data)
    for name, data in ANSWER_SEEDS.items():
        write("emulator_answers", name, data)


if __name__ == "__main__":
    main()
