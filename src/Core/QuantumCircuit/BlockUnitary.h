#pragma once

// The single gate that carries the unitary of a block, shared by gate fusion and block collection; the
// unitary itself comes from QuantumInformation/GateListUnitary.h.

#include <Eigen/Dense>
#include <array>
#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3::BlockUnitary {

// (alpha, beta, gamma, delta) with U4(alpha, beta, gamma, delta) equal to the 2x2 unitary, global
// phase included.
std::array<double, 4> u4_angles(const Eigen::MatrixXcd& unitary);

// The gate carrying the unitary over the ascending qubits: a U4 gate for one qubit, an ORACLE gate
// (unitarity checked) for more.
QGate gate_from_unitary(const std::vector<size_t>& sorted_qubits, const Eigen::MatrixXcd& unitary);

}  // namespace Vantor3::BlockUnitary
