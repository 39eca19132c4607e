// The worker pool of a sweep's runs and a test's cases: items 0..count-1
// taken one at a time, in order, by workers on threads of their own.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>

namespace vantorel::host {

class WorkItems {
public:
    explicit WorkItems(std::size_t count) : count_(count) {}
    // The next item no worker has taken; none once every one is.
    std::optional<std::size_t> take() {
        const std::size_t item = next_++;
        if (item >= count_) return std::nullopt;
        return item;
    }

private:
    std::size_t count_;
    std::atomic<std::size_t> next_{0};
};

// Runs worker on min(jobs, count) threads at once and returns when all have
// ended. Each takes its items from the one WorkItems until there are none
// left, or until it stops taking (an interruption); what a worker keeps
// for all its items (a job slot's Scilab) is its own.
void runWorkers(std::size_t count, unsigned jobs, const std::function<void(WorkItems& items)>& worker);

}  // namespace vantorel::host
