// The modelled unit operation answering any bytes as requests, up to three
// in a row against one unit: each block is decoded at a compound count of
// 0 to 8 (the unit has 2) and answered as the block server would. Nothing is
// read or written outside the block (AddressSanitizer watches a heap block
// of exactly its size), every reply has a status and, when it fails, a text
// ended inside the block, and what the script produced stays whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "emulator/unit_operation.h"
#include "hostend/request_decoder.h"
#include "protocol/block_io.h"

namespace {

using namespace vantorel;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz_emulator_answers: %s\n", what);
    std::abort();
}

emulator::Unit smallUnit() {
    emulator::Unit unit;
    unit.name = "Fuzzed drum";
    unit.compounds = {"benzene", "toluene"};
    unit.phases = {"Vapor", "Liquid"};
    unit.feeds = {{"feed", 368.0, 101325.0, 1.0, {0.5, 0.5}}};
    unit.products = {"vapour", "liquid"};
    emulator::ParameterValue real, text;
    real.kind = emulator::ParameterKind::real;
    text.kind = emulator::ParameterKind::text;
    unit.parameters = {{"duty", real, "W", -1e6, 1e6, emulator::ParameterMode::output},
                       {"tag", text, "", std::nullopt, std::nullopt, emulator::ParameterMode::output}};
    return unit;
}

const model::Mixture& mixture() {
    static const model::Mixture built = [] {
        auto m = model::Mixture::fromBuiltIn(smallUnit().compounds);
        if (!m) fault("the built-in compounds are missing");
        return m.value();
    }();
    return built;
}

void checkReply(const std::byte* block, std::size_t size) {
    std::int32_t status = 0;
    if (!readReplyStatus(block, size, status)) {
        if (size >= kInt32Size) fault("a block with room for a status holds none");
        return;
    }
    if (status == kReplyOk) return;
    ReplyReader reader(block, size);
    std::string text;
    if (size > kInt32Size && !reader.text(text)) fault("a failed reply's text does not end in the block");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Report.txt, if a setReport finds one, is read from where the fuzzer runs.
    emulator::UnitOperation operation(smallUnit(), mixture(), ".");
    const int requests = input.ConsumeIntegralInRange<int>(1, 3);
    for (int i = 0; i < requests; ++i) {
        const std::size_t compounds = input.ConsumeIntegralInRange<std::size_t>(0, 8);
        const std::size_t blockSize = input.ConsumeIntegralInRange<std::size_t>(0, 4096);
        const std::size_t written = input.ConsumeIntegralInRange<std::size_t>(0, blockSize);
        const std::byte fill{input.ConsumeIntegral<std::uint8_t>()};
        const std::vector<std::byte> bytes = input.ConsumeBytes<std::byte>(written);
        const std::unique_ptr<std::byte[]> block(new std::byte[blockSize]);
        std::fill_n(block.get(), blockSize, fill);
        std::copy(bytes.begin(), bytes.end(), block.get());

        const std::span<std::byte> whole(block.get(), blockSize);
        const hostend::DecodedRequest decoded = hostend::decodeRequest(whole, compounds);
        const std::vector<std::byte> request(whole.begin(),
                                             whole.begin() + static_cast<std::ptrdiff_t>(decoded.length));
        operation.respond(request, decoded, whole);
        checkReply(block.get(), blockSize);
    }
    const emulator::Outcome outcome = operation.outcome();
    if (outcome.products.size() != 2 || outcome.parameters.size() != 2) fault("the outcome lost a product or parameter");
    for (const emulator::Product& product : outcome.products)
        if (product.state && product.state->composition.size() != 2) fault("a product holds a composition of another count");
    for (const emulator::Parameter& p : outcome.parameters)
        if (p.value.kind != (p.name == "duty" ? emulator::ParameterKind::real : emulator::ParameterKind::text))
            fault("a parameter changed its kind");
    return 0;
}
