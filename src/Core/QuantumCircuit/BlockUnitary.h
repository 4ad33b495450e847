#pragma once

// The small dense simulation shared by gate fusion and block collection: gates laid out on a state over
// a few chosen qubits, the unitary of a run of gates, and the single gate that carries such a unitary.

#include <Eigen/Dense>
#include <array>
#include <complex>
#include <cstddef>
#include <functional>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3::BlockUnitary {

// A gate's full matrix, controls and dagger included, laid out for a small state: bit j of a matrix
// index is the value at the j-th smallest of `positions`.
struct LocalGate {
    std::vector<size_t> positions;
    std::vector<std::complex<double>> matrix;  // row-major
};

// The position of the qubit in the ascending list; a qubit not in it is refused.
size_t position_in(const std::vector<size_t>& sorted_qubits, size_t qubit);

// `position_of` maps each qubit of the gate to its bit position in the small state; distinct qubits must
// get distinct positions. Fails as `QGate::matrix(true)` does for a kind without a matrix.
LocalGate make_local_gate(const QGate& gate, const std::function<size_t(size_t)>& position_of);

// Applies the gate to a state of 2^qubit_num amplitudes, every position raised by `offset`.
void apply_local_gate(std::vector<std::complex<double>>& state, size_t qubit_num, const LocalGate& gate,
                      size_t offset = 0);

// The unitary of the gates, in program order, over the ascending qubits: bit j of an index is the value
// of sorted_qubits[j]. Every qubit of every gate must be listed.
Eigen::MatrixXcd gates_unitary(const std::vector<QGate>& gates, const std::vector<size_t>& sorted_qubits);

// (alpha, beta, gamma, delta) with U4(alpha, beta, gamma, delta) equal to the 2x2 unitary, global
// phase included.
std::array<double, 4> u4_angles(const Eigen::MatrixXcd& unitary);

// The gate carrying the unitary over the ascending qubits: a U4 gate for one qubit, an ORACLE gate
// (unitarity checked) for more.
QGate gate_from_unitary(const std::vector<size_t>& sorted_qubits, const Eigen::MatrixXcd& unitary);

}  // namespace Vantor3::BlockUnitary
