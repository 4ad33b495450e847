/*
 * Parses unsigned 128-bit text: apostrophe separators are dropped and a leading '+' skipped, then
 * 0x or 0X selects base 16, a leading 0 followed by a digit from 0 to 8 selects base 8, and
 * anything else is decimal; e.g. "0x1F" gives 1 * 16 + 15 = 31.
 */
#include "Core/Utilities/BitString.h"

#include <optional>

namespace Vantor3 {

namespace {

// Any character that is not a digit leaves value at base, so it fails the final test just as 'a'
// does in base 10 (10 is not below 10).
std::optional<unsigned> digit_value(char c, unsigned base) {
    unsigned value = base;
    if (c >= '0' && c <= '9') {
        value = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
        value = static_cast<unsigned>(c - 'a') + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = static_cast<unsigned>(c - 'A') + 10;
    }
    return value < base ? std::optional<unsigned>(value) : std::nullopt;
}

}  // namespace

uint128_t parse_unsigned128(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c != '\'') {
            digits.push_back(c);
        }
    }
    std::string_view rest = digits;
    if (!rest.empty() && rest.front() == '+') {
        rest.remove_prefix(1);
    }
    unsigned base = 10;
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        base = 16;
        rest.remove_prefix(2);
    } else if (rest.size() >= 2 && rest[0] == '0' && rest[1] >= '0' && rest[1] <= '8') {
        base = 8;
        rest.remove_prefix(1);
    }
    // Empty text, or a bare prefix such as "0x", leaves the loop unrun and returns 0; the
    // accumulation wraps modulo 2^128.
    uint128_t value = 0;
    for (char c : rest) {
        const std::optional<unsigned> digit = digit_value(c, base);
        if (!digit) {
            // A single bad digit makes the whole result all ones.
            return ~uint128_t{0};
        }
        value = value * base + *digit;
    }
    return value;
}

}  // namespace Vantor3
