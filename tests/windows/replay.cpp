// Sends recorded requests to a host, byte for byte, the way the gateway
// does, and prints each reply: the Windows and the Linux build of the
// emulator are given the same requests and must answer with the same bytes.
//
//   vantorel-replay DIR RECORD
//
// DIR holds the host's ID file and becomes the current directory; RECORD is
// a record file of the host (hex, a tab, JSON: a request a line). Before each
// setReport request the report file is written, as the gateway writes it.
// For each request it prints the block from offset 0 up to its last byte
// that is not zero, in hex, a line each (the block starts zeroed and gets
// the same requests on both, so what lies past a reply is the same too).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "hostlink/platform/platform.h"
#include "protocol/wire.h"

namespace {

constexpr std::uint32_t kReplyWaitMs = 60000;
constexpr char kReportText[] = "Flash drum report\r\nvapour out: 0.42\r\n";

int fail(const char* what) {
    std::fprintf(stderr, "replay: %s\n", what);
    return 1;
}

std::vector<std::byte> fromHex(const std::string& hex) {
    std::vector<std::byte> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::byte>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vantorel;
    if (argc != 3) return fail("usage: vantorel-replay DIR RECORD");
    std::ifstream record(argv[2]);
    std::ifstream id(std::string(argv[1]) + "/" + kIdFileName);
    std::string name;
    if (!record || !std::getline(id, name)) return fail("cannot read the record or the ID file");
    if (!name.empty() && name.back() == '\r') name.pop_back();

    platform::Platform& system = platform::systemPlatform();
    const platform::Handle mapping = system.openMapping(name);
    const platform::View view = mapping ? system.mapView(mapping) : platform::View{};
    const platform::Handle request = system.openEvent(name + kRequestEventSuffix);
    const platform::Handle reply = system.openEvent(name + kReplyEventSuffix);
    if (view.base == nullptr || !request || !reply) return fail("cannot open the host's objects");

    for (std::string line; std::getline(record, line);) {
        const std::vector<std::byte> bytes = fromHex(line.substr(0, line.find('\t')));
        if (bytes.size() < 4 || bytes.size() > view.size) return fail("a request that does not fit");
        if (static_cast<int>(bytes[0]) == static_cast<int>(RequestCode::SetReport)) {
            std::ofstream report(std::string(argv[1]) + "/" + kReportFileName, std::ios::binary);
            report << kReportText;
        }
        std::copy(bytes.begin(), bytes.end(), view.base);
        if (!system.setEvent(request) || system.wait(reply, kReplyWaitMs) != platform::WaitResult::Signalled)
            return fail("the host did not answer");
        std::size_t end = view.size;
        while (end > 0 && view.base[end - 1] == std::byte{0}) --end;
        for (std::size_t i = 0; i < end; ++i) std::printf("%02x", static_cast<unsigned>(view.base[i]));
        std::printf("\n");
    }
    return 0;
}
