#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Vantor3 {

// Every non-ASCII character of a picture is held as an integer whose non-zero bytes, most significant
// first, are its UTF-8 bytes; these are the ones the drawing uses.
namespace glyph {
inline constexpr std::uint64_t line = 0xE29480;             // ─
inline constexpr std::uint64_t vertical = 0xE29482;         // │
inline constexpr std::uint64_t down_right = 0xE2948C;       // ┌
inline constexpr std::uint64_t down_left = 0xE29490;        // ┐
inline constexpr std::uint64_t up_right = 0xE29494;         // └
inline constexpr std::uint64_t up_left = 0xE29498;          // ┘
inline constexpr std::uint64_t tee_right = 0xE2949C;        // ├
inline constexpr std::uint64_t tee_left = 0xE294A4;         // ┤
inline constexpr std::uint64_t tee_down = 0xE294AC;         // ┬
inline constexpr std::uint64_t tee_up = 0xE294B4;           // ┴
inline constexpr std::uint64_t cross = 0xE294BC;            // ┼
inline constexpr std::uint64_t double_line = 0xE29590;      // ═
inline constexpr std::uint64_t double_vertical = 0xE29591;  // ║
inline constexpr std::uint64_t double_down = 0xE295A5;      // ╥
inline constexpr std::uint64_t double_up = 0xE295A9;        // ╩
inline constexpr std::uint64_t double_cross = 0xE295AB;     // ╫
inline constexpr std::uint64_t control_dot = 0x2A;          // *
}  // namespace glyph

// The value's non-zero bytes, most significant first.
std::string ulongToUtf8(std::uint64_t value);
// The glyphs one after another; an ASCII character is held as its one-byte integer.
std::string glyph_row(std::initializer_list<std::uint64_t> glyphs);

// The bytes of the UTF-8 character that starts with this byte: 1 for ASCII and for stray bytes, so a
// walk over malformed text still moves forward.
std::size_t utf8_char_length(unsigned char lead);

// Display columns of UTF-8 text: one per character, box-drawing glyphs included.
int display_width(std::string_view text);

// The text followed by blanks up to the given display width; wider text is kept whole.
std::string pad_right(std::string text, int width);
// Blanks followed by the text up to the given display width; wider text is kept whole.
std::string pad_left(const std::string& text, int width);
// The string repeated count times; nothing for a count below 1.
std::string repeat(std::string_view text, int count);

}  // namespace Vantor3
