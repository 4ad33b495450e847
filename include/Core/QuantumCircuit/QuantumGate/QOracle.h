#pragma once

#include <Eigen/Dense>
#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

// How far a matrix may stray from unitary, by Eigen's isUnitary, and still count as one: Oracle's test,
// which every other check of a gate or synthesis input for unitarity shares.
inline constexpr double unitarity_tolerance = 1e-6;

// The ORACLE gate of the matrix over the qubits, with only the oracle constructor's own size check.
QGate QOracle(const std::vector<size_t>& qubits, const Eigen::MatrixXcd& matrix);

// As QOracle, after checking that the matrix is unitary (std::invalid_argument), that its side is
// 2^(number of qubits) (std::runtime_error) and that no qubit is listed twice (std::invalid_argument),
// in that order.
QGate Oracle(const std::vector<size_t>& qubits, const Eigen::MatrixXcd& matrix);

}  // namespace Vantor3
