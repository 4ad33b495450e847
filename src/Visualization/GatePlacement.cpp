/*
 * Places the drawing of each gate and measurement on the wires. A routine first takes a start
 * column from max_length_between over the whole vertical span the drawing covers. It then appends
 * one element per involved wire and fills the existing wires in between with crossings or gaps, so
 * the vertical line looks unbroken. set_connect_direction decides which ends of each element join
 * that line. Single-target, controlled and barrier gates share append_one_box_gate, and two-wire
 * and oracle boxes share append_multi_wire_box.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Visualization/DrawPicture.h"
#include "Visualization/TextColumns.h"

namespace Vantor3 {

namespace {

// Concatenates and sorts, keeping duplicates.
std::vector<size_t> sorted_union(const std::vector<size_t>& first, const std::vector<size_t>& second) {
    std::vector<size_t> listed = first;
    listed.insert(listed.end(), second.begin(), second.end());
    std::sort(listed.begin(), listed.end());
    return listed;
}

bool is_barrier_label(const std::string& label) { return label == gate_traits(GateType::BARRIER).name; }

}  // namespace

// The vertical line of an operation runs from its topmost to its lowest listed qubit.
void DrawPicture::set_connect_direction(size_t qubit, const std::vector<size_t>& sorted_qubits,
                                        DrawBox& box) {
    // A lone qubit has no vertical line. The topmost element connects downward, the lowest upward,
    // and any in between both ways.
    if (sorted_qubits.size() == 1) {
        return;
    }
    if (qubit == sorted_qubits.front()) {
        box.set_bot_connected();
    } else if (qubit == sorted_qubits.back()) {
        box.set_top_connected();
    } else {
        box.set_bot_connected();
        box.set_top_connected();
    }
}

void DrawPicture::append_ctrl_line(size_t from, size_t to, int column) {
    if (from >= to) {
        return;
    }
    const ControlLine crossing;
    // Fills the existing wires from `from` to to-1 inclusive. For listed qubits 0 and 3, the
    // caller passes 1 and 3, and wires 1 and 2 get crossings. Adjacent qubits give from >= to, and
    // nothing is drawn.
    for (auto [it, last] = wires_between(from, to - 1); it != last; ++it) {
        it->second.back()->append(crossing, column);
    }
}

void DrawPicture::append_barrier_line(size_t from, size_t to, int column) {
    if (from >= to) {
        return;
    }
    const BarrierBridgeLine gap;
    for (auto [it, last] = wires_between(from, to - 1); it != last; ++it) {
        it->second.back()->append(gap, column);
    }
}

// The box starts at the first free column of the whole span; control dots, crossings and the box's
// connector share the column under the middle of the box.
void DrawPicture::append_one_box_gate(const std::string& label, std::optional<size_t> target,
                                      std::vector<size_t> listed) {
    // A missing target marks a barrier. Its wires get "!" lines, and the wires it skips get blank
    // gaps.
    const bool barrier = !target;
    std::sort(listed.begin(), listed.end());
    const int start = max_length_between(listed.front(), listed.back());
    BoxOnQuWire box(label);
    // The box is still built for a barrier, only to fix the width. A label 1 wide at start 10
    // gives a 3-wide box and centre 11.
    const int centre = start + box.getLen() / 2;
    for (size_t k = 0; k < listed.size(); ++k) {
        const size_t qubit = listed[k];
        Wire& wire = current_segment(qubit);
        if (barrier) {
            BarrierLine line;
            set_connect_direction(qubit, listed, line);
            wire.append(line, centre);
        } else if (qubit == target) {
            set_connect_direction(qubit, listed, box);
            wire.append(box, start);
        } else {
            ControlQuBit dot;
            set_connect_direction(qubit, listed, dot);
            wire.append(dot, centre);
        }
        if (k > 0) {
            if (barrier) {
                append_barrier_line(listed[k - 1] + 1, qubit, centre);
            } else {
                append_ctrl_line(listed[k - 1] + 1, qubit, centre);
            }
        }
    }
}

void DrawPicture::append_single_gate(std::string label, std::vector<size_t>& targets,
                                     std::vector<size_t>& controls) {
    if (targets.empty()) {
        return;
    }
    const std::optional<size_t> target =
        is_barrier_label(label) ? std::nullopt : std::optional<size_t>(targets.front());
    // Only the first target is drawn. The other targets are ignored.
    append_one_box_gate(label, target, sorted_union({targets.front()}, controls));
}

void DrawPicture::append_ctrl_gate(std::string label, size_t target, std::vector<size_t>& others,
                                   std::vector<size_t>& controls) {
    std::vector<size_t> listed = sorted_union(others, controls);
    // The target is pushed unsorted here, and append_one_box_gate sorts the list again.
    listed.push_back(target);
    append_one_box_gate(label, target, std::move(listed));
}

void DrawPicture::append_swap_gate(std::string /*label*/, std::vector<size_t>& targets,
                                   std::vector<size_t>& controls) {
    if (targets.empty()) {
        return;
    }
    const size_t a = targets.front();
    const size_t b = targets.back();
    const std::vector<size_t> listed = sorted_union({a, b}, controls);
    const int start = max_length_between(listed.front(), listed.back());
    bool upper_end_met = false;
    for (size_t k = 0; k < listed.size(); ++k) {
        const size_t qubit = listed[k];
        Wire& wire = current_segment(qubit);
        std::unique_ptr<DrawBox> element;
        // Whichever swap qubit comes first in ascending order is the upper end.
        if (qubit == a || qubit == b) {
            element = upper_end_met ? std::unique_ptr<DrawBox>(std::make_unique<SwapTo>())
                                    : std::unique_ptr<DrawBox>(std::make_unique<SwapFrom>());
            upper_end_met = true;
        } else {
            element = std::make_unique<ControlQuBit>();
        }
        set_connect_direction(qubit, listed, *element);
        // Every element of a swap starts at the same column, and the connecting lines use that
        // column too.
        wire.append(*element, start);
        if (k > 0) {
            append_ctrl_line(listed[k - 1] + 1, qubit, start);
        }
    }
}

