#include "host/request_record.h"

namespace vantorel::host {

std::string lowercaseHex(std::span<const std::byte> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const std::byte b : bytes) {
        const auto value = std::to_integer<unsigned>(b);
        hex.push_back(kDigits[value >> 4]);
        hex.push_back(kDigits[value & 0xF]);
    }
    return hex;
}

bool RecordFile::open(const std::filesystem::path& path, std::string& error) {
    file_.open(path, std::ios::binary | std::ios::trunc);
    ok_ = file_.is_open();
    if (!ok_) error = "cannot open the record file " + path.string();
    return ok_;
}

bool RecordFile::append(std::span<const std::byte> request) {
    line_ = lowercaseHex(request);
    line_.push_back('\n');
    file_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    file_.flush();
    ok_ = ok_ && static_cast<bool>(file_);
    return ok_;
}

}  // namespace vantorel::host
