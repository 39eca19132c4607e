#!/bin/sh
# The full Scilab, with its JVM (which installs signal handlers of its own),
# in place of scilab-cli: its Tk start-up needs a display, which xvfb-run gives.
exec xvfb-run -a scilab-adv-cli "$@"
