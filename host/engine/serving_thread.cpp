/*
 * Creates a block server and runs it on a thread that reaches the object through a raw pointer,
 * which stays valid because the destructor goes through stop and so joins the thread before any
 * member is destroyed.
 */
#include "host/engine/serving_thread.h"

#include <mutex>

#include "host/diagnostics.h"

namespace vantorel::host {

Result<std::unique_ptr<ServingThread>> ServingThread::start(const std::filesystem::path& directory,
                                                            std::size_t blockSize, std::size_t compoundCount,
                                                            hostend::Responder& responder,
                                                            hostend::RequestObserver observe) {
    // What hosts killed before their clean-up left: once, before the first server of this process.
    static std::once_flag swept;
    std::call_once(swept, [] { hostend::removeObjectsOfEndedHosts(); });
    Result<std::unique_ptr<hostend::BlockServer>> server =
        hostend::BlockServer::create({.directory = directory,
                                      .blockSize = blockSize,
                                      .compoundCount = compoundCount,
                                      .nextName = hostend::ownedNameSource(),
                                      .notice = [](const std::string& notice) { printDiagnostic(notice); }});
    if (!server) return fail("cannot create the host's objects: " + server.error());
    std::unique_ptr<ServingThread> serving(new ServingThread(std::move(server).value()));
    serving->thread_ = std::thread([s = serving.get(), &responder, observe = std::move(observe)] {
        s->served_ = s->server_->serve(responder, observe);
        // Set last: a thread that reads ended_ as true through the atomic also sees the finished
        // served_, which has no lock of its own.
        s->ended_ = true;
    });
    return serving;
}

ServingThread::~ServingThread() { stop(); }

Status ServingThread::stop() {
    server_->stop();
    // After an explicit stop the destructor comes here again; the thread is then no longer
    // joinable, and joining it twice would throw.
    if (thread_.joinable()) thread_.join();
    return served_;
}

}  // namespace vantorel::host
