/*
 * Drives the text drawing of a circuit or program. The constructors take layers of operations from
 * the source. Only the circuit constructor then calls again_layer, which splits each layer into
 * narrower ones whose qubit spans do not overlap. init creates one quantum wire per qubit and a
 * single classical wire. draw_by_layer walks the layers and hands each operation to its drawing
 * routine. After each layer it evens out the wire lengths, adds a layer separator and may wrap.
 * draw_gate picks a routine from the gate's label, target count and kind. append_gate_param builds
 * the shown label.
 */
#include "Visualization/DrawPicture.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <variant>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Visualization/DrawingErrors.h"
#include "Visualization/PrintOptions.h"
#include "Visualization/TextColumns.h"

namespace Vantor3 {

namespace {

// A gate or circuit contributes its qubits followed by its controls. Any other alternative yields
// an empty list, which again_layer skips.
std::vector<size_t> qubits_of(const QProgOperation& operation) {
    std::vector<size_t> qubits;
    auto append = [&qubits](const std::vector<size_t>& more) {
        qubits.insert(qubits.end(), more.begin(), more.end());
    };
    if (const auto* gate = std::get_if<QGate>(&operation)) {
        append(gate->qubits());
        append(gate->control_qubits());
    } else if (const auto* circuit = std::get_if<QCircuit>(&operation)) {
        append(circuit->qubits());
        append(circuit->control_qubits());
    }
    return qubits;
}

// The name that init writes at the start of a qubit's wire, and its display width.
std::string qubit_wire_name(size_t qubit) {
    // Qubit 3 gives "q_3:" padded to six columns, followed by "|0>" and a line glyph.
    return pad_right(fmt::format("q_{}:", qubit), 6) + "|0>" + ulongToUtf8(glyph::line);
}

}  // namespace

DrawPicture::DrawPicture(const QProg& prog, std::map<std::string, int> options, unsigned line_width)
    : AbstractDraw(std::move(options), line_width), m_layers(prog.layers_of_operation(m_options)) {}

DrawPicture::DrawPicture(const QCircuit& circuit, std::map<std::string, int> options, unsigned line_width)
    : AbstractDraw(std::move(options), line_width), m_layers(circuit.layers_of_operation(m_options)) {
    again_layer();
}

// The program argument is unused. The layers are taken exactly as given, without again_layer.
DrawPicture::DrawPicture(const QProg& /*prog*/, const std::vector<std::vector<QProgOperation>>& layers,
                         std::map<std::string, int> options, unsigned line_width)
    : AbstractDraw(std::move(options), line_width), m_layers(layers) {}

bool DrawPicture::has_overlap(const std::vector<size_t>& qubits,
                              const std::vector<std::vector<size_t>>& ranges) {
    // A qubit overlaps when it lies inside any inclusive [low, high] span. Qubit 1 overlaps {0,
    // 2}, and qubit 3 does not.
    return std::any_of(qubits.begin(), qubits.end(), [&ranges](size_t qubit) {
        return std::any_of(ranges.begin(), ranges.end(), [qubit](const std::vector<size_t>& range) {
            return range[0] <= qubit && qubit <= range[1];
        });
    });
}

bool DrawPicture::is_qubit_in_vec(int qubit, const std::vector<size_t>& list) {
    // The int is sign-extended through int64 before it becomes a size_t and is compared with the
    // list.
    const auto widened = static_cast<size_t>(static_cast<std::int64_t>(qubit));
    return std::find(list.begin(), list.end(), widened) != list.end();
}

// Both inputs are sorted in place, which the caller can see. The result holds the elements of a
// that are not in b.
std::vector<size_t> DrawPicture::get_qvec_difference(std::vector<size_t>& a, std::vector<size_t>& b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<size_t> difference;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(difference));
    return difference;
}

// Only an operation's own qubits are compared with the spans taken so far, so one on qubits 0 and 2
// may still join a layer after one on qubit 1.
void DrawPicture::again_layer() {
    std::vector<std::vector<QProgOperation>> coarse;
    coarse.swap(m_layers);
    // Each pass scans the layer in order and takes every operation whose qubits fall outside the
    // spans taken so far in that pass. A taken operation has its qubit list cleared so later
    // passes skip it. Passes repeat until one takes nothing. For [gate on 0..2, gate on 1] the
    // first pass takes only the first gate, and the second pass takes the other.
    for (const auto& layer : coarse) {
        std::vector<std::vector<size_t>> qubit_lists;
        qubit_lists.reserve(layer.size());
        for (const auto& operation : layer) {
            qubit_lists.push_back(qubits_of(operation));
        }
        while (true) {
            std::vector<std::vector<size_t>> ranges;
            std::vector<QProgOperation> selected;
            for (size_t i = 0; i < layer.size(); ++i) {
                auto& qubits = qubit_lists[i];
                if (qubits.empty() || has_overlap(qubits, ranges)) {
                    continue;
                }
                const auto [low, high] = std::minmax_element(qubits.begin(), qubits.end());
                ranges.push_back({*low, *high});
                selected.push_back(layer[i]);
                qubits.clear();
            }
            if (selected.empty()) {
                break;
            }
            m_layers.push_back(std::move(selected));
        }
    }
}

