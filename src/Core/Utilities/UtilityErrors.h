#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>

// The texts of the errors the small utilities give, in one place.
namespace Vantor3::utility_errors {

// Returned in place of the digits, not thrown.
inline constexpr const char* invalid_base = "Invalid base";
inline constexpr const char* decimal_digit_base = "Utils::convert_int_to_str base must be between 2 and 10.";

// Counts of shots and repetitions; name is the argument, e.g. "shots".
inline std::string negative_count(std::string_view function, std::string_view name, std::int64_t count) {
    return fmt::format("{}: {} is {}; a count cannot be negative.", function, name, count);
}
inline std::string wrapped_count(std::string_view function, std::string_view name, std::uint64_t count,
                                 std::uint64_t largest) {
    return fmt::format("{}: {} is {}, above the largest count {}: a negative number wrapped through an "
                       "unsigned type.",
                       function, name, count, largest);
}

}  // namespace Vantor3::utility_errors