void DrawPicture::append_barrier_gate(std::string label, std::vector<size_t>& targets,
                                      std::vector<size_t>& /*controls*/) {
    if (targets.empty()) {
        return;
    }
    // Controls are ignored, and the targets become a sorted list.
    append_one_box_gate(label, std::nullopt, sorted_union(targets, {}));
}

void DrawPicture::append_double_gate(std::string label, std::vector<size_t>& qubits,
                                     const std::vector<size_t>& controls) {
    append_multi_wire_box(label, qubits, controls, false);
}

void DrawPicture::append_oracle_gate(std::string label, std::vector<size_t>& qubits,
                                     const std::vector<size_t>& controls) {
    append_multi_wire_box(label, qubits, controls, true);
}

// One part per existing wire between the lowest and the highest qubit, all at one column; each part
// carries the wire's position in the gate's qubit list, "*" for a control the box spans, or a blank for
// a wire the box only spans. Controls above and below the box hang on a line that meets the middle of
// its top or bottom edge, as they do on a one-wire box.
void DrawPicture::append_multi_wire_box(const std::string& label, std::vector<size_t>& qubits,
                                        const std::vector<size_t>& controls, bool oracle) {
    if (qubits.empty()) {
        return;
    }
    const std::vector<size_t>& gate_order = qubits;
    for (size_t qubit : gate_order) {
        current_segment(qubit);
    }
    // The parts run from the lowest to the highest gate qubit, whatever order the gate lists them
    // in.
    const auto [low_it, high_it] = std::minmax_element(gate_order.begin(), gate_order.end());
    const size_t low = *low_it;
    const size_t high = *high_it;
    std::vector<size_t> spanned_controls;
    std::vector<size_t> listed = {low, high};
    // A control inside the span is marked "*" on its part. A control outside it becomes a dot on a
    // line.
    for (size_t qubit : controls) {
        current_segment(qubit);
        if (qubit < low || qubit > high) {
            listed.push_back(qubit);
        } else {
            spanned_controls.push_back(qubit);
        }
    }
    std::sort(listed.begin(), listed.end());
    // The index is the qubit's position in the gate's own list, so for qubits {5, 2} wire 2 shows
    // "1" and wire 5 shows "0".
    auto index_text = [&](size_t qubit) {
        const auto found = std::find(gate_order.begin(), gate_order.end(), qubit);
        if (found != gate_order.end()) {
            return fmt::format("{}", found - gate_order.begin());
        }
        const bool control =
            std::find(spanned_controls.begin(), spanned_controls.end(), qubit) != spanned_controls.end();
        return std::string(control ? "*" : " ");
    };
    std::vector<std::pair<size_t, Wire*>> spanned;
    int index_columns = 1;
    for (auto [it, last] = wires_between(low, high); it != last; ++it) {
        spanned.emplace_back(it->first, it->second.back().get());
        // index_columns is the widest index text and at least 1. A twelve-qubit box needs 2 for
        // "11".
        index_columns = std::max(index_columns, display_width(index_text(it->first)));
    }
    const int start = max_length_between(listed.front(), listed.back());
    const size_t n = spanned.size();
    // For three parts this is the second one, which gets the label on its wire row. For four parts
    // it is the third, whose top row holds the label between the second and third wires.
    const size_t middle = spanned[n / 2].first;
    int width = 0;
    for (size_t k = 0; k < n; ++k) {
        const auto [qubit, wire] = spanned[k];
        const std::string index = index_text(qubit);
        std::unique_ptr<MultiWireBox> part;
        if (k == 0) {
            part = std::make_unique<BoxMoreTopWire>(label, index, index_columns);
        } else if (k == n - 1) {
            if (!oracle && n == 2) {
                part = std::make_unique<BoxMoreBotWire>(label, index, index_columns);
            } else {
                part = std::make_unique<BoxMoreOraBotWire>(label, index, index_columns);
            }
        } else if (qubit == middle) {
            if (n % 2 == 1) {
                part = std::make_unique<BoxMoreMidWire>(label, index, index_columns);
            } else {
                part = std::make_unique<BoxMoreMidTWire>(label, index, index_columns);
            }
        } else {
            part = std::make_unique<BoxMoreMidBWire>(label, index, index_columns);
        }
        // The edge connector is set only where a control lies beyond that end of the box.
        if (k == 0 && listed.front() < low) {
            part->set_top_connected();
        }
        if (k == n - 1 && listed.back() > high) {
            part->set_bot_connected();
        }
        // All parts share one width, since each has the same label and index_columns. The last
        // width therefore gives a centre that matches each part's connector at width/2.
        width = part->getLen();
        wire->append(*part, start);
    }
    const int centre = start + width / 2;
    for (size_t k = 0; k < listed.size(); ++k) {
        const size_t qubit = listed[k];
        if (qubit < low || qubit > high) {
            ControlQuBit dot;
            set_connect_direction(qubit, listed, dot);
            current_segment(qubit).append(dot, centre);
        }
        // No line is drawn between low and high, because the box itself covers that stretch.
        if (k > 0 && !(listed[k - 1] == low && qubit == high)) {
            append_ctrl_line(listed[k - 1] + 1, qubit, centre);
        }
    }
}

