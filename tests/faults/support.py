"""What the fault modules share: the Scilab harness, the reply that
getNumberOfFeeds expects, and the texts of the failures they provoke."""
import os

from scilab_harness import (LOADER, SHORT_WAIT_LIB, RunningScilab, ScilabTest, attempt, int32_le,  # noqa: F401
                     request, show)

HOST_ENDED = "Internal error: the unit operation process has ended"
UNASKED_SIGNALS = "Internal error: the unit operation keeps signalling replies that were not asked for"
BLOCK_SHRUNK = ("Internal error: the shared memory block of the unit operation has become smaller "
                "than when it was opened")
CANCELED = "Function call canceled on time-out"
NO_ID_FILE = "Internal error: Failed to open ID file"
NO_EVENTS = "Internal error: failed to create events for communication with unit operation"


def ok_int32(value):
    """A successful reply holding one int32."""
    return int32_le(0) + int32_le(value)
