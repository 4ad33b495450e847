#pragma once

// Cutting a gate list into contiguous chunks that run on threads of their own and are joined in chunk
// order, so the joined output is in input order whatever the split.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <future>
#include <utility>
#include <vector>

#include "Transpiler/Equivalence/ChunkRanges.h"

namespace Vantor3::translation {

using GateRange = std::pair<size_t, size_t>;

// One chunk per gate up to `max_chunks`, each of ceil(n / count) gates, the last ones shorter.
inline std::vector<GateRange> chunk_plan(size_t n, size_t max_chunks) {
    return equivalence::chunk_ranges(n, std::min(std::max<size_t>(n, 1), max_chunks));
}

// task(range, chunk index) for every range, each on its own thread. Every task has ended before this
// returns or throws; a failure is reported as the first failing chunk's, in chunk order.
template <typename Task>
auto run_chunks(const std::vector<GateRange>& ranges, Task task) {
    using Result = decltype(task(GateRange{}, size_t{}));
    std::vector<std::future<Result>> futures;
    futures.reserve(ranges.size());
    for (size_t k = 0; k < ranges.size(); ++k) {
        futures.push_back(std::async(std::launch::async, task, ranges[k], k));
    }
    std::vector<Result> results;
    results.reserve(ranges.size());
    std::exception_ptr first_failure;
    for (auto& future : futures) {
        try {
            results.push_back(future.get());
        } catch (...) {
            if (!first_failure) {
                first_failure = std::current_exception();
            }
        }
    }
    if (first_failure) {
        std::rethrow_exception(first_failure);
    }
    return results;
}

// The list translation's split: on the calling thread, unless more than 2,000 gates have a code above
// CZ or the list holds more than 20,000 gates.
template <typename Task>
auto run_list_chunks(size_t n, size_t heavy_count, size_t max_chunks, Task task) {
    constexpr size_t heavy_limit = 2000;
    constexpr size_t length_limit = 20000;
    if (heavy_count > heavy_limit || n > length_limit) {
        return run_chunks(chunk_plan(n, max_chunks), task);
    }
    std::vector<decltype(task(GateRange{}, size_t{}))> single;
    single.push_back(task(GateRange{0, n}, 0));
    return single;
}

}  // namespace Vantor3::translation
