#!/usr/bin/env python3
"""Runs examples/first_steps.sce in real Scilab against the scripted host and
shows what passed between them."""
import os
import signal
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(os.environ.get("VANTOREL_BUILD", os.path.join(ROOT, "build", "linux")))
SCRIPT = os.path.join(ROOT, "examples", "first_steps.sce")

REPLIES = ['ok text "Demo flash drum"', "ok i32 2", "ok i32 1", "ok"]
NAMES = {12: "getUnitOperationName", 13: "getNumberOfFeeds", 14: "getNumberOfProducts", 18: "logMessage"}


def main():
    with tempfile.TemporaryDirectory(prefix="vantorel-demo-") as work:
        replies = os.path.join(work, "replies.txt")
        record = os.path.join(work, "requests.hex")
        with open(replies, "w") as f:
            f.write("\n".join(REPLIES) + "\n")
        host = subprocess.Popen([os.path.join(BUILD, "vantorel-host"), "serve", "--dir", work,
                                 "--replies", replies, "--record", record],
                                stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        try:
            print("host:", host.stdout.readline().strip())
            loader = os.path.join(BUILD, "loader.sce")
            print(f"--- Scilab runs {os.path.relpath(SCRIPT, ROOT)}")
            result = subprocess.run(["scilab-cli", "-nb", "-quit", "-e",
                                     f"exec('{loader}', -1); exec('{SCRIPT}', -1);"],
                                    cwd=work, stdin=subprocess.DEVNULL, text=True, timeout=120)
        finally:
            host.send_signal(signal.SIGTERM)
            host.wait(timeout=10)
        print("--- requests the host received, and the replies it gave")
        with open(record) as f:
            requests = [bytes.fromhex(line.strip()) for line in f if line.strip()]
        for raw, reply in zip(requests, REPLIES):
            code = int.from_bytes(raw[:4], "little", signed=True)
            payload = raw[4:].rstrip(b"\0").decode(errors="replace")
            shown = f" {payload!r}" if payload else ""
            print(f"  {code:2d} {NAMES.get(code, '?'):22s}{shown}  ->  {reply}")
        return result.returncode


if __name__ == "__main__":
    sys.exit(main())