void DrawPicture::init(std::vector<size_t>& qubits, std::vector<size_t>& /*cbits*/) {
    for (size_t qubit : qubits) {
        const std::string name = qubit_wire_name(qubit);
        auto wire = std::make_shared<QuantumWire>();
        wire->setName(name, static_cast<std::uint64_t>(display_width(name)));
        // try_emplace keeps the first wire if a qubit is listed twice. Each wire starts with a
        // single segment.
        m_quantum_wires.try_emplace(qubit, std::vector<std::shared_ptr<Wire>>{wire});
    }
    const std::string class_name = " c :   / " + ulongToUtf8(glyph::double_line);
    auto class_wire = std::make_shared<ClassWire>();
    class_wire->setName(class_name, static_cast<std::uint64_t>(display_width(class_name)));
    // The classical bits are ignored. One classical wire is always made, under key 0.
    m_class_wires.try_emplace(0, std::vector<std::shared_ptr<Wire>>{class_wire});
}

void DrawPicture::draw_by_layer() {
    auto layers_left = static_cast<unsigned>(m_layers.size());
    for (const auto& layer : m_layers) {
        for (const auto& operation : layer) {
            // An operation left valueless by an exception is reported as an unknown node type.
            // Alternatives the chain below does not list draw nothing.
            if (operation.valueless_by_exception()) {
                throw std::invalid_argument(drawing_errors::unknown_node_type);
            }
            if (const auto* gate = std::get_if<QGate>(&operation)) {
                draw_gate(*gate);
            } else if (const auto* circuit = std::get_if<QCircuit>(&operation)) {
                draw_circuit(*circuit);
            } else if (const auto* measure = std::get_if<QMeasure>(&operation)) {
                appendMeasure(*measure);
            } else if (const auto* prog = std::get_if<QProg>(&operation)) {
                append_qprog(*prog);
            }
        }
        updateTextPicLen();
        append_layer_line();
        // The last three layers never start a new segment.
        if (layers_left > 3) {
            auto_wrap();
        }
        --layers_left;
    }
    // mergeLine runs once, after every layer has been drawn.
    mergeLine();
}

void DrawPicture::draw_gate(const QGate& gate) {
    std::string label = gate.name();
    std::vector<size_t> targets = gate.target_qubits();
    std::vector<size_t> controls = gate.control_qubits();
    if (m_param_show) {
        append_gate_param(label, gate);
    }
    // The barrier test compares the label as built so far, after any parameters have been
    // appended.
    if (label == gate_traits(GateType::BARRIER).name) {
        append_barrier_gate(label, targets, controls);
        return;
    }
    if (targets.size() == 1) {
        append_single_gate(label, targets, controls);
        return;
    }
    const GateType type = gate.gate_type();
    // Targets are matched by kind. For controlled kinds, the first target is drawn as a control
    // dot and the last as the box. ISWAP and SQISWAP are drawn with swap ends, and the label is
    // not shown. Other two-target kinds draw nothing.
    if (targets.size() == 2) {
        switch (type) {
            case GateType::CNOT:
            case GateType::CZ:
            case GateType::CU:
            case GateType::CP: {
                std::vector<size_t> first_target{targets.front()};
                append_ctrl_gate(label, targets.back(), first_target, controls);
                return;
            }
            case GateType::MS:
            case GateType::RYY:
            case GateType::RXX:
            case GateType::RZZ:
            case GateType::RZX:
            case GateType::ORACLE:
                append_double_gate(label, targets, controls);
                return;
            case GateType::ISWAP:
            case GateType::SQISWAP:
            case GateType::SWAP:
                append_swap_gate(label, targets, controls);
                return;
            default:
                return;
        }
    }
    // With three or more targets, only an oracle is drawn.
    if (type == GateType::ORACLE) {
        append_oracle_gate(label, targets, controls);
    }
}

void DrawPicture::draw_circuit(const QCircuit& circuit) {
    std::vector<size_t> qubits = circuit.qubits();
    std::vector<size_t> controls = circuit.control_qubits();
    std::sort(qubits.begin(), qubits.end());
    std::sort(controls.begin(), controls.end());
    // The sorted qubit count alone chooses the routine, and the circuit's name becomes the label
    // without parameters.
    if (qubits.size() == 1) {
        append_single_gate(circuit.name(), qubits, controls);
    } else if (qubits.size() == 2) {
        append_double_gate(circuit.name(), qubits, controls);
    } else {
        append_oracle_gate(circuit.name(), qubits, controls);
    }
}

void DrawPicture::append_gate_param(std::string& label, const QProgOperation& operation) const {
    // std::get throws bad_variant_access if the operation is not a gate.
    append_gate_param(label, std::get<QGate>(operation));
}

void DrawPicture::append_gate_param(std::string& label, const QGate& gate) const {
    if (label == "CPHASE") {
        label = "CR";
    } else if (label == "OracularGate") {
        label = "Unitary";
    }
    // Parameters are shown in fixed notation with the "precision" print option, clamped at 0.
    // RX(1.5708) with precision 2 shows as "RX(1.57)", and a dagger adds ".dag".
    const int precision = print_option("precision");
    const std::vector<double> parameters = gate.parameters();
    if (!parameters.empty()) {
        label += "(";
        for (size_t i = 0; i < parameters.size(); ++i) {
            if (i > 0) {
                label += ", ";
            }
            label += fmt::format("{:.{}f}", parameters[i], std::max(precision, 0));
        }
        label += ")";
    }
    if (gate.is_dagger()) {
        label += ".dag";
    }
}

}  // namespace Vantor3
