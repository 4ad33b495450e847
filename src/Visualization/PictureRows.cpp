/*
 * Lays out a circuit picture as text rows kept in per-wire segments: m_quantum_wires maps each
 * qubit to its segments, m_class_wires key 0 holds the classical wire's, and each vector's last
 * segment is the open one. append_column pads all open quantum segments to the longest before
 * adding a box, so they stay equally long. auto_wrap relies on that to test one wire, then opens a
 * labelled segment on every wire. mergeLine fuses each wire's bottom row into the next wire's top
 * row, and present prints segment k of every wire before segment k+1.
 */
#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "Visualization/DrawPicture.h"
#include "Visualization/DrawingErrors.h"
#include "Visualization/TextColumns.h"
#include "Visualization/WriteQCircuitTextFile.h"

namespace Vantor3 {

namespace {

// Every segment after a wrap starts with at most this many bytes of the wire's name.
constexpr size_t wrapped_name_bytes = 9;

using Char = std::string_view;

// The whole UTF-8 character whose lead byte is at offset at; one cut short by the end of row comes
// back shorter, as substr stops there.
Char char_at(const std::string& row, size_t at) {
    return Char(row).substr(at, utf8_char_length(static_cast<unsigned char>(row[at])));
}

// The fused form of one column: the upper row's character over the lower row's.
std::string fuse(Char upper, Char lower) {
    static const std::string line = ulongToUtf8(glyph::line);
    // A blank above lets the lower character through, except that a lower blank or "!" stays
    // blank.
    if (upper == " ") {
        return lower == " " || lower == "!" ? std::string(" ") : std::string(lower);
    }
    if (lower == " ") {
        if (upper == "!") {
            return " ";
        }
        return std::string(upper);
    }
    if (upper == ":" && lower == ":") {
        return ":";
    }
    if ((upper == "!" && lower == line) || (upper == line && lower == "!")) {
        return line;
    }
    if (upper == lower) {
        return std::string(upper);
    }
    struct Pair {
        std::string upper;
        std::string lower;
        std::string fused;
    };
    // Built once, on the first call that reaches it; entries match only in their listed order,
    // upper then lower.
    static const std::vector<Pair> pairs = [] {
        const std::uint64_t codes[][3] = {
            {glyph::up_left, glyph::down_left, glyph::tee_left},
            {glyph::up_left, glyph::down_right, glyph::cross},
            {glyph::up_left, glyph::line, glyph::tee_up},
            {glyph::up_right, glyph::down_right, glyph::tee_right},
            {glyph::up_right, glyph::down_left, glyph::cross},
            {glyph::up_right, glyph::line, glyph::tee_up},
            {glyph::line, glyph::down_right, glyph::tee_down},
            {glyph::line, glyph::down_left, glyph::tee_down},
            {glyph::vertical, glyph::tee_up, glyph::tee_up},
            {glyph::tee_down, glyph::vertical, glyph::tee_down},
            {glyph::double_down, glyph::double_vertical, glyph::double_down},
        };
        std::vector<Pair> glyph_pairs;
        for (const auto& code : codes) {
            glyph_pairs.push_back({ulongToUtf8(code[0]), ulongToUtf8(code[1]), ulongToUtf8(code[2])});
        }
        return glyph_pairs;
    }();
    for (const Pair& pair : pairs) {
        if (upper == pair.upper && lower == pair.lower) {
            return pair.fused;
        }
    }
    // Any pair matched by no rule or table entry prints as "@".
    return "@";
}

}  // namespace

int DrawPicture::getMaxQuWireLength(WireIterator first, WireIterator last) {
    // An empty range returns -1; back() is read on each wire, so every segment vector in the range
    // must be non-empty.
    int longest = -1;
    for (auto it = first; it != last; ++it) {
        longest = std::max(longest, it->second.back()->getWireLength());
    }
    return longest;
}

std::pair<DrawPicture::WireIterator, DrawPicture::WireIterator> DrawPicture::wires_between(
    size_t low, size_t high) const {
    // Without this, lower_bound(low) would lie past upper_bound(high); otherwise keys low..high
    // inclusive are returned, e.g. low 2 and high 4 cover qubits 2, 3 and 4.
    if (low > high) {
        return {m_quantum_wires.end(), m_quantum_wires.end()};
    }
    return {m_quantum_wires.lower_bound(low), m_quantum_wires.upper_bound(high)};
}

int DrawPicture::max_length_between(size_t low, size_t high) const {
    const auto [first, last] = wires_between(low, high);
    return getMaxQuWireLength(first, last);
}

Wire& DrawPicture::current_segment(size_t qubit) {
    const auto found = m_quantum_wires.find(qubit);
    // A missing qubit or an empty segment list raises std::out_of_range instead of reaching
    // back().
    if (found == m_quantum_wires.end() || found->second.empty()) {
        throw std::out_of_range(drawing_errors::no_wire(qubit));
    }
    return *found->second.back();
}

Wire& DrawPicture::classical_segment() { return *m_class_wires.at(0).back(); }

void DrawPicture::updateTextPicLen() {
    // Padding every open segment, classical included, to the longest lines up all right-hand ends;
    // pad_to only lengthens, so no row is cut.
    const int longest = std::max(getMaxQuWireLength(m_quantum_wires.begin(), m_quantum_wires.end()),
                                 getMaxQuWireLength(m_class_wires.begin(), m_class_wires.end()));
    for (auto& [qubit, segments] : m_quantum_wires) {
        segments.back()->updateWireLen(longest);
    }
    classical_segment().updateWireLen(longest);
}

void DrawPicture::append_column(const DrawBox& element) {
    // Taken before any append, so the box starts at one column on every open quantum segment; the
    // classical wire is left as it is.
    const int column = getMaxQuWireLength(m_quantum_wires.begin(), m_quantum_wires.end());
    for (auto& [qubit, segments] : m_quantum_wires) {
        segments.back()->append(element, column);
    }
}

void DrawPicture::append_layer_line() { append_column(LayerLine()); }

void DrawPicture::append_wrap_line() { append_column(WrapLine()); }

void DrawPicture::append_time_sequence_line() {
    TimeSequenceLine line;
    line.setWidth(1);
    append_column(line);
}

// A segment closes only once it has grown past the line width.
void DrawPicture::auto_wrap() {
    if (m_line_width == 0 || m_quantum_wires.empty()) {
        return;
    }
    // One wire suffices because append_column keeps open quantum segments equally long; with a
    // width of 80, a length of 80 stays and 81 wraps.
    if (static_cast<unsigned>(m_quantum_wires.begin()->second.back()->getWireLength()) <= m_line_width) {
        return;
    }
    append_wrap_line();
    auto open_segment = [](std::vector<std::shared_ptr<Wire>>& segments, std::shared_ptr<Wire> segment) {
        // The label is at most wrapped_name_bytes bytes from the start of the wire's first
        // segment's middle row; setName gets its width counted in characters.
        const std::string& name = segments.front()->getMidLine();
        const std::string label = name.substr(0, std::min(wrapped_name_bytes, name.size()));
        segment->setName(label, static_cast<std::uint64_t>(display_width(label)));
        segments.push_back(std::move(segment));
    };
    for (auto& [qubit, segments] : m_quantum_wires) {
        open_segment(segments, std::make_shared<QuantumWire>());
    }
    open_segment(m_class_wires.at(0), std::make_shared<ClassWire>());
}

void DrawPicture::mergeLine() {
    if (m_quantum_wires.empty()) {
        return;
    }
    // at(k) throws std::out_of_range if any wire, classical included, has fewer segments than the
    // first.
    const size_t segment_count = m_quantum_wires.begin()->second.size();
    for (size_t k = 0; k < segment_count; ++k) {
        Wire* upper = m_quantum_wires.begin()->second.at(k).get();
        // upper walks down the wires: its bottom row is fused into the next wire's top row, its
        // merged flag makes draw drop that bottom row, and the classical wire comes last.
        auto fuse_into = [&upper, k](const std::vector<std::shared_ptr<Wire>>& segments) {
            Wire* lower = segments.at(k).get();
            merge(upper->getBotLine(), lower->getTopLine());
            upper->setMergedFlag(true);
            upper = lower;
        };
        for (auto it = std::next(m_quantum_wires.begin()); it != m_quantum_wires.end(); ++it) {
            fuse_into(it->second);
        }
        fuse_into(m_class_wires.at(0));
    }
}

// Both cursors move one character at a time, so a one-byte character in one row never swallows part of
// a glyph in the other.
void DrawPicture::merge(const std::string& upper, std::string& lower) {
    std::string fused;
    fused.reserve(std::max(upper.size(), lower.size()));
    size_t p = 0;
    size_t i = 0;
    // When lower runs out the rest of upper is copied unfused, and any rest of lower is kept after
    // the loop; "ab" over "  c" gives "abc".
    while (p < upper.size()) {
        if (i >= lower.size()) {
            fused.append(upper, p, std::string::npos);
            break;
        }
        const Char upper_char = char_at(upper, p);
        const Char lower_char = char_at(lower, i);
        fused += fuse(upper_char, lower_char);
        p += upper_char.size();
        i += lower_char.size();
    }
    if (i < lower.size()) {
        fused.append(lower, i, std::string::npos);
    }
    lower = std::move(fused);
}

std::string DrawPicture::present(const std::string& file_name) {
    std::string text = "\n";
    if (!m_quantum_wires.empty()) {
        const size_t segment_count = m_quantum_wires.begin()->second.size();
        // Reserve estimate: the leading newline, one empty line per segment index, and each
        // segment's three rows with their newlines.
        size_t size = 1 + segment_count;
        auto count_rows = [&size](const WireMap& wires) {
            for (const auto& [key, segments] : wires) {
                for (const auto& segment : segments) {
                    size += segment->getTopLine().size() + segment->getMidLine().size() +
                            segment->getBotLine().size() + 3;
                }
            }
        };
        count_rows(m_quantum_wires);
        count_rows(m_class_wires);
        text.reserve(size);
        // For each segment index, quantum wires print in ascending qubit order, then the classical
        // segment, then an empty line.
        for (size_t k = 0; k < segment_count; ++k) {
            for (const auto& [qubit, segments] : m_quantum_wires) {
                text += segments.at(k)->draw();
            }
            text += m_class_wires.at(0).at(k)->draw();
            text += "\n";
        }
    }
    if (!file_name.empty()) {
        WriteQCircuitTextFile::get_instance(file_name).write(text);
    }
    return text;
}

}  // namespace Vantor3
