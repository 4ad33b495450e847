#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Visualization/DrawPicture.h"
#include "Visualization/TextColumns.h"

namespace Vantor3 {

namespace {

std::vector<int> sorted_ints(const std::vector<size_t>& first, const std::vector<size_t>& second) {
    std::vector<int> listed;
    listed.reserve(first.size() + second.size());
    for (size_t qubit : first) {
        listed.push_back(static_cast<int>(qubit));
    }
    for (size_t qubit : second) {
        listed.push_back(static_cast<int>(qubit));
    }
    std::sort(listed.begin(), listed.end());
    return listed;
}

bool is_barrier_label(const std::string& label) { return label == gate_traits(GateType::BARRIER).name; }

}  // namespace

// The vertical line of an operation runs from its topmost to its lowest listed qubit.
void DrawPicture::set_connect_direction(int qubit, const std::vector<int>& sorted_qubits, DrawBox& box) {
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

void DrawPicture::append_ctrl_line(int from, int to, int column) {
    const ControlLine crossing;
    for (auto [it, last] = wires_between(from, to - 1); it != last; ++it) {
        it->second.back()->append(crossing, column);
    }
}

void DrawPicture::append_barrier_line(int from, int to, int column) {
    const BarrierBridgeLine gap;
    for (auto [it, last] = wires_between(from, to - 1); it != last; ++it) {
        it->second.back()->append(gap, column);
    }
}

// The box starts at the first free column of the whole span; control dots, crossings and the box's
// connector share the column under the middle of the box.
void DrawPicture::append_one_box_gate(const std::string& label, int target, std::vector<int> listed,
                                      bool barrier) {
    std::sort(listed.begin(), listed.end());
    const int start = max_length_between(listed.front(), listed.back());
    BoxOnQuWire box(label);
    const int centre = start + box.getLen() / 2;
    for (size_t k = 0; k < listed.size(); ++k) {
        const int qubit = listed[k];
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
    const int target = static_cast<int>(targets.front());
    append_one_box_gate(label, target, sorted_ints({targets.front()}, controls), is_barrier_label(label));
}

void DrawPicture::append_ctrl_gate(std::string label, int target, std::vector<size_t>& others,
                                   std::vector<size_t>& controls) {
    std::vector<int> listed = sorted_ints(others, controls);
    listed.push_back(target);
    append_one_box_gate(label, target, std::move(listed), false);
}

void DrawPicture::append_swap_gate(std::string /*label*/, std::vector<size_t>& targets,
                                   std::vector<size_t>& controls) {
    if (targets.empty()) {
        return;
    }
    const int a = static_cast<int>(targets.front());
    const int b = static_cast<int>(targets.back());
    const std::vector<int> listed = sorted_ints({targets.front(), targets.back()}, controls);
    const int start = max_length_between(listed.front(), listed.back());
    bool upper_end_met = false;
    for (size_t k = 0; k < listed.size(); ++k) {
        const int qubit = listed[k];
        Wire& wire = current_segment(qubit);
        std::unique_ptr<DrawBox> element;
        if (qubit == a || qubit == b) {
            element = upper_end_met ? std::unique_ptr<DrawBox>(std::make_unique<SwapTo>())
                                    : std::unique_ptr<DrawBox>(std::make_unique<SwapFrom>());
            upper_end_met = true;
        } else {
            element = std::make_unique<ControlQuBit>();
        }
        set_connect_direction(qubit, listed, *element);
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
    append_one_box_gate(label, -1, sorted_ints(targets, {}), true);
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
    std::vector<int> gate_order;
    for (size_t qubit : qubits) {
        current_segment(static_cast<int>(qubit));
        gate_order.push_back(static_cast<int>(qubit));
    }
    const auto [low_it, high_it] = std::minmax_element(gate_order.begin(), gate_order.end());
    const int low = *low_it;
    const int high = *high_it;
    std::vector<int> spanned_controls;
    std::vector<int> listed = {low, high};
    for (size_t control : controls) {
        const int qubit = static_cast<int>(control);
        current_segment(qubit);
        if (qubit < low || qubit > high) {
            listed.push_back(qubit);
        } else {
            spanned_controls.push_back(qubit);
        }
    }
    std::sort(listed.begin(), listed.end());
    auto index_text = [&](int qubit) {
        const auto found = std::find(gate_order.begin(), gate_order.end(), qubit);
        if (found != gate_order.end()) {
            return fmt::format("{}", found - gate_order.begin());
        }
        const bool control =
            std::find(spanned_controls.begin(), spanned_controls.end(), qubit) != spanned_controls.end();
        return std::string(control ? "*" : " ");
    };
    std::vector<std::pair<int, Wire*>> spanned;
    int index_columns = 1;
    for (auto [it, last] = wires_between(low, high); it != last; ++it) {
        spanned.emplace_back(it->first, it->second.back().get());
        index_columns = std::max(index_columns, display_width(index_text(it->first)));
    }
    const int start = max_length_between(listed.front(), listed.back());
    const size_t n = spanned.size();
    const int middle = spanned[n / 2].first;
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
        if (k == 0 && listed.front() < low) {
            part->set_top_connected();
        }
        if (k == n - 1 && listed.back() > high) {
            part->set_bot_connected();
        }
        width = part->getLen();
        wire->append(*part, start);
    }
    const int centre = start + width / 2;
    for (size_t k = 0; k < listed.size(); ++k) {
        const int qubit = listed[k];
        if (qubit < low || qubit > high) {
            ControlQuBit dot;
            set_connect_direction(qubit, listed, dot);
            current_segment(qubit).append(dot, centre);
        }
        if (k > 0 && !(listed[k - 1] == low && qubit == high)) {
            append_ctrl_line(listed[k - 1] + 1, qubit, centre);
        }
    }
}

// The measurement starts right of everything on its wire, the wires below it and the classical wire,
// since its double line crosses them all.
void DrawPicture::appendMeasure(const QMeasure& measure) {
    const int qubit = static_cast<int>(measure.get_qubit());
    const auto bit = static_cast<long long>(measure.get_cbit().index);
    Wire& wire = current_segment(qubit);
    const auto below_first = m_quantum_wires.find(qubit);
    const int column =
        std::max(getMaxQuWireLength(below_first, m_quantum_wires.end()), classical_segment().getWireLength());
    const int end = wire.append(MeasureFrom(), column);
    const std::string bit_text = bit < 10 ? fmt::format(" {}", bit) : fmt::format("{}", bit);
    classical_segment().append(MeasureTo(bit_text), end - 2);
    const MeasureLine crossing(ulongToUtf8(glyph::double_cross));
    for (auto it = std::next(below_first); it != m_quantum_wires.end(); ++it) {
        it->second.back()->append(crossing, column + 2);
    }
}

}  // namespace Vantor3
