/*
 * Builds the three-row text elements (top, middle, bottom) that the picture appends to wires. Most
 * are fixed-width. set_top_connected and set_bot_connected overwrite a row, or one glyph of it,
 * with a vertical connector, so a vertical line from a neighbouring wire meets the element.
 * BoxOnQuWire frames a label on one wire. The six MultiWireBox subclasses are the pieces of a box
 * spanning several wires, one per wire, and differ only in the Row kind each of their three rows
 * shows.
 */
#include "Visualization/DrawBox.h"

#include <algorithm>

#include "Visualization/TextColumns.h"

using Vantor3::display_width;
using Vantor3::glyph_row;
using Vantor3::pad_right;
using Vantor3::repeat;
using Vantor3::ulongToUtf8;
namespace glyph = Vantor3::glyph;

// The meter is four columns wide. Its bottom row carries a double down-tee at offset 2, where the
// double line to the classical wire leaves.
MeasureFrom::MeasureFrom()
    : FixedWidthBox(glyph_row({' ', glyph::down_right, glyph::line, glyph::down_left}),
                    glyph_row({glyph::line, glyph::tee_left, 'M', glyph::tee_right}),
                    glyph_row({' ', glyph::up_right, glyph::double_down, glyph::up_left}), 4) {}

// A bit number of three digits or more widens the element instead of pushing the rest of the wire.
MeasureTo::MeasureTo(const std::string& bit_text)
    : FixedWidthBox(std::string(static_cast<size_t>(std::max(2, display_width(bit_text))), ' '),
                    ulongToUtf8(glyph::double_up) +
                        repeat(ulongToUtf8(glyph::double_line), std::max(2, display_width(bit_text)) - 1),
                    pad_right(bit_text, 2), std::max(2, display_width(bit_text))) {}

// One column whose top and bottom are double verticals. The caller chooses the middle glyph, such
// as a double cross where the line passes over a quantum wire.
MeasureLine::MeasureLine(const std::string& mid)
    : FixedWidthBox(ulongToUtf8(glyph::double_vertical), mid, ulongToUtf8(glyph::double_vertical), 1) {}

// Upper end of a swap, with an X on the wire and a line going down. Its top stays blank unless
// another element above connects.
SwapFrom::SwapFrom() : FixedWidthBox(" ", "X", ulongToUtf8(glyph::vertical), 1) {}
void SwapFrom::set_top_connected() { m_top = ulongToUtf8(glyph::vertical); }
void SwapFrom::set_bot_connected() { m_bot = ulongToUtf8(glyph::vertical); }

// Lower end of a swap, with a line coming from above and a blank bottom.
SwapTo::SwapTo() : FixedWidthBox(ulongToUtf8(glyph::vertical), "X", " ", 1) {}
void SwapTo::set_top_connected() { m_top = ulongToUtf8(glyph::vertical); }
void SwapTo::set_bot_connected() { m_bot = ulongToUtf8(glyph::vertical); }

// Two columns wide, with the dot in the first. Connecting puts the vertical in that first column,
// followed by a space.
ControlQuBit::ControlQuBit()
    : FixedWidthBox("  ", ulongToUtf8(glyph::control_dot) + ulongToUtf8(glyph::line), "  ", 2) {}
void ControlQuBit::set_top_connected() { m_top = ulongToUtf8(glyph::vertical) + " "; }
void ControlQuBit::set_bot_connected() { m_bot = ulongToUtf8(glyph::vertical) + " "; }

// Drawn on a wire that a vertical line crosses between two elements of one gate.
ControlLine::ControlLine()
    : FixedWidthBox(ulongToUtf8(glyph::vertical), ulongToUtf8(glyph::cross), ulongToUtf8(glyph::vertical),
                    1) {}

// A barrier's rows are "!" whether or not it connects, so connecting changes nothing.
BarrierLine::BarrierLine() : FixedWidthBox("!", "!", "!", 1) {}

// The blank element that fills wires between a barrier's qubits and keeps the columns aligned.
BarrierBridgeLine::BarrierBridgeLine() : FixedWidthBox(" ", " ", " ", 1) {}

LayerLine::LayerLine() : FixedWidthBox(" ", " ", " ", 1) {}

WrapLine::WrapLine() : FixedWidthBox(">", ">", ">", 1) {}

// Unlike the others, this element does not fix its width.
TimeSequenceLine::TimeSequenceLine() : DrawBox(":", ":", ":") {}

BoxOnWire::BoxOnWire(std::string top, std::string mid, std::string bot, std::string edge)
    : DrawBox(std::move(top), std::move(mid), std::move(bot)), m_edge(std::move(edge)) {}

// Writes text byte by byte starting at byte 3*column. This assumes every glyph before column takes
// three bytes in UTF-8, as the box-drawing glyphs do. at() throws if the text runs past the row.
void BoxOnWire::setStr(std::string& row, int column, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        row.at(3 * static_cast<size_t>(column) + i) = text[i];
    }
}

