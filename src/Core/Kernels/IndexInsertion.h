#pragma once

// Turning a group index into the base amplitude index of its group: a zero bit is inserted at every
// target position, the other bits of the group index keep their order.
//
// Internal linkage on purpose, as in WorkDivision.h: the AVX2 units include this header too.

#include <cstddef>
#include <cstdint>

namespace Vantor3::Kernels {

// Opens a zero bit at `position` (0..63): the bits below stay, the bits from `position` up move up one.
// The high part is shifted in two steps so that position 63 never shifts by 64.
static constexpr std::uint64_t insert_zero_bit(std::uint64_t index, std::size_t position) {
    const std::uint64_t low_mask = (std::uint64_t{1} << position) - 1;
    return (index & low_mask) | (((index >> position) << 1) << position);
}

// Bit fields of the group index, one per gap between sorted positions: with e_j = p_j - j, field j holds
// the bits from e_(j-1) up to e_j - 1, and field j moves up by j places. Built once per gate so that each
// group costs one AND and one shift per field.
struct InsertionMasks {
    std::uint64_t field[65];
    std::size_t count;
};

// positions: ascending, distinct, each below 64.
static constexpr InsertionMasks insertion_masks(const std::size_t* positions, std::size_t count) {
    InsertionMasks masks{};
    masks.count = count;
    std::uint64_t below_previous = 0;
    for (std::size_t j = 0; j < count; ++j) {
        const std::uint64_t below = (std::uint64_t{1} << (positions[j] - j)) - 1;
        masks.field[j] = below & ~below_previous;
        below_previous = below;
    }
    masks.field[count] = ~below_previous;
    return masks;
}

// Count is the number of positions when known at compile time, 0 to read it from the masks.
template <std::size_t Count = 0>
static inline std::int64_t insert_zero_bits(const InsertionMasks& masks, std::int64_t group) {
    const std::size_t count = Count != 0 ? Count : masks.count;
    const auto bits = static_cast<std::uint64_t>(group);
    std::uint64_t base = 0;
    for (std::size_t j = 0; j <= count; ++j) {
        base |= (bits & masks.field[j]) << j;
    }
    return static_cast<std::int64_t>(base);
}

// How the base indices of consecutive groups advance once a zero bit is opened at each of the ascending
// positions: by `step` within runs of `run_length` groups that start at multiples of run_length (0: the
// runs never end). The step is 1 below the lowest position, 2^k where positions 0..k-1 are all taken.
struct GroupRuns {
    std::uint64_t step;
    std::uint64_t run_length;
};

static constexpr GroupRuns group_runs(const std::size_t* positions, std::size_t count) {
    std::size_t taken = 0;
    while (taken < count && positions[taken] == taken) {
        ++taken;
    }
    return {std::uint64_t{1} << taken, taken == count ? 0 : std::uint64_t{1} << (positions[taken] - taken)};
}

// Groups in the run that starts at `group`, up to `end`.
static constexpr std::int64_t run_count(const GroupRuns& runs, std::int64_t group, std::int64_t end) {
    if (runs.run_length == 0) {
        return end - group;
    }
    const auto left = runs.run_length - (static_cast<std::uint64_t>(group) & (runs.run_length - 1));
    return end - group < static_cast<std::int64_t>(left) ? end - group : static_cast<std::int64_t>(left);
}

// Zero bits at `count` ascending positions in one pass, for callers that do not keep the masks.
static constexpr std::uint64_t insert_zero_bits(std::uint64_t index, const std::size_t* ascending,
                                                std::size_t count) {
    const InsertionMasks masks = insertion_masks(ascending, count);
    std::uint64_t result = 0;
    for (std::size_t j = 0; j <= count; ++j) {
        result |= (index & masks.field[j]) << j;
    }
    return result;
}

// Base index of a two-qubit group: zero bits at both positions, given in either order.
static constexpr std::uint64_t insert_zero_bits(std::uint64_t index, std::size_t first, std::size_t second) {
    const std::size_t ascending[2] = {first < second ? first : second, first < second ? second : first};
    return insert_zero_bits(index, ascending, 2);
}

}  // namespace Vantor3::Kernels
