// Keeps the reports of setReport. The gateway writes Report.txt into
// Scilab's current directory, sends the request and deletes the file as
// soon as the reply comes, so the host copies it while serving the request.
#pragma once

#include <filesystem>
#include <string>

#include "common/result.h"
#include "protocol/wire.h"

namespace vantorel::host {

class ReportKeeper {
public:
    // reportDirectory: where the gateway writes the report (the ID file's
    // directory); keepDirectory: where the copies go.
    ReportKeeper(std::filesystem::path reportDirectory, std::filesystem::path keepDirectory);

    // Called for the n-th setReport (n from 1): copies the report byte for
    // byte to report-n.txt, or leaves an empty report-n.missing when there
    // is none; a failure when neither could be written.
    Status keepNext();

private:
    std::filesystem::path report_;
    std::filesystem::path keepDirectory_;
    unsigned count_ = 0;
};

}  // namespace vantorel::host
