// "scilab-bin exit N" exits with status N and hangs in the Tcl module's
// destructor; "scilab-bin idle" waits for a signal with the module loaded.
#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" void startTclLoop();

int main(int argc, char** argv) {
    startTclLoop();
    if (argc == 3 && std::strcmp(argv[1], "exit") == 0) std::exit(std::atoi(argv[2]));
    pause();
    return 0;
}
