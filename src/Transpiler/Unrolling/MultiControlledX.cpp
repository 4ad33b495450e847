#include <cstddef>
#include <numbers>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/TranspilerErrors.h"
#include "Transpiler/Unrolling/MultiControlledSyntheses.h"

namespace Vantor3 {

namespace {

QGate T_dagger(size_t qubit) { return T(qubit).dagger_in_place(); }

void append(QCircuit& circuit, const std::vector<QGate>& gates) {
    for (const QGate& gate : gates) {
        circuit << gate;
    }
}

// One step of the dirty-ancilla V-chain: with the Toffoli networks that open and close the chain, the
// steps leave `w` flipped exactly when the chain's controls all hold.
void append_chain_step(QCircuit& circuit, size_t control, size_t ancilla, size_t w) {
    circuit << H(w) << T(w) << CNOT(control, w) << T_dagger(w) << CNOT(ancilla, w);
}

// The step's mirror, which undoes the ancilla's part of it.
void append_chain_reset(QCircuit& circuit, size_t control, size_t ancilla, size_t w) {
    circuit << CNOT(ancilla, w) << T(w) << CNOT(control, w) << T_dagger(w) << H(w);
}

void append_dirty_pass(QCircuit& circuit, size_t k, const std::vector<size_t>& c, const std::vector<size_t>& a,
                       size_t target) {
    // The chain of k - 1 qubits runs from the target through the ancillas, last ancilla first.
    std::vector<size_t> w{target};
    for (size_t j = k - 2; j-- > 0;) {
        w.push_back(a[j]);
    }
    for (size_t i = 0; i + 2 < k; ++i) {
        const size_t control = c[k - 1 - i];
        const size_t ancilla = a[k - 3 - i];
        if (w[i] == target) {
            append(circuit, toffoli_network(control, ancilla, w[i]));
        } else {
            append_chain_step(circuit, control, ancilla, w[i]);
        }
    }
    const size_t u = w[k - 2];
    circuit << H(u) << T(u) << CNOT(c[0], u) << T_dagger(u) << CNOT(c[1], u) << T(u) << CNOT(c[0], u)
            << T_dagger(u) << H(u);
    for (size_t i = 0; i + 3 < k; ++i) {
        append_chain_reset(circuit, c[i + 2], a[i], a[i + 1]);
    }
}

}  // namespace

std::vector<QGate> toffoli_network(size_t a, size_t b, size_t t) {
    return {H(t), CNOT(b, t), T_dagger(t), CNOT(a, t), T(t),     CNOT(b, t),       T_dagger(t), CNOT(a, t),
            T(b), T(t),       H(t),        CNOT(a, b), T(a), T_dagger(b), CNOT(a, b)};
}

QCircuit synth_c3x(const std::vector<size_t>& qubits) {
    if (qubits.size() < 4) {
        throw TranspilerErrors::c3x_needs_four_qubits(qubits.size());
    }
    constexpr double eighth = std::numbers::pi / 8;
    const size_t q0 = qubits[0];
    const size_t q1 = qubits[1];
    const size_t q2 = qubits[2];
    const size_t q3 = qubits[3];
    QCircuit circuit;
    circuit << H(q3) << U1(q0, eighth) << U1(q1, eighth) << U1(q2, eighth) << U1(q3, eighth)
            << CNOT(q0, q1) << U1(q1, -eighth) << CNOT(q0, q1) << CNOT(q1, q2) << U1(q2, -eighth)
            << CNOT(q0, q2) << U1(q2, eighth) << CNOT(q1, q2) << U1(q2, -eighth) << CNOT(q0, q2)
            << CNOT(q2, q3) << U1(q3, -eighth) << CNOT(q1, q3) << U1(q3, eighth) << CNOT(q2, q3)
            << U1(q3, -eighth) << CNOT(q0, q3) << U1(q3, eighth) << CNOT(q2, q3) << U1(q3, -eighth)
            << CNOT(q1, q3) << U1(q3, eighth) << CNOT(q2, q3) << U1(q3, -eighth) << CNOT(q0, q3) << H(q3);
    return circuit;
}

QCircuit synth_mcx_n_dirty_i15(int k, const std::vector<size_t>& controls, const std::vector<size_t>& ancillas,
                               size_t target) {
    if (k < 0 || static_cast<size_t>(k) != controls.size()) {
        throw TranspilerErrors::decompose_error();
    }
    QCircuit circuit;
    switch (k) {
        case 0:
            return circuit;
        case 1:
            circuit << CNOT(controls[0], target);
            return circuit;
        case 2:
            append(circuit, toffoli_network(controls[0], controls[1], target));
            return circuit;
        case 3:
            circuit << synth_c3x({controls[0], controls[1], controls[2], target});
            return circuit;
        default:
            break;
    }
    const auto count = static_cast<size_t>(k);
    if (ancillas.size() < count - 2) {
        throw TranspilerErrors::too_few_dirty_ancillas(k, ancillas.size());
    }
    // The first pass flips the target under a condition that still depends on the borrowed qubits; the
    // second pass, identical, cancels that dependence and returns them to their states.
    append_dirty_pass(circuit, count, controls, ancillas, target);
    append_dirty_pass(circuit, count, controls, ancillas, target);
    return circuit;
}

}  // namespace Vantor3
