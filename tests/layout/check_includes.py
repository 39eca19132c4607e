#!/usr/bin/env python3
"""The floors of the tree, checked: every #include "dir/..." in a folder of
the product against the folders that folder may stand on.

A file may include its own folder and the folders inside it; anything else
must be listed for its folder below. Folders are matched whole:
hostlink/ does not let a file reach hostlink/platform/. tests/, bench/ and
the other folders outside the product may include anything.

Two more rules of who sees what: Scilab's headers (those in the folder
given with --scilab-include) are included in gateway/ only, which hands the
handlers what they need of the API; the platform layer and everything else
never sees Scilab. And the handlers (functions/) include no header of the
operating system: they never touch platform calls.

Usage: check_includes.py [SOURCE_ROOT] [--scilab-include DIR]; prints each
include that breaks a rule (file, the include, the rule) and exits 1 when
there is one."""

import argparse
import os
import re
import sys

# The floors from the top down. A folder stands only on folders of lower
# floors (the check of the table below holds it to that).
FLOORS = [
    ["host"],
    ["functions"],
    ["gateway"],
    ["emulator"],
    ["hostlink"],
    ["hostend"],
    ["model"],
    ["protocol", "waits"],
    ["common"],  # on the ground floor too, and below its neighbours: what every floor may use
]

# What each folder may include besides itself: folders (a trailing /), or
# single files. A folder's rule holds for the folders inside it unless they
# have a rule of their own.
BELOW_HOST = ["emulator/", "hostend/", "protocol/", "common/"]
STANDS_ON = {
    # main and the command line: the whole program
    "host": ["host/faces/", "host/check/", "host/sweep/", "host/engine/", "host/serve/"] + BELOW_HOST,
    "host/faces": ["host/face.h", "host/diagnostics.h", "host/option_names.h",
                   "host/check/", "host/sweep/", "host/engine/", "host/serve/"] + BELOW_HOST,
    "host/check": ["host/diagnostics.h", "host/option_names.h", "host/engine/"] + BELOW_HOST,
    "host/sweep": ["host/diagnostics.h", "host/option_names.h", "host/engine/"] + BELOW_HOST,
    "host/engine": ["host/diagnostics.h", "host/option_names.h"] + BELOW_HOST,
    "host/serve": ["host/diagnostics.h", "hostend/", "protocol/", "common/"],
    "functions": ["gateway/", "protocol/", "common/"],
    "gateway": ["hostlink/", "protocol/", "common/"],
    "emulator": ["hostend/", "model/", "protocol/", "common/"],
    "hostlink": ["hostlink/platform/", "protocol/", "waits/", "common/"],
    "hostlink/platform": ["protocol/", "waits/", "common/"],
    "hostend": ["hostend/platform/", "protocol/", "waits/", "common/"],
    "hostend/platform": ["protocol/", "waits/", "common/"],
    "model": ["common/"],
    "protocol": ["common/"],
    "waits": ["common/"],
    "common": [],
}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_.-]+(?:/[A-Za-z0-9_.-]+)+)"')
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s+[<"]([^>"]+)[>"]')

# The only folder that includes Scilab's headers.
SCILAB_FOLDER = "gateway"
SCILAB_RULE = "only gateway/ includes Scilab's headers"
# The handlers' folder, and the operating system's headers it never includes.
HANDLERS_FOLDER = "functions"
SYSTEM_HEADERS = re.compile(r"^(windows|unistd|fcntl|semaphore|pthread|signal|setjmp|termios|poll|dlfcn)\.h$|^sys/")
SYSTEM_RULE = "functions/ (the handlers) includes no header of the operating system"


def floor_of(folder):
    top = folder.split("/")[0]
    for level, names in enumerate(FLOORS):
        if top in names:
            return level
    raise KeyError(folder)


def table_faults():
    """Rules that point up, or sideways across the floors."""
    faults = []
    for folder, allowed in STANDS_ON.items():
        for entry in allowed:
            target = entry.rstrip("/")
            if target.split("/")[0] == folder.split("/")[0]:
                continue  # inside one top folder the rule's own order holds
            if floor_of(target) <= floor_of(folder):
                faults.append(f"the rule of {folder}/ lets it include {entry}, which is not below it")
    return faults


def rule_folder(folder):
    """The folder whose rule holds for files in folder, or None outside the product."""
    while folder:
        if folder in STANDS_ON:
            return folder
        folder = os.path.dirname(folder)
    return None


def allowed(rule, file_folder, include):
    target = os.path.dirname(include)
    if target == file_folder or target.startswith(file_folder + "/"):
        return True
    for entry in STANDS_ON[rule]:
        if entry.endswith("/") and target == entry.rstrip("/"):
            return True
        if include == entry:
            return True
    return False


def rule_text(rule):
    entries = ", ".join(STANDS_ON[rule]) or "nothing else"
    return f"{rule}/ may include its own folders and {entries}"


def inside(folder, top):
    return folder == top or folder.startswith(top + "/")


def scilab_headers(folder):
    """The names of Scilab's headers, as the gateway includes them."""
    if not folder or not os.path.isdir(folder):
        return set()
    return {name for name in os.listdir(folder) if name.endswith(".h")}


def who_sees_what(file_folder, header, scilab):
    if header in scilab and not inside(file_folder, SCILAB_FOLDER):
        return SCILAB_RULE
    if inside(file_folder, HANDLERS_FOLDER) and SYSTEM_HEADERS.search(header):
        return SYSTEM_RULE
    return None


def violations(root, scilab=frozenset()):
    found = []
    for top in sorted({f.split("/")[0] for f in STANDS_ON}):
        for directory, folders, files in os.walk(os.path.join(root, top)):
            folders.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                file_folder = os.path.dirname(relative)
                rule = rule_folder(file_folder)
                if rule is None:
                    continue
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if match and not allowed(rule, file_folder, match.group(1)):
                            found.append(f'{relative}:{number}: #include "{match.group(1)}": {rule_text(rule)}')
                        elif (header := ANY_INCLUDE.match(line)) and (broken := who_sees_what(
                                file_folder, header.group(1), scilab)):
                            found.append(f"{relative}:{number}: {line.strip()}: {broken}")
    return found


def main():
    parser = argparse.ArgumentParser(description="Checks every include against the floors.")
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    parser.add_argument("--scilab-include", help="the folder of Scilab's headers")
    args = parser.parse_args()
    problems = table_faults() + violations(os.path.abspath(args.root), scilab_headers(args.scilab_include))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the floors")
        return 1
    print("every include stands on its floors")
    return 0


if __name__ == "__main__":
    sys.exit(main())
