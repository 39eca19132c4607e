/*
 * Keeps each row twice: in the file, in the order the runs end, and in a map sorted by run index.
 * open writes the header before any row, add may be called from several threads under the mutex,
 * and putInOrder then rewrites the file from the map. It closes the stream, so it has to come
 * after the last add.
 */
#include "host/sweep/sweep_rows.h"

#include "host/engine/file_text.h"

namespace vantorel::host {

SweepRows::SweepRows(std::filesystem::path path, std::string header)
    : path_(std::move(path)), header_(std::move(header)) {}

Result<std::unique_ptr<SweepRows>> SweepRows::open(const std::filesystem::path& path, const std::string& header) {
    std::unique_ptr<SweepRows> rows(new SweepRows(path, header));
    rows->file_.open(path, std::ios::binary | std::ios::trunc);
    // No line break is added here, so header must bring its own.
    rows->file_ << header;
    rows->file_.flush();
    if (Status written = rows->check(); !written) return written.failure();
    return rows;
}

Status SweepRows::check() {
    if (!file_) return fail("cannot write " + path_.string());
    return {};
}

Status SweepRows::add(std::size_t index, const std::string& line) {
    std::lock_guard lock(mutex_);
    // A second line for the same index replaces the first in the map, though the file holds both
    // until putInOrder.
    lines_[index] = line;
    file_ << line;
    file_.flush();
    return check();
}

Status SweepRows::putInOrder() {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec)) return {};  // a pipe keeps the order the runs ended in
    // The same lines in another order, put in place whole.
    std::string text = header_;
    for (const auto& [index, line] : lines_) text += line;
    file_.close();
    return writeFileText(path_, text);
}

std::size_t SweepRows::rows() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

}  // namespace vantorel::host
