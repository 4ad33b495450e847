/*
 * Renders unsigned 64-bit values as digit text: in bases 2 to 36, in bases 2 to 10, or as a
 * fixed-width bit string.
 */
#include "Core/Utilities/Utils.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "Core/Utilities/UtilityErrors.h"

namespace Vantor3::Utils {

namespace {
constexpr std::string_view digit_alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Digits come out least significant first and are reversed; e.g. 6 in base 4 collects "21" and
// returns "12". The do-while gives "0" for zero.
std::string digits_most_significant_first(std::uint64_t value, std::uint64_t base) {
    std::string digits;
    do {
        digits.push_back(digit_alphabet[value % base]);
        value /= base;
    } while (value != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}
}  // namespace

std::string number_to_base_string(std::uint64_t value, std::uint64_t base) {
    if (base < 2 || base > digit_alphabet.size()) {
        // An invalid base comes back as the error text itself, not as an exception.
        return utility_errors::invalid_base;
    }
    if (value == 0) {
        // Zero gives an empty string here, while convert_int_to_str gives "0".
        return {};
    }
    return digits_most_significant_first(value, base);
}

std::string convert_uinteger_to_binary(std::uint64_t value, std::uint64_t width) {
    std::string bits(width, '0');
    // Bits above the width are dropped and positions from 64 up stay '0'; e.g. 5 with width 4
    // gives "0101".
    for (std::uint64_t position = 0; position < width && position < 64; ++position) {
        if ((value >> position) & 1U) {
            bits[width - 1 - position] = '1';
        }
    }
    return bits;
}

std::string convert_int_to_str(std::uint64_t value, std::uint64_t base) {
    if (base < 2 || base > 10) {
        throw std::invalid_argument(utility_errors::decimal_digit_base);
    }
    return digits_most_significant_first(value, base);
}

}  // namespace Vantor3::Utils
