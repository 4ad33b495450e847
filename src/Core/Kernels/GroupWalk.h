#pragma once

// Walking the groups of a gate on a few target qubits under control qubits: only the groups whose
// control bits are all 1 are visited, so a control halves the work instead of testing every group, and
// the threads share the visited groups evenly.
//
// Internal linkage on purpose, as in WorkDivision.h.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Core/Kernels/IndexInsertion.h"
#include "Core/Kernels/WorkDivision.h"

namespace Vantor3::Kernels {

// Calls run(first, count, step) for runs of groups: `count` groups whose base indices (every target bit
// 0, every control bit 1) are first, first + step, ... . Each thread walks its block of groups in
// increasing order. A control on a target, or at or above qubit_num, leaves nothing to walk.
template <class Run>
static inline void walk_controlled_groups(std::size_t qubit_num, std::uint64_t target_bits,
                                          std::uint64_t control_mask, Run&& run) {
    if ((control_mask & target_bits) != 0 || (qubit_num < 64 && (control_mask >> qubit_num) != 0)) {
        return;
    }
    const std::uint64_t taken = target_bits | control_mask;
    std::size_t positions[64];
    std::size_t count = 0;
    std::size_t target_count = 0;
    for (std::size_t q = 0; q < 64; ++q) {
        if ((taken >> q) & 1U) {
            positions[count++] = q;
        }
        target_count += (target_bits >> q) & 1U;
    }
    const InsertionMasks masks = insertion_masks(positions, count);
    const GroupRuns runs = group_runs(positions, count);
    const std::int64_t groups = std::int64_t{1} << (qubit_num - count);
    const std::int64_t amplitudes = groups << target_count;
    for_each_block(groups, state_pass_thread_count(amplitudes), [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t group = begin; group < end;) {
            const std::int64_t length = run_count(runs, group, end);
            run(static_cast<std::uint64_t>(insert_zero_bits(masks, group)) | control_mask, length, runs.step);
            group += length;
        }
    });
}

// A run that spans at least this many amplitudes is walked as its two halves side by side: on one thread
// a single stream of in-place updates keeps too few loads in flight for the hardware prefetchers, two
// streams keep them busy. A shorter run sits in the core's own caches, where a second stream gains nothing
// and the plain loop vectorises better.
static constexpr std::uint64_t two_stream_least_amplitudes = std::uint64_t{1} << 16;

static inline bool walks_two_streams(std::int64_t count, std::uint64_t step) {
    return count >= 2 && static_cast<std::uint64_t>(count) * step >= two_stream_least_amplitudes;
}

// Calls body(j * step) for j = 0 .. count - 1, a long run as its two halves side by side, with the usual
// steps known at compile time so that the loops vectorise.
template <class Body>
static inline void for_each_step(std::int64_t count, std::uint64_t step, Body&& body) {
    const auto loop = [count, step, &body](auto constant_step) {
        if (!walks_two_streams(count, step)) {
            for (std::int64_t j = 0; j < count; ++j) {
                body(static_cast<std::uint64_t>(j) * constant_step);
            }
            return;
        }
        const std::int64_t half = count / 2;
        const std::uint64_t second = static_cast<std::uint64_t>(half) * constant_step;
        for (std::int64_t j = 0; j < half; ++j) {
            const std::uint64_t at = static_cast<std::uint64_t>(j) * constant_step;
            body(at);
            body(second + at);
        }
        if (count % 2 != 0) {
            body(static_cast<std::uint64_t>(count - 1) * constant_step);
        }
    };
    switch (step) {
        case 1:
            loop(std::integral_constant<std::uint64_t, 1>{});
            break;
        case 2:
            loop(std::integral_constant<std::uint64_t, 2>{});
            break;
        case 4:
            loop(std::integral_constant<std::uint64_t, 4>{});
            break;
        default:
            loop(step);
            break;
    }
}

}  // namespace Vantor3::Kernels
