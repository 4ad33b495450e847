/*
 * Rewrites a circuit so that gates with three or more qubits are replaced by smaller gates, while
 * barriers of any width pass through untouched. Each gate of the input is either copied as it is
 * or expanded by whole_matrix_replacement into a list of pieces. The pieces are appended in the
 * gate's place, so the original gate order is kept.
 */
#include <algorithm>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Transpiler/Decomposition/LinearDepthDecomposition.h"
#include "Transpiler/Decomposition/QSDecomposition.h"
#include "Transpiler/Decomposition/TwoQubitBasisDecomposer.h"
#include "Transpiler/InitPass.h"
#include "Transpiler/Unrolling/MultiControlledSyntheses.h"

namespace Vantor3 {

namespace {

// Chooses how to expand a wide gate. An uncontrolled Toffoli becomes toffoli_network on its three
// targets. An oracle is synthesized by Shannon decomposition from its full matrix, dagger
// included. Every other kind goes to LinearDepthDecomposition.
std::vector<QGate> whole_matrix_replacement(const QGate& gate) {
    if (gate.gate_type() == GateType::TOFFOLI && gate.control_qubits().empty()) {
        // Toffoli is its own inverse, so a dagger mark changes nothing.
        const std::vector<size_t> t = gate.target_qubits();
        return toffoli_network(t[0], t[1], t[2]);
    }
    if (gate.gate_type() == GateType::ORACLE) {
        std::vector<size_t> qubits = gate.qubits();
        // The synthesizer is given the oracle's qubits in ascending order instead of the order the
        // gate lists them.
        std::sort(qubits.begin(), qubits.end());
        QSDecomposition shannon{DecompositionMode::QSD, true, &TwoQubitBasisDecomposer::getInstance()};
        return shannon.synthesize_qcircuit(gate.matrix(true), qubits, DecompositionMode::QSD, true)
            .gate_operations(false);
    }
    return LinearDepthDecomposition().decompose(gate);
}

}  // namespace

QCircuit unroll_quantum_circuit(const QCircuit& circuit) {
    // Copying the circuit and then clearing it keeps whatever clear() does not reset, and drops
    // only the gates.
    QCircuit result(circuit);
    result.clear();
    for (const QGate& gate : circuit.gate_operations(false)) {
        // The test uses qubits_num, so a gate below three qubits is kept even when it is a kind
        // the replacement could handle.
        if (gate.qubits_num() < 3 || gate.gate_type() == GateType::BARRIER) {
            result << gate;
            continue;
        }
        for (const QGate& piece : whole_matrix_replacement(gate)) {
            result << piece;
        }
    }
    return result;
}

}  // namespace Vantor3
