#include "host/faces/run_outputs.h"

#include "host/diagnostics.h"

namespace vantorel::host {

Status RunOutputs::open(const std::string& results, const std::string& record) {
    resultsPath_ = results;
    recordPath_ = record;
    if (!results.empty()) {
        results_.open(results, std::ios::binary | std::ios::trunc);
        if (!results_) return fail("cannot write " + results);
    }
    if (!record.empty()) return record_.open(record);
    return {};
}

hostend::RequestObserver RunOutputs::observer() {
    if (recordPath_.empty()) return {};
    return [this](std::span<const std::byte> request, const hostend::DecodedRequest& decoded) {
        if (!record_.append(request, decoded) && !recordFailed_.exchange(true))
            printDiagnostic("writing the record file " + recordPath_ + " failed");
    };
}

Status RunOutputs::writeResults(const std::string& json) {
    if (!results_.is_open()) return {};
    results_ << json;
    results_.close();
    if (!results_) return fail("cannot write " + resultsPath_);
    return {};
}

}  // namespace vantorel::host
