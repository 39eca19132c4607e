"""Processes as /proc/PID/stat gives them: the command name, and the fields
after it, indexed from the state (the stat file's third field) on."""
import os

STATE = 0
PARENT = 1
SESSION = 3
USER_TIME = 11
SYSTEM_TIME = 12
START_TIME = 19


def stat(pid):
    """(command name, fields) of pid ("self" for this process), or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            text = f.read()
    except OSError:
        return None
    return text[text.index("(") + 1:text.rindex(")")], text[text.rindex(")") + 2:].split()


def all_stats():
    """{pid: (command name, fields)} of every process."""
    found = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            entry_stat = stat(entry)
            if entry_stat:
                found[int(entry)] = entry_stat
    return found
