#pragma once

// The texts of the errors the small utilities give, in one place.
namespace Vantor3::utility_errors {

// Returned in place of the digits, not thrown.
inline constexpr const char* invalid_base = "Invalid base";
inline constexpr const char* decimal_digit_base = "Utils::convert_int_to_str base must be between 2 and 10.";

}  // namespace Vantor3::utility_errors
