// A host written the way one we do not control may be: it blocks in plain
// sem_wait for each request and posts each reply, nothing more. It answers
// from a reply script (repeat, fields and fill; delay, twice and never are
// not looked at) and keeps no record. With --spin it waits the way the
// shipped waits do (spinning first): an independent spinning host, which
// does no more for a call than read its request and write its reply.
//
// It has its replies ready: when a line repeats, only the bytes its request
// was written over are written again (it knows where a request ends from
// the compound count), so what a large reply costs is the gateway's and
// Scilab's alone; a short reply is simply written again.
//
//   vantorel-bench-plain-host --dir DIR --size BYTES --replies FILE --compounds N [--spin]
//
// Prints "ready NAME" once DIR/ID is written; ends on SIGTERM or SIGINT and
// removes what it made.
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "hostend/request_decoder.h"
#include "host/serve/scripted_replies.h"
#include "waits/semaphore_wait.h"

namespace {

// A reply of this many bytes or fewer costs less to write again than its
// request costs to decode.
constexpr std::size_t kShortReply = 256;

volatile std::sig_atomic_t stopRequested = 0;
extern "C" void onStop(int) { stopRequested = 1; }

struct Objects {
    std::string name;
    int fd = -1;
    std::byte* block = nullptr;
    std::size_t size = 0;
    sem_t* request = SEM_FAILED;
    sem_t* reply = SEM_FAILED;

    ~Objects() {
        if (block != nullptr) munmap(block, size);
        if (fd >= 0) shm_unlink(("/" + name).c_str());
        if (request != SEM_FAILED) sem_unlink(("/" + name + "_in").c_str());
        if (reply != SEM_FAILED) sem_unlink(("/" + name + "_out").c_str());
    }

    bool create(std::size_t blockSize) {
        name = "vantorel-plain-" + std::to_string(getpid());
        fd = shm_open(("/" + name).c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(blockSize)) != 0) return false;
        void* base = mmap(nullptr, blockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (base == MAP_FAILED) return false;
        block = static_cast<std::byte*>(base);
        size = blockSize;
        request = sem_open(("/" + name + "_in").c_str(), O_CREAT | O_EXCL, 0600, 0u);
        reply = sem_open(("/" + name + "_out").c_str(), O_CREAT | O_EXCL, 0600, 0u);
        return request != SEM_FAILED && reply != SEM_FAILED;
    }
};

int usage() {
    std::fputs("usage: vantorel-bench-plain-host --dir DIR --size BYTES --replies FILE --compounds N [--spin]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path dir, repliesFile;
    std::size_t size = 0, compounds = 0;
    bool spin = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--spin") {
            spin = true;
            continue;
        }
        if (i + 1 == argc) return usage();
        const char* value = argv[++i];
        if (option == "--dir") dir = value;
        else if (option == "--size") size = std::strtoull(value, nullptr, 10);
        else if (option == "--replies") repliesFile = value;
        else if (option == "--compounds") compounds = std::strtoull(value, nullptr, 10);
        else return usage();
    }
    if (dir.empty() || repliesFile.empty() || size < 4) return usage();

    std::ifstream file(repliesFile, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(file), {});
    vantorel::host::ReplyScript script = vantorel::host::parseReplyScript(text);
    if (!file.is_open() || !script.error.empty()) {
        std::fprintf(stderr, "vantorel-bench-plain-host: %s: %s\n", repliesFile.c_str(),
                     script.error.empty() ? "cannot read" : script.error.c_str());
        return 2;
    }
    vantorel::host::ReplyCursor replies(std::move(script.replies));

    Objects objects;
    if (!objects.create(size)) {
        std::perror("vantorel-bench-plain-host: cannot create the block and events");
        return 1;
    }
    const std::filesystem::path id = dir / "ID";
    std::ofstream(id) << objects.name << '\n';

    // No SA_RESTART: a stop signal ends sem_wait with EINTR.
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    std::printf("ready %s\n", objects.name.c_str());
    std::fflush(stdout);

    const std::span<std::byte> block(objects.block, objects.size);
    const vantorel::host::ScriptedReply* inBlock = nullptr;
    int status = 0;
    // A spinning wait resumes after EINTR: it looks at the stop every 100 ms.
    auto waitRequest = [&] {
        if (!spin) return sem_wait(objects.request) == 0 ? 0 : errno;
        switch (vantorel::platform::waitSemaphore(objects.request, 100)) {
        case vantorel::platform::SemaphoreWait::Signalled: return 0;
        case vantorel::platform::SemaphoreWait::TimedOut: return EINTR;
        case vantorel::platform::SemaphoreWait::Failed: break;
        }
        return EIO;
    };
    while (!stopRequested) {
        if (const int error = waitRequest(); error != 0) {
            if (error == EINTR) continue;
            status = 1;
            break;
        }
        const vantorel::host::ScriptedReply& reply = replies.next();
        // A short reply is written again whole, without decoding the request.
        std::size_t overwritten = block.size();
        if (&reply == inBlock && (reply.bytes.size() > kShortReply || reply.fill)) {
            const vantorel::hostend::DecodedRequest request = vantorel::hostend::decodeRequest(block, compounds);
            if (request.complete) overwritten = request.length;
        }
        vantorel::host::writeReply(reply, block.first(overwritten));
        inBlock = &reply;
        if (sem_post(objects.reply) != 0) {
            status = 1;
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove(id, ignored);
    return status;
}
