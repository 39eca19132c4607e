// The ID file as the link reads it, from arbitrary bytes: the text must be
// exactly the leading run of bytes 0x20..0x7F, whatever follows it (no end
// of line, control bytes, bytes above 0x7F, NULs, nothing at all), and a
// run longer than any object name is refused as too long, read no further
// than one byte past that name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hostlink/id_file.h"

namespace {

std::string expectedId(const std::uint8_t* data, std::size_t size) {
    std::string id;
    for (std::size_t i = 0; i < size && data[i] >= 0x20 && data[i] <= 0x7F; ++i) id.push_back(static_cast<char>(data[i]));
    return id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // fmemopen refuses an empty buffer; an empty file is /dev/null.
    std::FILE* file = size == 0 ? std::fopen("/dev/null", "rb")
                                : fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr) std::abort();
    const vantorel::IdFileContent content = vantorel::readIdFile(file);
    const long read = std::ftell(file);
    std::fclose(file);
    std::string expected = expectedId(data, size);
    const bool tooLong = expected.size() > vantorel::kLongestId;
    if (tooLong) expected.resize(vantorel::kLongestId);
    if (content.id != expected || content.tooLong != tooLong || (tooLong && read > long(vantorel::kLongestId + 1))) {
        std::fprintf(stderr, "fuzz_id_file: read \"%s\"%s, expected \"%s\"%s\n", content.id.c_str(),
                     content.tooLong ? " (too long)" : "", expected.c_str(), tooLong ? " (too long)" : "");
        std::abort();
    }
    return 0;
}
