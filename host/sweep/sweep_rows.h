// The sweep's CSV file, written as the runs end: the header first, then each
// row flushed as soon as its run has ended, so that an interrupted sweep
// keeps every row it finished; once every run has ended, the rows are put
// in the order of the sweep's values.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/result.h"

namespace vantorel::host {

class SweepRows {
public:
    // Creates (or empties) the file and writes the header line; a failure
    // when it cannot, before any run has started.
    static Result<std::unique_ptr<SweepRows>> open(const std::filesystem::path& path, const std::string& header);

    // The line of the run at index (with its line break); any thread.
    Status add(std::size_t index, const std::string& line);

    // Writes the rows again in index order, the file replaced whole.
    Status putInOrder();

    std::size_t rows() const;

private:
    SweepRows(std::filesystem::path path, std::string header);
    Status check();

    std::filesystem::path path_;
    std::string header_;
    std::ofstream file_;
    std::map<std::size_t, std::string> lines_;
    mutable std::mutex mutex_;
};

}  // namespace vantorel::host
