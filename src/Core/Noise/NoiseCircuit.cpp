/*
 * Rewrites a program into a noisy copy. rewrite clears the output and the traversal state, then
 * walks the program. process_gate appends each gate with its inherited controls and dagger,
 * followed by the model's errors, and process_measure appends each measurement with its read-out
 * error. The returned reference is to a member that the next rewrite replaces.
 */
#include "Core/Noise/NoiseCircuit.h"

#include <utility>

#include "Core/Noise/NoiseUtils.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"

namespace Vantor3 {

NoiseCircuit::NoiseCircuit(NoiseModel model) : m_noise_model(std::move(model)) {}

const QProg& NoiseCircuit::rewrite(const QProg& prog) {
    m_noisy_prog = QProg();
    reset_traversal();
    process_program(prog);
    return m_noisy_prog;
}

void NoiseCircuit::process_gate(const QGate& gate) {
    // Gates for which acts_on_state is false are left out of the copy and draw no error.
    if (!acts_on_state(gate.gate_type())) {
        return;
    }
    std::vector<size_t> controls = gate.control_qubits();
    controls.insert(controls.end(), m_traversal.control_stack.begin(), m_traversal.control_stack.end());
    // The gate's own controls and those of enclosing circuits, sorted and each once.
    NoiseUtils::unique_vector(controls);
    m_noisy_prog << (m_traversal.dagger ? gate.dagger() : gate).control(controls);

    // Errors belong to the gate as written: the controls of enclosing circuits do not select them.
    const std::vector<size_t> qubits = gate.qubits();
    // Tested first because get_quantum_error throws when no entry matches.
    if (!m_noise_model.check(gate.gate_type(), qubits)) {
        return;
    }
    for (const QuantumError& error : m_noise_model.get_quantum_error(gate.gate_type(), qubits)) {
        if (error.error_type() == NoiseOpType::PAULI_OPS) {
            m_noisy_prog << error.error_circuit(qubits);
        } else {
            m_noisy_prog << error.error_karus(qubits);
        }
    }
}

void NoiseCircuit::process_measure(const QMeasure& measure) {
    QMeasure noisy(measure);
    const auto& read_out = m_noise_model.read_out_errors();
    // A per-qubit read-out matrix wins over the one stored under -1 for every qubit.
    auto found = read_out.find(static_cast<int>(measure.get_qubit()));
    if (found == read_out.end()) {
        found = read_out.find(-1);
    }
    if (found != read_out.end()) {
        noisy.set_read_out_error(found->second);
    }
    m_noisy_prog << noisy;
}

}  // namespace Vantor3
