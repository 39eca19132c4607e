// The output files of run and emulate: --results (the results as JSON,
// written at the end) and --record (each request as it is served). Both
// are opened before anything is started, so that a path that cannot be
// written costs nothing; a record line that cannot be written is said once
// and makes the exit code 1.
#pragma once

#include <atomic>
#include <fstream>
#include <string>

#include "common/result.h"
#include "host/serve/request_record.h"
#include "hostend/block_server.h"

namespace vantorel::host {

class RunOutputs {
public:
    // Empty paths: no such file. A failure names the file that cannot be written.
    Status open(const std::string& results, const std::string& record);
    // Sees each request for the record; empty without one.
    hostend::RequestObserver observer();
    // Writes the results where --results asked (nothing without it); a
    // failure names the file.
    Status writeResults(const std::string& json);
    bool recordFailed() const { return recordFailed_; }

private:
    std::string resultsPath_, recordPath_;
    std::ofstream results_;
    RecordFile record_;
    std::atomic<bool> recordFailed_{false};
};

}  // namespace vantorel::host
