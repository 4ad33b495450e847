#include <fmt/format.h>

#include <algorithm>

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

void DrawPicture::append_double_gate(std::string label, std::vector<size_t>& qubits) {
    append_multi_wire_box(label, qubits, false);
}

void DrawPicture::append_oracle_gate(std::string label, std::vector<size_t>& qubits) {
    append_multi_wire_box(label, qubits, true);
}

// One part per existing wire between the lowest and the highest qubit, all at one column; each part
// carries the wire's position in the gate's qubit list, or a blank for a wire the box only spans.
void DrawPicture::append_multi_wire_box(const std::string& label, std::vector<size_t>& qubits, bool oracle) {
    if (qubits.empty()) {
        return;
    }
    std::vector<int> gate_order;
    for (size_t qubit : qubits) {
        gate_order.push_back(static_cast<int>(qubit));
    }
    const auto [low, high] = std::minmax_element(gate_order.begin(), gate_order.end());
    std::vector<std::pair<int, Wire*>> spanned;
    for (auto [it, last] = wires_between(*low, *high); it != last; ++it) {
        spanned.emplace_back(it->first, it->second.back().get());
    }
    for (int qubit : gate_order) {
        current_segment(qubit);
    }
    auto index_text = [&gate_order](int qubit) {
        const auto found = std::find(gate_order.begin(), gate_order.end(), qubit);
        return found == gate_order.end() ? std::string(" ") : fmt::format("{}", found - gate_order.begin());
    };
    int index_columns = 1;
    for (const auto& [qubit, wire] : spanned) {
        index_columns = std::max(index_columns, display_width(index_text(qubit)));
    }
    const int start = max_length_between(*low, *high);
    const size_t n = spanned.size();
    const int middle = spanned[n / 2].first;
    for (size_t k = 0; k < n; ++k) {
        const auto [qubit, wire] = spanned[k];
        const std::string index = index_text(qubit);
        if (k == 0) {
            wire->append(BoxMoreTopWire(label, index, index_columns), start);
        } else if (k == n - 1) {
            if (!oracle && n == 2) {
                wire->append(BoxMoreBotWire(label, index, index_columns), start);
            } else {
                wire->append(BoxMoreOraBotWire(label, index, index_columns), start);
            }
        } else if (qubit == middle) {
            if (n % 2 == 1) {
                wire->append(BoxMoreMidWire(label, index, index_columns), start);
            } else {
                wire->append(BoxMoreMidTWire(label, index, index_columns), start);
            }
        } else {
            wire->append(BoxMoreMidBWire(label, index, index_columns), start);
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
