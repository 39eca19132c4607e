// A sweep's CSV drawn by gnuplot: chosen columns against the first (the
// varied value), one line each, axis labels with the headers' units, as an
// SVG or a PNG image.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/result.h"

namespace vantorel::host {

// Before a sweep starts: the image's kind is known by its name (.svg,
// .png), gnuplot is on PATH, and each wanted column is in the header (by
// its whole header, "Duty [W]", or its name without the unit, "Duty").
Status checkPlot(const std::filesystem::path& image, const std::vector<std::string>& header,
                 const std::vector<std::string>& columns);

// Draws the columns of the CSV file into image.
Status plotCsv(const std::filesystem::path& csv, const std::filesystem::path& image,
               const std::vector<std::string>& columns);

// The fields of each line of a CSV file as the sweep writes it (RFC 4180 quoting).
Result<std::vector<std::vector<std::string>>> readCsv(const std::filesystem::path& csv);

}  // namespace vantorel::host