BoxOnQuWire::BoxOnQuWire(const std::string& label)
    : BoxOnWire("", "", "", ulongToUtf8(glyph::line)),
      m_top_connector(ulongToUtf8(glyph::tee_up)),
      m_bot_connector(ulongToUtf8(glyph::tee_down)) {
    // For label "H", n is 1, the rows are 3 glyphs wide, and m_width is 3.
    const int n = display_width(label);
    const std::string edge = repeat(m_edge, n);
    m_top = ulongToUtf8(glyph::down_right) + edge + ulongToUtf8(glyph::down_left);
    m_mid = ulongToUtf8(glyph::tee_left) + label + ulongToUtf8(glyph::tee_right);
    m_bot = ulongToUtf8(glyph::up_right) + edge + ulongToUtf8(glyph::up_left);
    m_width = n + 2;
}

// The connector replaces the edge glyph at m_width/2, which for a 3-wide box is the middle one.
void BoxOnQuWire::set_top_connected() { setStr(m_top, m_width / 2, m_top_connector); }
void BoxOnQuWire::set_bot_connected() { setStr(m_bot, m_width / 2, m_bot_connector); }

MultiWireBox::MultiWireBox(const std::string& label, const std::string& index, int index_columns, Row top,
                           Row mid, Row bot)
    : BoxOnWire("", "", "", ulongToUtf8(glyph::line)), m_top_row(top), m_bot_row(bot) {
    m_top = row_text(top, label, index, index_columns);
    m_mid = row_text(mid, label, index, index_columns);
    m_bot = row_text(bot, label, index, index_columns);
    // The width is 1 + (label + 3 + index_columns) + 1, the same as every row row_text builds.
    // Label "U" with one index column gives 7.
    m_width = display_width(label) + 5 + index_columns;
}

void MultiWireBox::set_top_connected() {
    // Only an edge row can take a connector. Label and side rows stay as they are.
    if (m_top_row == Row::top_edge) {
        setStr(m_top, m_width / 2, ulongToUtf8(glyph::tee_up));
    }
}

void MultiWireBox::set_bot_connected() {
    if (m_bot_row == Row::bottom_edge) {
        setStr(m_bot, m_width / 2, ulongToUtf8(glyph::tee_down));
    }
}

// The label row puts the label in the column where the labelled wire row has it.
std::string MultiWireBox::row_text(Row row, const std::string& label, const std::string& index,
                                   int index_columns) const {
    // inner is the room between the two side glyphs. Every Row kind fills exactly that much, so
    // all the parts of one box line up.
    const int inner = display_width(label) + 3 + index_columns;
    const std::string padded_index = pad_right(index, index_columns);
    switch (row) {
        case Row::top_edge:
            return ulongToUtf8(glyph::down_right) + repeat(m_edge, inner) + ulongToUtf8(glyph::down_left);
        case Row::bottom_edge:
            return ulongToUtf8(glyph::up_right) + repeat(m_edge, inner) + ulongToUtf8(glyph::up_left);
        case Row::side:
            return ulongToUtf8(glyph::vertical) + std::string(static_cast<size_t>(inner), ' ') +
                   ulongToUtf8(glyph::vertical);
        case Row::label:
            return ulongToUtf8(glyph::vertical) + std::string(static_cast<size_t>(index_columns + 1), ' ') +
                   label + "  " + ulongToUtf8(glyph::vertical);
        case Row::wire:
            return ulongToUtf8(glyph::tee_left) + pad_right(padded_index, inner) +
                   ulongToUtf8(glyph::tee_right);
        case Row::labelled_wire:
            return ulongToUtf8(glyph::tee_left) + padded_index + " " + label + "  " +
                   ulongToUtf8(glyph::tee_right);
    }
    // This is reached only for a value outside the listed Row enumerators, and it returns an empty
    // row.
    return {};
}

// The first wire of a multi-wire box: top edge, index row and side.
BoxMoreTopWire::BoxMoreTopWire(const std::string& label, const std::string& index, int index_columns)
    : MultiWireBox(label, index, index_columns, Row::top_edge, Row::wire, Row::side) {}

// Used as the middle part when the part count is even. The label sits in its top row, between two
// wires.
BoxMoreMidTWire::BoxMoreMidTWire(const std::string& label, const std::string& index, int index_columns)
    : MultiWireBox(label, index, index_columns, Row::label, Row::wire, Row::side) {}

// Used as the middle part when the part count is odd. The label sits on the wire row itself.
BoxMoreMidWire::BoxMoreMidWire(const std::string& label, const std::string& index, int index_columns)
    : MultiWireBox(label, index, index_columns, Row::side, Row::labelled_wire, Row::side) {}

BoxMoreMidBWire::BoxMoreMidBWire(const std::string& label, const std::string& index, int index_columns)
    : MultiWireBox(label, index, index_columns, Row::side, Row::wire, Row::side) {}

// The last part of a two-wire non-oracle box. Its top row carries the label, because there is no
// middle part.
BoxMoreBotWire::BoxMoreBotWire(const std::string& label, const std::string& index, int index_columns)
    : MultiWireBox(label, index, index_columns, Row::label, Row::wire, Row::bottom_edge) {}

// The last part of an oracle box or of a box with more than two parts. It has no label.
BoxMoreOraBotWire::BoxMoreOraBotWire(const std::string& label, const std::string& index, int index_columns)
    : MultiWireBox(label, index, index_columns, Row::side, Row::wire, Row::bottom_edge) {}
