/*
 * Builds oracle gates from a matrix and a list of qubits. QOracle relies only on the checks in the
 * QGate matrix constructor. Oracle first checks, in order, that the matrix is square and unitary,
 * that its side is 2^n for n qubits, and that no qubit is repeated.
 */
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"

#include <algorithm>
#include <stdexcept>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

namespace {

bool side_matches_qubit_count(Eigen::Index side, size_t qubit_count) {
    // Unlike the QGate constructor's check, this one accepts zero qubits with a 1×1 matrix. The
    // constructor then refuses that case.
    return qubit_count < 63 && side == (Eigen::Index{1} << qubit_count);
}

}  // namespace

QGate QOracle(const std::vector<size_t>& qubits, const Eigen::MatrixXcd& matrix) {
    return QGate(matrix, qubits);
}

QGate Oracle(const std::vector<size_t>& qubits, const Eigen::MatrixXcd& matrix) {
    if (matrix.rows() != matrix.cols() || !matrix.isUnitary(unitarity_tolerance)) {
        throw std::invalid_argument(circuit_errors::oracle_not_unitary);
    }
    if (!side_matches_qubit_count(matrix.rows(), qubits.size())) {
        throw std::runtime_error(circuit_errors::oracle_matrix_size);
    }
    for (size_t qubit : qubits) {
        // Counting each qubit over the whole list is quadratic, but it finds any repeat: {1, 2, 1}
        // fails on the first qubit.
        if (std::count(qubits.begin(), qubits.end(), qubit) > 1) {
            VANTOR3_THROW_AS(std::invalid_argument, circuit_errors::oracle_duplicate_qubits);
        }
    }
    return QGate(matrix, qubits);
}

}  // namespace Vantor3
