/*
 * Measures a gate list. Depth places each gate one step after the latest step reached on any of
 * its qubits; counts are keyed by the gate name with one C prepended per control qubit.
 */
#include "GateListMetrics.h"

#include <algorithm>

namespace Vantor3 {

size_t gate_list_depth(const std::vector<QGate>& gates) {
    // Keyed by qubit rather than indexed, so sparse large qubit indices cost nothing.
    std::unordered_map<size_t, size_t> steps;
    size_t depth = 0;
    for (const QGate& gate : gates) {
        const std::vector<size_t> qubits = gate.qubits();
        size_t reached = 0;
        for (size_t qubit : qubits) {
            // steps[qubit] inserts 0 for a qubit not seen yet. For H q0, CNOT q0 q1, X q1 the
            // steps are 1, 2 and 3, so the depth is 3. A gate with no qubits leaves the depth
            // unchanged.
            reached = std::max(reached, steps[qubit]);
        }
        for (size_t qubit : qubits) {
            steps[qubit] = reached + 1;
        }
        if (!qubits.empty()) {
            depth = std::max(depth, reached + 1);
        }
    }
    return depth;
}

std::unordered_map<std::string, int> gate_list_counts(const std::vector<QGate>& gates) {
    std::unordered_map<std::string, int> counts;
    for (const QGate& gate : gates) {
        ++counts[std::string(gate.control_qubits().size(), 'C') + gate.name()];
    }
    return counts;
}

}  // namespace Vantor3
