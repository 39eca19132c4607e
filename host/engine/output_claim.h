// One writer per output file. A sweep or collect takes each file it writes
// (its CSV, plot, job file) for as long as it runs, so that a second one
// given the same file is refused, naming the first, instead of both
// writing into it. The claim is a file beside it, ".NAME.claim", created
// whole (linked into place, so that no one reads it half written) and
// holding the owner as an ID file's second line does ("PID START"); a
// claim whose owner has ended (killed) is taken over.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "common/result.h"

namespace vantorel::host {

class OutputClaim {
public:
    // Claims file for this process; a failure naming the process that holds
    // it. A file that is not a regular one (/dev/stdout, a pipe) is nobody's
    // to claim and is given at once.
    static Result<std::unique_ptr<OutputClaim>> take(const std::filesystem::path& file);
    ~OutputClaim();  // gives the file back

    OutputClaim(const OutputClaim&) = delete;
    OutputClaim& operator=(const OutputClaim&) = delete;

private:
    explicit OutputClaim(std::filesystem::path claim) : claim_(std::move(claim)) {}
    std::filesystem::path claim_;  // empty: nothing was claimed
};

// Every file of files claimed, the empty paths left out; the first refusal.
Result<std::vector<std::unique_ptr<OutputClaim>>> claimOutputs(const std::vector<std::filesystem::path>& files);

}  // namespace vantorel::host
