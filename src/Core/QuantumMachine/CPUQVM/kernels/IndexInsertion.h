#pragma once

// Turning a group index into the base amplitude index of its group: a zero bit is inserted at every
// target position, the other bits of the group index keep their order.
//
// Internal linkage on purpose, as in WorkDivision.h: the AVX2 units include this header too.

#include <cstddef>
#include <cstdint>

namespace Vantor3::CPUKernels {

// Bit fields of the group index, one per gap between sorted positions: with e_j = p_j - j, field j holds
// the bits from e_(j-1) up to e_j - 1, and field j moves up by j places. Built once per gate so that each
// group costs one AND and one shift per field.
struct InsertionMasks {
    std::uint64_t field[65];
    std::size_t count;
};

// positions: ascending, distinct, each below 64.
static inline InsertionMasks insertion_masks(const std::size_t* positions, std::size_t count) {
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

}  // namespace Vantor3::CPUKernels
