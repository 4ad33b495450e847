#pragma once

// The one engine for the unitary of a list of gates: each gate laid out on a small dense state over
// chosen bit positions and applied by the shared dense kernels. The circuit unitary, gate fusion and the
// program's block collection all compute their matrices here.

#include <Eigen/Dense>
#include <complex>
#include <cstddef>
#include <functional>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3::QuantumInformation {

// A gate laid out for a small state: the matrix of its targets, dagger included, with bit j of a matrix
// index the value at the j-th smallest of `targets`, acting where every position of `controls` is 1.
struct LocalGate {
    std::vector<size_t> targets;
    std::vector<size_t> controls;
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

// The unitary of the laid-out gates, in program order, over `qubit_count` bit positions.
Eigen::MatrixXcd local_gates_unitary(const std::vector<LocalGate>& gates, size_t qubit_count);

// The unitary of the gates, in program order, over the ascending qubits: bit j of an index is the value
// of sorted_qubits[j]. Every qubit of every gate must be listed.
Eigen::MatrixXcd gate_list_unitary(const std::vector<QGate>& gates, const std::vector<size_t>& sorted_qubits);

}  // namespace Vantor3::QuantumInformation
