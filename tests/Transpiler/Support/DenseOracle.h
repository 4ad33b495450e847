#pragma once

// The dense oracle of the transpiler tests: gate lists applied to states over n qubits (qubit q on bit
// q of an index), each gate's operator taken from the textbook references, never from the library.

#include <algorithm>
#include <complex>
#include <random>
#include <vector>

#include <Eigen/Dense>

#include "Core/QuantumCircuit/ProgramReference.h"

namespace transpiler_test {

using Vantor3::QGate;

// Applies one unitary gate, qubit q acting on bit bit_of(q) of the state's index; markers other than
// barriers must be filtered out by the caller.
template <typename BitOf>
void apply_gate(const QGate& gate, Eigen::VectorXcd& state, BitOf bit_of) {
    std::vector<size_t> qubits = gate.qubits();
    std::sort(qubits.begin(), qubits.end());
    qubits.erase(std::unique(qubits.begin(), qubits.end()), qubits.end());
    const Eigen::MatrixXcd local = program_reference::gate_operator(gate, qubits);
    const Eigen::Index local_side = local.rows();
    Eigen::Index listed_mask = 0;
    for (const size_t q : qubits) {
        listed_mask |= Eigen::Index{1} << bit_of(q);
    }
    std::vector<Eigen::Index> offsets(static_cast<size_t>(local_side), 0);
    for (Eigen::Index l = 0; l < local_side; ++l) {
        for (size_t j = 0; j < qubits.size(); ++j) {
            if (((l >> j) & 1) != 0) {
                offsets[static_cast<size_t>(l)] |= Eigen::Index{1} << bit_of(qubits[j]);
            }
        }
    }
    Eigen::VectorXcd gathered(local_side);
    for (Eigen::Index base = 0; base < state.size(); ++base) {
        if ((base & listed_mask) != 0) {
            continue;
        }
        for (Eigen::Index l = 0; l < local_side; ++l) {
            gathered(l) = state(base | offsets[static_cast<size_t>(l)]);
        }
        const Eigen::VectorXcd result = local * gathered;
        for (Eigen::Index l = 0; l < local_side; ++l) {
            state(base | offsets[static_cast<size_t>(l)]) = result(l);
        }
    }
}

inline Eigen::VectorXcd apply_gates(const std::vector<QGate>& gates, Eigen::VectorXcd state) {
    for (const QGate& gate : gates) {
        apply_gate(gate, state, [](size_t q) { return q; });
    }
    return state;
}

// The unitary of the gates over qubits 0..n-1.
inline Eigen::MatrixXcd unitary(const std::vector<QGate>& gates, size_t n) {
    const Eigen::Index side = Eigen::Index{1} << n;
    Eigen::MatrixXcd u(side, side);
    for (Eigen::Index c = 0; c < side; ++c) {
        u.col(c) = apply_gates(gates, Eigen::VectorXcd::Unit(side, c));
    }
    return u;
}

// The largest entry-wise distance between a and b once b's global phase is aligned to a's.
inline double distance_up_to_phase(const Eigen::MatrixXcd& a, const Eigen::MatrixXcd& b) {
    Eigen::Index row = 0;
    Eigen::Index col = 0;
    b.cwiseAbs().maxCoeff(&row, &col);
    const std::complex<double> phase = a(row, col) / b(row, col);
    return (a - (phase / std::abs(phase)) * b).cwiseAbs().maxCoeff();
}

}  // namespace transpiler_test
