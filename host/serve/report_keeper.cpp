#include "host/serve/report_keeper.h"

#include <fstream>
#include <system_error>

namespace vantorel::host {

ReportKeeper::ReportKeeper(std::filesystem::path reportDirectory, std::filesystem::path keepDirectory)
    : report_(std::move(reportDirectory) / kReportFileName), keepDirectory_(std::move(keepDirectory)) {}

Status ReportKeeper::keepNext() {
    const std::string stem = "report-" + std::to_string(++count_);
    const std::filesystem::path copy = keepDirectory_ / (stem + ".txt");
    const std::filesystem::path missing = keepDirectory_ / (stem + ".missing");
    std::error_code ec;
    // A directory kept from an earlier run must not show both outcomes.
    std::filesystem::remove(copy, ec);
    std::filesystem::remove(missing, ec);

    if (std::filesystem::exists(report_, ec)) {
        if (std::filesystem::copy_file(report_, copy, ec)) return {};
        return fail("cannot copy " + report_.string() + " to " + copy.string() + ": " + ec.message());
    }
    std::ofstream marker(missing, std::ios::binary | std::ios::trunc);
    marker.close();
    if (marker) return {};
    return fail("cannot write " + missing.string());
}

}  // namespace vantorel::host
