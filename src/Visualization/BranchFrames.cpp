/*
 * Draws the text frames for branch markers. QIF, QELSEIF and QELSE open a frame whose left side
 * spans the wires from the marker's lowest to its highest qubit and shows the keyword. QENDIF
 * draws the matching right side. Every part of one frame is placed at the same column, the value
 * max_length_between gives for the span. A branch with a condition also hangs a box with the
 * condition text on the classical wire. It is joined by a double line that crosses every quantum
 * wire below the frame.
 */
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "Visualization/DrawPicture.h"
#include "Visualization/TextColumns.h"

namespace Vantor3 {

namespace {

// Counts digits by formatting the number, so 0 gives 1 and 12 gives 2.
int decimal_digits(size_t value) { return static_cast<int>(fmt::format("{}", value).size()); }

// The lowest and highest of the frame's qubits; none for a marker without qubits, which draws nothing.
std::optional<std::pair<size_t, size_t>> frame_range(const std::vector<size_t>& qubits) {
    if (qubits.empty()) {
        return std::nullopt;
    }
    const auto [low, high] = std::minmax_element(qubits.begin(), qubits.end());
    return std::pair{*low, *high};
}

// Every frame part is a three-row box with a single-line edge, forced to the frame's width and
// appended at the frame's column.
void append_frame_part(Wire& wire, const std::string& top, const std::string& mid, const std::string& bot,
                       int width, int column) {
    BoxOnWire part(top, mid, bot, ulongToUtf8(glyph::line));
    part.setWidth(width);
    wire.append(part, column);
}

}  // namespace

// Program kinds other than the four branch markers draw nothing here.
void DrawPicture::append_qprog(const QProg& prog) {
    switch (prog.prog_type()) {
        case QProgType::QIF:
            append_qif_qprog(prog);
            break;
        case QProgType::QELSEIF:
            append_qelseif_qprog(prog);
            break;
        case QProgType::QELSE:
            append_qelse_qprog(prog);
            break;
        case QProgType::QENDIF:
            append_qendif_qprog(prog);
            break;
        default:
            break;
    }
}

void DrawPicture::append_qif_qprog(const QProg& prog) { append_condition_qprog_start(prog, "QIF"); }

void DrawPicture::append_qelseif_qprog(const QProg& prog) { append_condition_qprog_start(prog, "QELSEIF"); }

void DrawPicture::append_qelse_qprog(const QProg& prog) { append_condition_qprog_start(prog, "QELSE"); }

void DrawPicture::append_qendif_qprog(const QProg& prog) { append_condition_qprog_end(prog, "QENDIF"); }

// The left side of a branch frame over the marker's qubits, with the keyword and the lowest qubit; a
// conditional branch hangs its condition below the frame, joined to the classical wire by a double line.
void DrawPicture::append_condition_qprog_start(const QProg& prog, const std::string& label) {
    const std::vector<size_t> qubits = prog.qubits();
    std::string condition;
    // Only QIF and QELSEIF carry a condition, built from their first branch expression; at(0)
    // throws if there is none. An empty condition, as on QELSE, gives a plain bottom edge and no
    // classical part.
    if (prog.prog_type() == QProgType::QIF || prog.prog_type() == QProgType::QELSEIF) {
        condition = prog.branch_exps().at(0).to_string("") + ":All 0b1";
    }
    const auto range = frame_range(qubits);
    if (!range) {
        return;
    }
    const auto [low, high] = *range;
    Wire& first_wire = current_segment(low);
    // Space is reserved for the widest qubit number of the span, so the keyword starts at the same
    // place whatever the lowest qubit is. For low 3 and high 12, digits is 2 and two spaces follow
    // "3".
    const int digits = decimal_digits(high);
    // inner covers keyword, number and one space, or the condition if that is wider. For "QIF"
    // with high 12 and a condition 9 wide, inner is 9 and width is 11.
    const int inner = std::max(display_width(label) + digits + 1, display_width(condition));
    const int width = inner + 2;
    const int column = max_length_between(low, high);

    const std::string line = ulongToUtf8(glyph::line);
    const std::string side_glyph = ulongToUtf8(glyph::tee_left);
    // The top row is one corner plus inner+1 lines, which is exactly width.
    const std::string top = ulongToUtf8(glyph::down_right) + repeat(line, inner + 1);
    const std::string first_mid = pad_right(
        side_glyph + fmt::format("{}", low) +
            std::string(static_cast<size_t>(std::max(1, digits + 1 - decimal_digits(low))), ' ') + label,
        width);
    const std::string side = pad_right(side_glyph, width);
    // The second glyph of the bottom row is where the double line leaves the frame toward the
    // classical wire. That matches the column+1 used below.
    const std::string last_bot = ulongToUtf8(glyph::up_right) +
                                 (condition.empty() ? line : ulongToUtf8(glyph::double_down)) +
                                 repeat(line, inner);

    if (qubits.size() == 1) {
        append_frame_part(first_wire, top, first_mid, last_bot, width, column);
    } else {
        // Only the marker's own qubits are numbered on the side. Other wires inside the span get a
        // bare side glyph.
        const std::unordered_set<size_t> members(qubits.begin(), qubits.end());
        append_frame_part(first_wire, top, first_mid, side, width, column);
        // Each wire in the span below the lowest qubit uses its latest segment. The wire equal to
        // high closes the frame with the bottom row.
        for (auto [it, last] = wires_between(low + 1, high); it != last; ++it) {
            const size_t qubit = it->first;
            const std::string member_mid =
                pad_right(side_glyph + (members.count(qubit) ? fmt::format("{}", qubit) : ""), width);
            append_frame_part(*it->second.back(), side, member_mid, it->first == high ? last_bot : side,
                              width, column);
        }
    }
    if (condition.empty()) {
        return;
    }
    const MeasureLine down(ulongToUtf8(glyph::double_vertical));
    // upper_bound(high) starts at the first wire strictly below the frame, so each of those wires
    // gets a double vertical at column+1.
    for (auto it = m_quantum_wires.upper_bound(high); it != m_quantum_wires.end(); ++it) {
        it->second.back()->append(down, column + 1);
    }
    // The classical part has a double vertical on top and a double up-tee with double lines in the
    // middle row. The condition text goes in the bottom row, all at the column of the double line.
    BoxOnWire classical_part(
        pad_right(ulongToUtf8(glyph::double_vertical), width),
        pad_right(ulongToUtf8(glyph::double_up) + repeat(ulongToUtf8(glyph::double_line), inner), width),
        pad_right(condition, width), ulongToUtf8(glyph::double_line));
    classical_part.setWidth(width);
    classical_segment().append(classical_part, column + 1);
}

// The right side of the frame, closing every branch opened since its QIF.
void DrawPicture::append_condition_qprog_end(const QProg& prog, const std::string& label) {
    const std::vector<size_t> qubits = prog.qubits();
    const auto range = frame_range(qubits);
    if (!range) {
        return;
    }
    const auto [low, high] = *range;
    Wire& first_wire = current_segment(low);
    // The closing side is just wide enough for the keyword and two edge glyphs. "QENDIF" gives 8.
    const int width = display_width(label) + 2;
    const int column = max_length_between(low, high);

    const std::string edge = repeat(ulongToUtf8(glyph::line), width - 1);
    const std::string side_glyph = ulongToUtf8(glyph::tee_right);
    const std::string top = edge + ulongToUtf8(glyph::down_left);
    // pad_left pushes the keyword against the right-hand tee, so the frame closes on the right.
    const std::string first_mid = pad_left(label + side_glyph, width);
    const std::string side = pad_left(side_glyph, width);
    const std::string bot = edge + ulongToUtf8(glyph::up_left);

    if (qubits.size() == 1) {
        append_frame_part(first_wire, top, first_mid, bot, width, column);
        return;
    }
    append_frame_part(first_wire, top, first_mid, side, width, column);
    for (auto [it, last] = wires_between(low + 1, high); it != last; ++it) {
        append_frame_part(*it->second.back(), side, side, it->first == high ? bot : side, width, column);
    }
}

}  // namespace Vantor3
