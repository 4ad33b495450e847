#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantor3::cpu_kernels {

// Opens a zero bit at `position` (0..63): the bits below stay, the bits from `position` up move up one.
// The high part is shifted in two steps so that position 63 never shifts by 64.
constexpr std::uint64_t insert_zero_bit(std::uint64_t index, std::size_t position) {
    const std::uint64_t low_mask = (std::uint64_t{1} << position) - 1;
    return (index & low_mask) | (((index >> position) << 1) << position);
}

// Zero bits at `count` ascending positions in one pass: field j of the group index (between the
// boundaries position[j-1] - (j-1) and position[j] - j) moves up by j.
constexpr std::uint64_t insert_zero_bits(std::uint64_t index, const std::size_t* ascending,
                                         std::size_t count) {
    std::uint64_t result = 0;
    std::uint64_t lower_mask = 0;
    for (std::size_t j = 0; j < count; ++j) {
        const std::uint64_t upper_mask = (std::uint64_t{1} << (ascending[j] - j)) - 1;
        result |= (index & upper_mask & ~lower_mask) << j;
        lower_mask = upper_mask;
    }
    return result | ((index & ~lower_mask) << count);
}

// Base index of a two-qubit group: zero bits at both positions, given in either order.
constexpr std::uint64_t insert_zero_bits(std::uint64_t index, std::size_t first, std::size_t second) {
    const std::size_t ascending[2] = {first < second ? first : second, first < second ? second : first};
    return insert_zero_bits(index, ascending, 2);
}

}  // namespace Vantor3::cpu_kernels
