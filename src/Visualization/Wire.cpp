/*
 * A wire keeps three text rows and its length in columns; the middle row is padded with the wire's
 * own line glyph and the other two with spaces, so all three stay the same width.
 */
#include "Visualization/Wire.h"

#include "Visualization/TextColumns.h"

namespace Vantor3 {

void Wire::setName(const std::string& name, std::uint64_t columns) {
    m_top.append(columns, ' ');
    m_bot.append(columns, ' ');
    m_mid += name;
    m_length = static_cast<int>(columns);
}

void Wire::pad_to(int column) {
    if (m_length >= column) {
        return;
    }
    const auto missing = static_cast<size_t>(column - m_length);
    m_top.append(missing, ' ');
    m_bot.append(missing, ' ');
    m_mid.reserve(m_mid.size() + missing * m_line.size());
    for (size_t i = 0; i < missing; ++i) {
        m_mid += m_line;
    }
    m_length = column;
}

int Wire::append(const DrawBox& box, int column) {
    pad_to(column);
    m_top += box.getTopStr();
    m_mid += box.getMidStr();
    m_bot += box.getBotStr();
    m_length += box.getLen();
    // Returns the column just after the box, e.g. column 10 and a box of length 3 give 13.
    return column + box.getLen();
}

std::string Wire::draw() const {
    std::string text = m_top + "\n" + m_mid + "\n";
    // A merged wire's bottom row is left out because mergeLine fused it into the next wire's top
    // row.
    if (!m_merged) {
        text += m_bot + "\n";
    }
    return text;
}

void Wire::updateWireLen(int columns) { pad_to(columns); }

}  // namespace Vantor3

QuantumWire::QuantumWire() : Wire(Vantor3::ulongToUtf8(Vantor3::glyph::line)) {}

ClassWire::ClassWire() : Wire(Vantor3::ulongToUtf8(Vantor3::glyph::double_line)) {}
