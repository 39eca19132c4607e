// vantorel-host: the reference unit operation host.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "host/command_line.h"
#ifdef VANTOREL_EMULATOR_FACES
#include "host/emulator_faces.h"
#endif
#include "host/report_keeper.h"
#include "host/request_record.h"
#include "host/scripted_host.h"
#include "protocol/block.h"

namespace {

using namespace vantorel::host;
namespace hostend = vantorel::hostend;

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

volatile std::sig_atomic_t stopSignal = 0;
std::atomic<bool> stdinClosed{false};

extern "C" void onStopSignal(int) { stopSignal = 1; }

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "vantorel-host: %s\n", message.c_str());
    return code;
}

void printUsage(std::FILE* to) {
#ifdef VANTOREL_EMULATOR_FACES
    std::fputs("usage: vantorel-host run UNIT.json SCRIPT.sce [--results FILE] [--set KEY=VALUE]...\n"
               "       vantorel-host sweep UNIT.json SCRIPT.sce --vary KEY=FROM:TO:N --csv FILE [--jobs J]\n"
               "       (each with --help for its options)\n",
               to);
#endif
    std::fputs(kUsage, to);
}

int usageError(const std::string& message) {
    fail(kUsageError, message);
    printUsage(stderr);
    return kUsageError;
}

int serve(const ServeOptions& options) {
    std::ifstream scriptFile(options.replies, std::ios::binary);
    const std::string script(std::istreambuf_iterator<char>(scriptFile), {});
    if (!scriptFile.is_open() || scriptFile.bad()) return fail(kUsageError, "cannot read " + options.replies.string());
    ReplyScript replies = parseReplyScript(script);
    if (!replies.error.empty()) return fail(kUsageError, options.replies.string() + ": " + replies.error);

    std::string error;
    std::optional<RecordFile> record;
    if (options.record && !record.emplace().open(*options.record, error)) return fail(kUsageError, error);
    std::optional<ReportKeeper> reports;
    if (options.keepReports) {
        std::error_code ec;
        std::filesystem::create_directories(*options.keepReports, ec);
        if (ec) return fail(kUsageError, "cannot make the --keep-reports directory " + options.keepReports->string());
        reports.emplace(options.directory, *options.keepReports);
    }

    // Shown once each, and the exit code says so; serving goes on.
    std::atomic<bool> recordFailed{false}, reportFailed{false};
    ScriptedHost host({.server = {.directory = options.directory,
                                  .blockSize = options.blockSize,
                                  .compoundCount = options.compoundCount},
                       .replies = std::move(replies.replies),
                       .repeatReplies = replies.repeats,
                       .keepRequests = false,  // the record file has them
                       .onRequest = [&](std::span<const std::byte> request, const hostend::DecodedRequest& decoded) {
                           if (record && !record->append(request, decoded) && !recordFailed.exchange(true))
                               fail(kFailure, "writing the record file " + options.record->string() + " failed");
                           if (reports && decoded.code == static_cast<std::int32_t>(vantorel::RequestCode::SetReport)) {
                               std::string keepError;
                               if (!reports->keepNext(keepError) && !reportFailed.exchange(true))
                                   fail(kFailure, keepError);
                           }
                       }});
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
    if (!host.start(error)) return fail(kFailure, error);
    std::printf("ready %s\n", host.name().c_str());
    std::fflush(stdout);

    if (options.stopOnStdinEof)
        std::thread([] {
            while (std::fgetc(stdin) != EOF) {}
            stdinClosed = true;
        }).detach();
    while (!stopSignal && !stdinClosed && host.serving())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const std::string serveError = host.serveError();
    host.stop();
    if (!serveError.empty()) return fail(kFailure, serveError);
    if (record && !record->ok())
        return fail(kFailure, "writing the record file " + options.record->string() + " failed");
    if (reportFailed) return fail(kFailure, "keeping a report failed");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.empty()) return usageError("no command given");
    if (args[0] == "--help" || args[0] == "-h") {
        printUsage(stdout);
        return 0;
    }
#ifdef VANTOREL_EMULATOR_FACES
    if (args[0] == "run") return runFace(std::span(args).subspan(1));
    if (args[0] == "sweep") return sweepFace(std::span(args).subspan(1));
#endif
    if (args[0] != "serve") return usageError("unknown command " + std::string(args[0]));

    std::string error;
    const std::optional<ServeOptions> options = parseServeOptions(std::span(args).subspan(1), error);
    if (!options) return usageError(error);
    const int code = serve(*options);
    if (options->stopOnStdinEof && !stdinClosed) {
        // The stdin watcher may still block in a read: leave without running
        // exit handlers that would touch stdin under it.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
