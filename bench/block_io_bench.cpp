// Request writing and reply reading alone, as the handlers do them. Each
// case NAME comes with NAME/memcpy, a memcpy of the bytes it writes or
// reads: the least any encoding of them can cost.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/block.h"
#include "protocol/block_io.h"

namespace {

using vantorel::ReplyReader;
using vantorel::RequestCode;
using vantorel::RequestWriter;

constexpr std::size_t kBlockSize = 16 * 1000 * 1000 + 64;

std::vector<std::byte>& block() {
    static std::vector<std::byte> memory(kBlockSize);
    return memory;
}

// getNumberOfFeeds: the request code alone.
void WriteCountQuery(benchmark::State& state) {
    std::byte* base = block().data();
    for (auto _ : state) {
        RequestWriter request(base, kBlockSize, RequestCode::GetNumberOfFeeds);
        benchmark::DoNotOptimize(request.ok());
        benchmark::ClobberMemory();
    }
}

// getTwoPhaseProperty with N compounds: two states, two compositions, three names.
void WriteTwoPhaseRequest(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> x1(n, 0.5), x2(n, 0.25);
    std::byte* base = block().data();
    for (auto _ : state) {
        RequestWriter request(base, kBlockSize, RequestCode::GetTwoPhaseProperty);
        request.float64(300).float64(101325).float64s(x1.data(), n).float64s(x2.data(), n)
            .text("fugacityCoefficient").text("vapor").text("liquid");
        benchmark::DoNotOptimize(request.ok());
        benchmark::ClobberMemory();
    }
}

// Its length: code, two states, two compositions, the three names and their NULs.
std::size_t twoPhaseRequestBytes(std::size_t n) { return 4 + 2 * 8 + 2 * n * 8 + 20 + 6 + 7; }

// getNumberOfFeeds' reply: status, then one int32.
void ReadCountReply(benchmark::State& state) {
    std::byte* base = block().data();
    vantorel::storeInt32(base, 0);
    vantorel::storeInt32(base + 4, 2);
    for (auto _ : state) {
        std::int32_t status = 0;
        benchmark::DoNotOptimize(vantorel::readReplyStatus(base, kBlockSize, status));
        ReplyReader reply(base, kBlockSize);
        benchmark::DoNotOptimize(reply.int32());
        benchmark::ClobberMemory();
    }
}

// An N x N property reply copied out the way the gateway fills a Scilab matrix.
void ReadMatrixReply(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<double> matrix(n * n);
    std::byte* base = block().data();
    vantorel::storeInt32(base, 0);
    vantorel::storeInt32(base + 4, 2);
    for (auto _ : state) {
        std::int32_t status = 0;
        benchmark::DoNotOptimize(vantorel::readReplyStatus(base, kBlockSize, status));
        ReplyReader reply(base, kBlockSize);
        benchmark::DoNotOptimize(reply.int32());
        reply.float64s(n * n).copyTo(matrix.data());
        benchmark::ClobberMemory();
    }
}

// A memcpy of bytes bytes out of the block, the baseline of each case.
void Memcpy(benchmark::State& state, std::size_t bytes) {
    std::vector<std::byte> target(bytes);
    const std::byte* base = block().data();
    for (auto _ : state) {
        std::memcpy(target.data(), base, bytes);
        benchmark::ClobberMemory();
    }
}

void registerWithBaseline(const std::string& name, void (*run)(benchmark::State&), std::int64_t arg,
                          std::size_t bytes) {
    auto* bench = benchmark::RegisterBenchmark(name.c_str(), run);
    if (arg >= 0) bench->Arg(arg);
    const std::string full = arg >= 0 ? name + "/" + std::to_string(arg) : name;
    benchmark::RegisterBenchmark((full + "/memcpy").c_str(), [bytes](benchmark::State& s) { Memcpy(s, bytes); });
}

}  // namespace

int main(int argc, char** argv) {
    registerWithBaseline("WriteCountQuery", WriteCountQuery, -1, 4);
    for (const std::int64_t n : {10, 1000})
        registerWithBaseline("WriteTwoPhaseRequest", WriteTwoPhaseRequest, n, twoPhaseRequestBytes(n));
    registerWithBaseline("ReadCountReply", ReadCountReply, -1, 8);
    for (const std::int64_t n : {500, 1000})
        registerWithBaseline("ReadMatrixReply", ReadMatrixReply, n, 8 + std::size_t(n * n) * 8);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
