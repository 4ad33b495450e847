#pragma once

#include <cstdint>
#include <string>

namespace Vantor3::Utils {

// Digits of value in a base from 2 to 36 ("0".."9", "A".."Z"); 0 gives the empty text and any other
// base gives "Invalid base".
std::string number_to_base_string(std::uint64_t value, std::uint64_t base);

// The low `width` bits of value, most significant first; always exactly `width` characters.
std::string convert_uinteger_to_binary(std::uint64_t value, std::uint64_t width);

// Digits of value in a base from 2 to 10; throws std::invalid_argument for other bases.
std::string convert_int_to_str(std::uint64_t value, std::uint64_t base);

}  // namespace Vantor3::Utils
