/*
 * Byte-level text helpers for the picture: glyph codes packed in integers become UTF-8 strings,
 * and widths, padding and repeats are counted in characters, one column each, found from lead
 * bytes.
 */
#include "Visualization/TextColumns.h"

namespace Vantor3 {

std::string ulongToUtf8(std::uint64_t value) {
    std::string bytes;
    // Bytes come out most significant first and every zero byte is skipped, e.g. 0xAABBCC gives
    // AA, BB, CC.
    for (int shift = 56; shift >= 0; shift -= 8) {
        const auto byte = static_cast<char>((value >> shift) & 0xFF);
        if (byte != 0) {
            bytes.push_back(byte);
        }
    }
    return bytes;
}

std::string glyph_row(std::initializer_list<std::uint64_t> glyphs) {
    std::string row;
    for (std::uint64_t value : glyphs) {
        row += ulongToUtf8(value);
    }
    return row;
}

std::size_t utf8_char_length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        return 3;
    }
    if (lead >= 0xC0 && lead < 0xE0) {
        return 2;
    }
    // Continuation bytes and other stray bytes count as one-byte characters.
    return 1;
}

int display_width(std::string_view text) {
    int columns = 0;
    for (std::size_t at = 0; at < text.size(); at += utf8_char_length(static_cast<unsigned char>(text[at]))) {
        ++columns;
    }
    return columns;
}

std::string pad_right(std::string text, int width) {
    const int missing = width - display_width(text);
    // Text already at or past width is returned unchanged, never cut.
    if (missing > 0) {
        text.append(static_cast<std::size_t>(missing), ' ');
    }
    return text;
}

std::string pad_left(const std::string& text, int width) {
    const int missing = width - display_width(text);
    return missing > 0 ? std::string(static_cast<std::size_t>(missing), ' ') + text : text;
}

std::string repeat(std::string_view text, int count) {
    std::string result;
    // A zero or negative count gives an empty string.
    if (count > 0) {
        result.reserve(text.size() * static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            result += text;
        }
    }
    return result;
}

}  // namespace Vantor3