// The measurement starts right of everything on its wire, the wires below it and the classical wire,
// since its double line crosses them all.
void DrawPicture::appendMeasure(const QMeasure& measure) {
    const size_t qubit = measure.get_qubit();
    const std::uint64_t bit = measure.get_cbit().index;
    Wire& wire = current_segment(qubit);
    const auto below_first = m_quantum_wires.find(qubit);
    // The start is past everything on the measured wire, on every wire below it, and on the
    // classical wire.
    const int column =
        std::max(getMaxQuWireLength(below_first, m_quantum_wires.end()), classical_segment().getWireLength());
    const int end = wire.append(MeasureFrom(), column);
    // Bits below 10 get a leading space. 3 shows as " 3", and 12 as "12".
    const std::string bit_text = bit < 10 ? fmt::format(" {}", bit) : fmt::format("{}", bit);
    // With the 4-wide meter, end - 2 is the column of its double down-tee at column + 2, where the
    // crossings below are also placed.
    classical_segment().append(MeasureTo(bit_text), end - 2);
    const MeasureLine crossing(ulongToUtf8(glyph::double_cross));
    // Only the wires strictly below the measured qubit get a double cross.
    for (auto it = std::next(below_first); it != m_quantum_wires.end(); ++it) {
        it->second.back()->append(crossing, column + 2);
    }
}

}  // namespace Vantor3
