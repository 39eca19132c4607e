// The scripted face of vantorel-host: serve. Creates the objects and the ID
// file, answers each request with the next reply of the script until a
// signal (or the end of standard input) stops it; the exit code as in
// diagnostics.h.
#include <CLI/CLI.hpp>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <thread>
#include <variant>

#include "host/diagnostics.h"
#include "host/face.h"
#include "host/serve/report_keeper.h"
#include "host/serve/request_record.h"
#include "host/serve/scripted_host.h"
#include "protocol/block.h"

namespace vantorel::host {
namespace {

struct ServeOptions {
    std::filesystem::path directory;
    std::size_t blockSize = 65536;
    std::filesystem::path replies;
    std::optional<std::filesystem::path> record;  // none: requests are not recorded
    std::size_t compoundCount = 0;
    std::optional<std::filesystem::path> keepReports;
    bool stopOnStdinEof = false;
};

// The options as CLI11 fills them; numbers are checked afterwards, so that
// their messages say what the option needs.
struct ServeWords {
    std::string directory, replies, record, keepReports;
    std::string size, compounds;
    bool stdinStop = false;
};

bool parseCount(std::string_view text, std::uint64_t max, std::size_t& value) {
    std::uint64_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || parsed > max) return false;
    value = static_cast<std::size_t>(parsed);
    return true;
}

CLI::App& addServe(CLI::App& app, ServeWords& w) {
    CLI::App* serve = app.add_subcommand("serve", "Answers each request with the next line of a reply script.");
    serve->allow_extras();
    serve->add_option("--dir", w.directory, "where the ID file goes (and the gateway writes its report)")
        ->type_name("DIR");
    serve->add_option("--size", w.size, "the block's size in bytes (default 65536)")->type_name("BYTES");
    serve->add_option("--replies", w.replies, "the reply script")->type_name("FILE");
    serve->add_option("--record", w.record, "writes each request to FILE before its reply (none: no record)")
        ->type_name("FILE");
    serve->add_option("--compounds", w.compounds, "compound count, for the per-compound arrays of requests")
        ->type_name("N");
    serve->add_option("--keep-reports", w.keepReports,
                      "copies DIR/Report.txt to DIR2/report-N.txt while serving the N-th setReport "
                      "(DIR2/report-N.missing when absent)")
        ->type_name("DIR2");
    serve->add_flag("--stdin-stop", w.stdinStop, "ends serving at the end of standard input");
    return *serve;
}

std::variant<ServeOptions, std::string> serveOptions(const ServeWords& w) {
    ServeOptions options;
    if (w.directory.empty() || w.replies.empty()) return std::string("--dir and --replies are required");
    options.directory = w.directory;
    options.replies = w.replies;
    if (!w.record.empty()) options.record = w.record;
    if (!w.keepReports.empty()) options.keepReports = w.keepReports;
    options.stopOnStdinEof = w.stdinStop;
    if (!w.size.empty() && (!parseCount(w.size, std::numeric_limits<std::size_t>::max(), options.blockSize) ||
                            options.blockSize < kInt32Size))
        return "--size needs a number of bytes of at least 4, not \"" + w.size + "\"";
    if (!w.compounds.empty() &&
        !parseCount(w.compounds, std::numeric_limits<std::int32_t>::max(), options.compoundCount))
        return "--compounds needs a number of compounds, not \"" + w.compounds + "\"";
    return options;
}

 std::sig_atomic_t stopSignal = 0;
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

class ServeFace final : public Face {
public:
    CLI::App& add(CLI::App& app) override { return addServe(app, words_); }

    std::string checkOptions() override {
        std::variant<ServeOptions, std::string> checked = serveOptions(words_);
        if (auto* message = std::get_if<std::string>(&checked)) return *message;
        options_ = std::get<ServeOptions>(std::move(checked));
        return {};
    }

    int run() override {
        const int code = serve(options_);
        if (options_.stopOnStdinEof && !stdinClosed) {
            // The stdin watcher may still block in a read: leave without running
            // exit handlers that would touch stdin under it.
            std::fflush(nullptr);
            std::_Exit(code);
        }
        return code;
    }

private:
    ServeWords words_;
    ServeOptions options_;
};

const bool registered = registerFace<ServeFace>(kServeRank);

}  // namespace

}  // namespace vantorel::host
