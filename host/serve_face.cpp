#include "host/serve_face.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "host/diagnostics.h"
#include "host/report_keeper.h"
#include "host/request_record.h"
#include "host/scripted_host.h"
#include "protocol/block.h"

namespace vantorel::host {
namespace {

volatile std::sig_atomic_t stopSignal = 0;
std::atomic<bool> stdinClosed{false};

extern "C" void onStopSignal(int) { stopSignal = 1; }

int serve(const ServeOptions& options) {
    std::ifstream scriptFile(options.replies, std::ios::binary);
    const std::string script(std::istreambuf_iterator<char>(scriptFile), {});
    if (!scriptFile.is_open() || scriptFile.bad())
        return failWith(kExitUsage, "cannot read " + options.replies.string());
    ReplyScript replies = parseReplyScript(script);
    if (!replies.error.empty()) return failWith(kExitUsage, options.replies.string() + ": " + replies.error);

    std::optional<RecordFile> record;
    if (options.record)
        if (const Status opened = record.emplace().open(*options.record); !opened)
            return failWith(kExitUsage, opened.error());
    std::optional<ReportKeeper> reports;
    if (options.keepReports) {
        std::error_code ec;
        std::filesystem::create_directories(*options.keepReports, ec);
        if (ec)
            return failWith(kExitUsage, "cannot make the --keep-reports directory " + options.keepReports->string());
        reports.emplace(options.directory, *options.keepReports);
    }

    // Shown once each, and the exit code says so; serving goes on.
    std::atomic<bool> recordFailed{false}, reportFailed{false};
    ScriptedHost host({.server = {.directory = options.directory,
                                  .blockSize = options.blockSize,
                                  .compoundCount = options.compoundCount,
                                  .notice = [](const std::string& notice) { printDiagnostic(notice); }},
                       .replies = std::move(replies.replies),
                       .repeatReplies = replies.repeats,
                       .keepRequests = false,  // the record file has them
                       .onRequest = [&](std::span<const std::byte> request, const hostend::DecodedRequest& decoded) {
                           if (record && !record->append(request, decoded) && !recordFailed.exchange(true))
                               printDiagnostic("writing the record file " + options.record->string() + " failed");
                           if (reports && decoded.code == static_cast<std::int32_t>(RequestCode::SetReport)) {
                               const Status kept = reports->keepNext();
                               if (!kept && !reportFailed.exchange(true)) printDiagnostic(kept.error());
                           }
                       }});
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
    if (const Status started = host.start(); !started) return failWith(kExitFailed, started.error());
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
    if (!serveError.empty()) return failWith(kExitFailed, serveError);
    if (record && !record->ok())
        return failWith(kExitFailed, "writing the record file " + options.record->string() + " failed");
    if (reportFailed) return failWith(kExitFailed, "keeping a report failed");
    return kExitOk;
}

}  // namespace

int serveFace(const ServeOptions& options) {
    const int code = serve(options);
    if (options.stopOnStdinEof && !stdinClosed) {
        // The stdin watcher may still block in a read: leave without running
        // exit handlers that would touch stdin under it.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

}  // namespace vantorel::host
