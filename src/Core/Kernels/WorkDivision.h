#pragma once

// How a parallel loop over a state (CPU state, Pauli, adjoint and MPS code) picks its team and splits
// its items.
//
// Everything here has internal linkage on purpose: the AVX2 units include this header as well, and an
// inline function with external linkage could have its AVX2-encoded copy chosen by the linker for the
// baseline code, which would then die on a processor without AVX2.

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vantor3::Kernels {

// Loops up to this many items stay on the calling thread: starting a team costs more than they do.
static constexpr std::int64_t serial_item_limit = 512;

// Threads a loop of `items` items asks for: the whole team above the limit, the calling thread
// otherwise. Never 0, whatever the runtime reports.
static inline int work_thread_count(std::int64_t items) {
    return items > serial_item_limit ? std::max(1, omp_get_max_threads()) : 1;
}

// A gate pass (and the copy the benchmarks hold it against) stays on the calling thread up to this many
// amplitudes touched: below it one thread beats a team, whose start-up costs more than the pass. One limit
// in amplitudes serves every gate kernel, whatever amplitudes its items hold (bench/TeamThresholdBench,
// built once with the limit lowered so that the team runs at every size: on eight threads of a quiet
// machine a team over 2^16 amplitudes takes 0.45-0.7 of one thread's time for one-qubit pairs and 0.25-0.4
// for dense two-qubit gates, and is about even for a CNOT touching 2^16; over 2^15 it loses for a pair on a
// high target, over 2^14 for every pair).
static constexpr std::int64_t serial_amplitude_limit = std::int64_t{1} << 15;

// Threads a gate pass that touches `amplitudes` amplitudes asks for: the whole team above the limit.
static inline int state_pass_thread_count(std::int64_t amplitudes) {
    return amplitudes > serial_amplitude_limit ? std::max(1, omp_get_max_threads()) : 1;
}

// The Pauli passes (a term's expectation, its application, one letter in place) keep to the calling thread
// up to this many amplitudes as well: their cost per amplitude is that of a gate pass, and a team started at
// the 512-item rule's threshold lost to one thread on every state below it (on eight threads, 30 times
// slower at 2^10 amplitudes and still behind at 2^16).
static constexpr std::int64_t serial_pauli_amplitude_limit = std::int64_t{1} << 16;

// The team a Pauli pass over `amplitudes` amplitudes takes, out of the `team` its caller would give it.
static inline int pauli_pass_thread_count(std::int64_t amplitudes, int team) {
    return amplitudes > serial_pauli_amplitude_limit ? std::max(1, team) : 1;
}

// The same with half the team: state evolution, the Pauli evolution and the adjoint engine leave the other
// half of the cores to the caller's own parallel work.
static inline int half_team_thread_count(std::int64_t items) {
    return items > serial_item_limit ? std::max(1, omp_get_max_threads() / 2) : 1;
}

// The same for a caller that asks for `requested` threads: at most the whole team, at least one.
static inline int requested_thread_count(std::int64_t items, std::size_t requested) {
    if (items <= serial_item_limit || requested <= 1) {
        return 1;
    }
    const auto team = static_cast<std::size_t>(std::max(1, omp_get_max_threads()));
    return static_cast<int>(std::min(requested, team));
}

struct ItemBlock {
    std::int64_t begin;
    std::int64_t end;
};

// The contiguous block of thread `thread` out of `threads`: the first items % threads threads take one
// item more, so the blocks follow each other in thread order and cover every item once.
static inline ItemBlock item_block(std::int64_t items, int threads, int thread) {
    const std::int64_t share = items / threads;
    const std::int64_t extra = items % threads;
    if (thread < extra) {
        const std::int64_t begin = thread * (share + 1);
        return {begin, begin + share + 1};
    }
    const std::int64_t begin = extra + thread * share;
    return {begin, begin + share};
}

// Calls body(thread, begin, end) once per non-empty block of [0, items) on a team of `threads`. The
// split follows the team the runtime actually started, so a smaller team still covers every item; one
// thread runs inline without opening a parallel region.
template <typename Body>
static inline void run_blocks(std::int64_t items, int threads, Body&& body) {
    if (threads <= 1) {
        if (items > 0) {
            body(0, std::int64_t{0}, items);
        }
        return;
    }
#pragma omp parallel num_threads(threads)
    {
        const int thread = omp_get_thread_num();
        const ItemBlock block = item_block(items, omp_get_num_threads(), thread);
        if (block.begin < block.end) {
            body(thread, block.begin, block.end);
        }
    }
}

// Calls body(begin, end) per block, on a team of `threads`.
template <typename Body>
static inline void for_each_block(std::int64_t items, int threads, const Body& body) {
    run_blocks(items, threads, [&body](int, std::int64_t begin, std::int64_t end) { body(begin, end); });
}

// Calls body(thread, begin, end) per block, on the team the 512-item rule chooses.
template <typename Body>
static inline void parallel_blocks(std::int64_t items, Body&& body) {
    run_blocks(items, work_thread_count(items), body);
}

// Calls body(i) for every item; each thread walks its block in increasing order.
template <typename Body>
static inline void parallel_for(std::int64_t items, Body&& body) {
    parallel_blocks(items, [&body](int, std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) {
            body(i);
        }
    });
}

// A sum splits its items into chunks set by the item count alone: at least `least` items each, at most
// sum_chunk_limit of them. Each chunk is added up on its own, then the chunks' partials in chunk order,
// so a sum takes the same additions in the same order on any team and its bits do not depend on the
// thread count.
static constexpr std::int64_t sum_chunk_limit = 1024;

struct SumChunks {
    std::int64_t items;
    std::int64_t size;
    std::int64_t count;

    std::int64_t begin(std::int64_t chunk) const { return chunk * size; }
    std::int64_t end(std::int64_t chunk) const { return std::min(items, (chunk + 1) * size); }
};

static inline SumChunks sum_chunks(std::int64_t items, std::int64_t least = serial_item_limit) {
    const std::int64_t spread = (items + sum_chunk_limit - 1) / sum_chunk_limit;
    const std::int64_t size = std::max({std::int64_t{1}, least, spread});
    return {items, size, (items + size - 1) / size};
}

// Adds up what body(begin, end) returns for each chunk of [0, items), on a team of `threads`.
template <typename Sum, typename Body>
static inline Sum sum_blocks(std::int64_t items, int threads, Body&& body) {
    if (items <= 0) {
        return Sum{};
    }
    const SumChunks chunks = sum_chunks(items);
    if (chunks.count == 1) {
        return body(std::int64_t{0}, items);
    }
    std::vector<Sum> partials(static_cast<std::size_t>(chunks.count));
    const int team = static_cast<int>(std::min<std::int64_t>(threads, chunks.count));
    run_blocks(chunks.count, team, [&](int, std::int64_t first, std::int64_t last) {
        for (std::int64_t c = first; c < last; ++c) {
            partials[static_cast<std::size_t>(c)] = body(chunks.begin(c), chunks.end(c));
        }
    });
    Sum total{};
    for (const Sum& partial : partials) {
        total += partial;
    }
    return total;
}

// Sum of term(i) over the items, on the team the 512-item rule chooses.
template <typename Term>
static inline double parallel_sum(std::int64_t items, Term&& term) {
    return sum_blocks<double>(items, work_thread_count(items), [&term](std::int64_t begin, std::int64_t end) {
        double partial = 0.0;
        for (std::int64_t i = begin; i < end; ++i) {
            partial += term(i);
        }
        return partial;
    });
}

}  // namespace Vantor3::Kernels
