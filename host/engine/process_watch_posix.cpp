/*
 * Reads the state in /proc/PID/stat and answers true for Ended alone; whatever other state the
 * reader gives counts as not ended.
 */
#include "host/engine/process_watch.h"

#include <string>

#include "waits/process_stat.h"

namespace vantorel::host {

bool processHasEnded(int pid) {
    return platform::readProcessStat("/proc/" + std::to_string(pid) + "/stat").state ==
           platform::ProcessStat::State::Ended;
}

}  // namespace vantorel::host
