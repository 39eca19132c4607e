/*
 * Starts the smaller of jobs and count threads, so 8 jobs for 3 items start 3, and with either at
 * zero returns without calling worker.
 */
#include "host/engine/worker_pool.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace vantorel::host {

void runWorkers(std::size_t count, unsigned jobs, const std::function<void(WorkItems& items)>& worker) {
    WorkItems items(count);
    std::vector<std::thread> threads;
    for (std::size_t j = 0; j < std::min<std::size_t>(jobs, count); ++j) threads.emplace_back([&] { worker(items); });
    for (std::thread& t : threads) t.join();
}

}  // namespace vantorel::host
