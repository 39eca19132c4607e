#include "host/serve/request_record.h"

#include "host/serve/json_text.h"

namespace vantorel::host {
namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

void appendValue(std::string& out, const hostend::FieldValue& value) {
    std::visit(Overloaded{
                   [&](std::int32_t v) { out += std::to_string(v); },
                   [&](double v) { appendJsonNumber(out, v); },
                   [&](const std::vector<double>& values) {
                       out.push_back('[');
                       for (std::size_t i = 0; i < values.size(); ++i) {
                           if (i > 0) out += ", ";
                           appendJsonNumber(out, values[i]);
                       }
                       out.push_back(']');
                   },
                   [&](const std::string& bytes) { appendJsonString(out, bytes); },
               },
               value);
}

}  // namespace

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

std::string requestJson(const hostend::DecodedRequest& request) {
    std::string json = "{\"request\": " + std::to_string(request.code);
    for (const hostend::DecodedField& field : request.fields) {
        json += ", ";
        appendJsonString(json, field.name);
        json += ": ";
        appendValue(json, field.value);
    }
    if (!request.complete) json += ", \"incomplete\": true";
    json.push_back('}');
    return json;
}

Status RecordFile::open(const std::filesystem::path& path) {
    file_.open(path, std::ios::binary | std::ios::trunc);
    ok_ = file_.is_open();
    if (!ok_) return fail("cannot open the record file " + path.string());
    return {};
}

bool RecordFile::append(std::span<const std::byte> request, const hostend::DecodedRequest& decoded) {
    line_ = lowercaseHex(request);
    line_.push_back('\t');
    line_ += requestJson(decoded);
    line_.push_back('\n');
    file_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    file_.flush();
    ok_ = ok_ && static_cast<bool>(file_);
    return ok_;
}

}  // namespace vantorel::host
