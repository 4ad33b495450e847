/*
 * Checks, before a qubit remap, that no operation would end up with two of its qubits mapped onto
 * one. A program's list is walked recursively: gates and circuit gates are checked one gate at a
 * time, Kraus operations check their own qubits, and measures are skipped. An empty map changes
 * nothing, so the check is skipped entirely.
 */
#include "Core/QuantumCircuit/RemapCollisions.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/Overloaded.h"

namespace Vantor3 {

namespace {

using QubitMap = std::map<size_t, size_t>;

std::string gate_text(const QGate& gate) {
    std::string text =
        fmt::format("gate {} on qubits {}", gate.name(), fmt::join(gate.target_qubits(), ", "));
    if (!gate.control_qubits().empty()) {
        text += fmt::format(" controlled by {}", fmt::join(gate.control_qubits(), ", "));
    }
    return text;
}

// `describe` is called only for the refusal, so operations that pass cost no text.
template <typename Describe>
void check_qubits(const std::vector<size_t>& qubits, const QubitMap& qubit_map, Describe&& describe) {
    // Each pair is (new qubit, old qubit), and a qubit missing from the map keeps its own index.
    std::vector<std::pair<size_t, size_t>> new_and_old;
    new_and_old.reserve(qubits.size());
    for (size_t qubit : qubits) {
        const auto found = qubit_map.find(qubit);
        new_and_old.emplace_back(found == qubit_map.end() ? qubit : found->second, qubit);
    }
    // Sorting puts pairs that share a new qubit next to each other, so comparing neighbours finds
    // every meeting.
    std::sort(new_and_old.begin(), new_and_old.end());
    for (size_t k = 1; k < new_and_old.size(); ++k) {
        const auto [new_qubit, old_qubit] = new_and_old[k];
        const size_t other_old = new_and_old[k - 1].second;
        // Skips neighbours with different new qubits, and a qubit that the operation itself
        // already lists twice, which is not the map's doing. Example: map {0→2} and a gate on {0,
        // 2} give sorted pairs (2,0), (2,2), which pass this test.
        if (new_and_old[k - 1].first != new_qubit || other_old == old_qubit) {
            continue;
        }
        // The map is one-to-one, so of two different qubits meeting, one is moved and the other stays.
        const size_t moved = old_qubit != new_qubit ? old_qubit : other_old;
        throw std::invalid_argument(circuit_errors::remap_repeats_qubit(moved, new_qubit, describe()));
    }
}

void check_gate(const QGate& gate, const QubitMap& qubit_map) {
    check_qubits(gate.qubits(), qubit_map, [&gate] { return gate_text(gate); });
}

void check_gates(const std::vector<QGate>& gates, const QubitMap& qubit_map) {
    for (const QGate& gate : gates) {
        check_gate(gate, qubit_map);
    }
}

void check_list(const std::vector<QProgOperation>& list, const QubitMap& qubit_map) {
    for (const auto& element : list) {
        std::visit(
            Overloaded{
                [&](const QGate& gate) { check_gate(gate, qubit_map); },
                [&](const QCircuit& circuit) { check_gates(circuit.gate_operations(false), qubit_map); },
                [&](const Karus& karus) {
                    check_qubits(karus.qubits(), qubit_map, [&karus] {
                        return fmt::format("Kraus operation on qubits {}", fmt::join(karus.qubits(), ", "));
                    });
                },
                // One qubit each: nothing to meet.
                [](const QMeasure&) {},
                [&](const QProg& prog) { check_list(prog.operation_list(), qubit_map); }},
            element);
    }
}

}  // namespace

void check_remap_keeps_qubits_apart(const QCircuit& circuit, const QubitMap& qubit_map) {
    // An empty map moves no qubit, so no gate can collide.
    if (!qubit_map.empty()) {
        check_gates(circuit.gate_operations(false), qubit_map);
    }
}

void check_remap_keeps_qubits_apart(const QProg& prog, const QubitMap& qubit_map) {
    if (!qubit_map.empty()) {
        check_list(prog.operation_list(), qubit_map);
    }
}

}  // namespace Vantor3
