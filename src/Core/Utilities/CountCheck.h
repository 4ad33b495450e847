#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Vantor3 {

// The largest number of shots or repetitions an entry accepts. No vector can hold more elements than
// PTRDIFF_MAX, and a size_t above it is what a negative number becomes when it wraps through an
// unsigned type: such a count could never be run, stored or tallied.
inline constexpr std::uint64_t largest_count = PTRDIFF_MAX;

[[noreturn]] void refuse_negative_count(std::string_view function, std::string_view name, std::int64_t count);
[[noreturn]] void refuse_wrapped_count(std::string_view function, std::string_view name, std::uint64_t count);

// The count as a size_t. A negative count, or one above largest_count, is refused with
// std::invalid_argument naming the function, the argument and its value.
template <std::integral Count>
size_t checked_count(std::string_view function, std::string_view name, Count count) {
    if constexpr (std::is_signed_v<Count>) {
        if (count < 0) {
            refuse_negative_count(function, name, count);
        }
    }
    if (std::cmp_greater(count, largest_count)) {
        refuse_wrapped_count(function, name, static_cast<std::uint64_t>(count));
    }
    return static_cast<size_t>(count);
}

}  // namespace Vantor3
