// Serving while Scilab runs: a block server in a folder, answering from a
// responder on a thread of its own from its start until it is stopped.
// Stopping, or destroying it, stops serving and joins the thread; the host's
// objects and the ID file go with the object.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <thread>

#include "common/result.h"
#include "hostend/block_server.h"

namespace vantorel::host {

class ServingThread {
public:
    // The objects and DIR/ID made, serving begun; what the server notices is
    // printed as a diagnostic. responder must outlive the serving.
    static Result<std::unique_ptr<ServingThread>> start(const std::filesystem::path& directory, std::size_t blockSize,
                                                        std::size_t compoundCount, hostend::Responder& responder,
                                                        hostend::RequestObserver observe);
    ~ServingThread();
    ServingThread(const ServingThread&) = delete;
    ServingThread& operator=(const ServingThread&) = delete;

    // Stops serving and waits for the thread: how serving went.
    Status stop();

    // Serving ended by itself, which only a failure does; then its failure.
    bool ended() const { return ended_; }
    const Status& served() const { return served_; }

private:
    explicit ServingThread(std::unique_ptr<hostend::BlockServer> server) : server_(std::move(server)) {}

    std::unique_ptr<hostend::BlockServer> server_;
    Status served_;  // written before ended_
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

}  // namespace vantorel::host
