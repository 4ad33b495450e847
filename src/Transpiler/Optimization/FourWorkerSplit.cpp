/*
 * Runs a per-index callback on four threads. Each thread writes only its own failure slot, so no
 * state is shared beyond the callback itself, and the caller sees at most one exception.
 */
#include "Transpiler/Optimization/FourWorkerSplit.h"

#include <array>
#include <exception>
#include <thread>
#include <vector>

namespace Vantor3 {

namespace {

constexpr size_t kWorkers = 4;

struct WorkerFailure {
    size_t index = 0;
    std::exception_ptr error;
};

}  // namespace

void for_each_index_on_four_workers(size_t count, const std::function<void(size_t)>& work) {
    // count = 10 gives share 2: the workers take 0–1, 2–3, 4–5 and 6–7, then 8 and 9 go to workers
    // 0 and 1. Below four, share is 0 and worker t runs only index t.
    const size_t share = count / kWorkers;
    std::array<WorkerFailure, kWorkers> failures;
    {
        // jthreads join on every way out, so a worker that could not be started never leaves the others
        // running past this scope.
        std::vector<std::jthread> workers;
        workers.reserve(kWorkers);
        for (size_t t = 0; t < kWorkers; ++t) {
            workers.emplace_back([&work, &failure = failures[t], share, count, t] {
                size_t index = t * share;
                try {
                    for (; index < (t + 1) * share; ++index) {
                        work(index);
                    }
                    index = kWorkers * share + t;
                    if (index < count) {
                        work(index);
                    }
                } catch (...) {
                    // index still holds the value being worked on, so the slot records where this
                    // worker failed.
                    failure = {index, std::current_exception()};
                }
            });
        }
        for (std::jthread& worker : workers) {
            worker.join();
        }
    }
    const WorkerFailure* first = nullptr;
    for (const WorkerFailure& failure : failures) {
        // The lowest failing index wins, whichever thread failed first in time.
        if (failure.error && (first == nullptr || failure.index < first->index)) {
            first = &failure;
        }
    }
    if (first != nullptr) {
        std::rethrow_exception(first->error);
    }
}

}  // namespace Vantor3
