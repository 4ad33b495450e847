#pragma once

#include <string>
#include <string_view>

namespace Vantor3 {

__extension__ using uint128_t = unsigned __int128;

// The text of an unsigned integer read modulo 2^128: decimal, "0x"/"0X" hexadecimal or "0"-led octal,
// after an optional "+", with apostrophes skipped. Empty text (or a lone "+") reads 0; text with a
// character that is no digit of its form reads 2^128 - 1.
uint128_t parse_unsigned128(std::string_view text);

// `width` characters "0" and "1", bit width - 1 first; bits beyond the value's type read 0.
template <typename Integer>
std::string convert_integer_to_binary(const Integer& value, int width) {
    std::string bits;
    for (int k = width - 1; k >= 0; --k) {
        const bool set = static_cast<size_t>(k) < sizeof(Integer) * 8 && ((value >> k) & 1U) != 0;
        bits.push_back(set ? '1' : '0');
    }
    return bits;
}

}  // namespace Vantor3
