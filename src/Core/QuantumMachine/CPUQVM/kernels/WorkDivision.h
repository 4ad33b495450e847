#pragma once

// How a parallel loop of the CPU kernels picks its team and splits its items.
//
// Everything here has internal linkage on purpose: the AVX2 units include this header as well, and an
// inline function with external linkage could have its AVX2-encoded copy chosen by the linker for the
// baseline code, which would then die on a processor without AVX2.

#include <omp.h>

#include <cstddef>
#include <cstdint>

namespace Vantor3::CPUKernels {

// All threads above 512 items, otherwise the calling thread alone: a small loop costs less than a team
// start. Never 0, whatever the runtime reports.
static inline int _omp_thread_num(std::size_t items) {
    if (items <= 512) {
        return 1;
    }
    const int threads = omp_get_max_threads();
    return threads > 0 ? threads : 1;
}

struct ItemBlock {
    std::int64_t begin, end;
};

// Contiguous blocks in thread order: the first items % threads threads take one item more.
static inline ItemBlock work_block(std::int64_t items, int threads, int thread) {
    const std::int64_t share = items / threads, rest = items % threads;
    if (thread < rest) {
        return {thread * (share + 1), (thread + 1) * (share + 1)};
    }
    const std::int64_t begin = rest + thread * share;
    return {begin, begin + share};
}

// Runs body(begin, end) over the blocks of [0, items), each block on its own thread. One thread runs
// inline without opening a parallel region.
template <class Body>
static inline void for_each_block(std::int64_t items, int threads, const Body& body) {
    if (threads <= 1) {
        body(std::int64_t{0}, items);
        return;
    }
#pragma omp parallel num_threads(threads)
    {
        const ItemBlock block = work_block(items, omp_get_num_threads(), omp_get_thread_num());
        if (block.begin < block.end) {
            body(block.begin, block.end);
        }
    }
}

}  // namespace Vantor3::CPUKernels
