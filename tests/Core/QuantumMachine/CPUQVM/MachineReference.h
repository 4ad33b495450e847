#pragma once

// Random circuits paired with their operators from the dense reference: every gate from its textbook
// matrix, a daggered circuit as the adjoint and a controlled circuit as the controlled operator of the
// circuit it wraps, so that nothing is taken from the circuit model's own reading of its marks.

#include <algorithm>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/CPUQVM/DenseReference.h"

namespace machine_test {

using namespace statecpu_test;

// The operator of one gate on n qubits: its own dagger flag and control qubits applied.
inline Dense gate_operator(const Vantor3::QGate& gate, std::size_t n) {
    using Vantor3::GateType;
    const auto t = gate.target_qubits();
    const auto p = gate.parameters();
    Dense full;
    switch (gate.gate_type()) {
        case GateType::H:
            full = on_qubit(gate_h(), t[0], n);
            break;
        case GateType::X:
            full = on_qubit(gate_x(), t[0], n);
            break;
        case GateType::Y:
            full = on_qubit(gate_y(), t[0], n);
            break;
        case GateType::Z:
            full = on_qubit(gate_z(), t[0], n);
            break;
        case GateType::S:
            full = on_qubit(gate_s(), t[0], n);
            break;
        case GateType::T:
            full = on_qubit(gate_t(), t[0], n);
            break;
        case GateType::P:
            full = on_qubit(gate_phase(p[0]), t[0], n);
            break;
        case GateType::RX:
            full = on_qubit(gate_rx(p[0]), t[0], n);
            break;
        case GateType::RY:
            full = on_qubit(gate_ry(p[0]), t[0], n);
            break;
        case GateType::RZ:
            full = on_qubit(gate_rz(p[0]), t[0], n);
            break;
        case GateType::U4:
            full = on_qubit(gate_u4(p[0], p[1], p[2], p[3]), t[0], n);
            break;
        case GateType::CNOT:
            full = on_pair(gate_cnot(), t[0], t[1], n);
            break;
        case GateType::CZ:
            full = on_pair(gate_cz(), t[0], t[1], n);
            break;
        case GateType::SWAP:
            full = on_pair(gate_swap(), t[0], t[1], n);
            break;
        case GateType::ISWAP:
            full = on_pair(gate_iswap(), t[0], t[1], n);
            break;
        case GateType::CP:
            full = on_pair(controlled(gate_phase(p[0])), t[0], t[1], n);
            break;
        case GateType::CU:
            full = on_pair(controlled(gate_u4(p[0], p[1], p[2], p[3])), t[0], t[1], n);
            break;
        case GateType::RXX:
            full = on_pair(pauli_rotation(gate_x(), gate_x(), p[0]), t[0], t[1], n);
            break;
        case GateType::RZZ:
            full = on_pair(pauli_rotation(gate_z(), gate_z(), p[0]), t[0], t[1], n);
            break;
        case GateType::RZX:
            full = on_pair(pauli_rotation(gate_z(), gate_x(), p[0]), t[0], t[1], n);
            break;
        default:
            throw std::logic_error("no reference for this gate type");
    }
    if (gate.is_dagger()) {
        full.adjointInPlace();
    }
    return with_controls(full, gate.control_qubits(), n);
}

// A random gate of the reference's kinds on distinct random qubits, sometimes daggered, sometimes with
// an extra control.
inline Vantor3::QGate random_gate(std::mt19937_64& rng, std::size_t n) {
    using namespace Vantor3;
    std::vector<std::size_t> qubits(n);
    for (std::size_t q = 0; q < n; ++q) qubits[q] = q;
    std::shuffle(qubits.begin(), qubits.end(), rng);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    const std::size_t a = qubits[0];
    const std::size_t b = qubits[1];
    const double theta = angle(rng);
    const QGate choices[] = {H(a),
                             X(a),
                             Y(a),
                             Z(a),
                             S(a),
                             T(a),
                             P(a, theta),
                             RX(a, theta),
                             RY(a, theta),
                             RZ(a, theta),
                             U4(a, theta, 0.4, -1.1, 2.0),
                             CNOT(a, b),
                             CZ(a, b),
                             SWAP(a, b),
                             ISWAP(a, b),
                             CP(a, b, theta),
                             CU(a, b, 0.2, theta, 1.3, -0.7),
                             RXX(a, b, theta),
                             RZZ(a, b, theta),
                             RZX(a, b, theta)};
    QGate gate = choices[rng() % std::size(choices)];
    if (rng() % 3 == 0) {
        gate.dagger_in_place();
    }
    if (n > 2 && rng() % 3 == 0) {
        gate = gate.control(std::vector<std::size_t>{qubits[2]});
    }
    return gate;
}

// A random circuit of gates and nested circuits (daggered or controlled by an unused qubit) with its
// operator.
inline std::pair<Vantor3::QCircuit, Dense> random_block(std::mt19937_64& rng, std::size_t n, int depth) {
    Vantor3::QCircuit circuit;
    Dense op = identity(n);
    const int length = 3 + static_cast<int>(rng() % 5);
    for (int k = 0; k < length; ++k) {
        if (depth > 0 && rng() % 4 == 0) {
            auto [nested, nested_op] = random_block(rng, n, depth - 1);
            if (rng() % 2 == 0) {
                nested.dagger_in_place();
                nested_op.adjointInPlace();
            }
            const auto used = nested.qubits();
            for (std::size_t q = 0; q < n; ++q) {
                if (std::find(used.begin(), used.end(), q) == used.end() && rng() % 2 == 0) {
                    nested.control_in_place({q});
                    nested_op = with_controls(nested_op, {q}, n);
                    break;
                }
            }
            circuit << nested;
            op = nested_op * op;
        } else {
            const Vantor3::QGate gate = random_gate(rng, n);
            circuit << gate;
            op = gate_operator(gate, n) * op;
        }
    }
    return {circuit, op};
}

// The machine's operator of a circuit, one basis column per evolution.
template <typename T>
Dense machine_operator(const Vantor3::QCircuit& circuit, std::size_t n) {
    Vantor3::CPUQVM<T> machine;
    const Eigen::Index dimension = Eigen::Index{1} << n;
    Dense op(dimension, dimension);
    for (Eigen::Index column = 0; column < dimension; ++column) {
        std::vector<Complex> basis(static_cast<std::size_t>(dimension), 0.0);
        basis[static_cast<std::size_t>(column)] = 1.0;
        machine.init_state(basis);
        const auto& state = machine.evolve(circuit);
        for (Eigen::Index row = 0; row < dimension; ++row) {
            op(row, column) = Complex(state[static_cast<std::size_t>(row)]);
        }
    }
    return op;
}

}  // namespace machine_test
