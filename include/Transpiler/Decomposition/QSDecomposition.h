#pragma once

#include <Eigen/Dense>
#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Transpiler/Decomposition/TwoQubitBasisDecomposer.h"

namespace Vantor3 {

namespace Utils {
// Entry-wise absolute comparison: false for different shapes, for any non-finite entry in either
// matrix, or for any |a(i,j) - b(i,j)| > tolerance.
bool is_approx(const Eigen::MatrixXcd& a, const Eigen::MatrixXcd& b, double tolerance);
}  // namespace Utils

// QSD demultiplexes a multiplexed unitary into two unitaries on one qubit fewer around a uniformly
// controlled RZ; CSD splits it further by cosine-sine steps down to uniformly controlled one-qubit gates.
enum class DecompositionMode : int {
    QSD = 2,
    CSD = 3,
};

// Quantum Shannon decomposition of an n-qubit unitary into U4 gates, two-qubit basis decompositions and
// uniformly controlled rotations. The circuit equals the unitary up to a global phase. A value object
// that callers build where they need it; the basis decomposer is borrowed, never owned.
struct QSDecomposition {
    DecompositionMode mode = DecompositionMode::QSD;
    bool keep_qubit_order = true;
    const TwoQubitBasisDecomposer* decomposer = &TwoQubitBasisDecomposer::getInstance();

    // The circuit of `matrix` on `qubits`, qubits[k] on bit k of the matrix index when
    // `keep_qubit_order`, the list reversed otherwise. A 1x1 matrix (no qubit) gives an empty circuit.
    // A matrix that Oracle would accept as unitary is synthesised as its nearest unitary; any other is
    // refused.
    QCircuit synthesize_qcircuit(const Eigen::MatrixXcd& matrix, const std::vector<size_t>& qubits,
                                 DecompositionMode decomposition_mode, bool qubit_order);

    QCircuit _decompose(const Eigen::MatrixXcd& u, const std::vector<size_t>& qubits) const;
    // diag(blocks[0], blocks[1], ...) on the qubits, the blocks selected by the most significant ones.
    QCircuit _demultiplex(const std::vector<Eigen::MatrixXcd>& blocks,
                          const std::vector<size_t>& qubits) const;
    QCircuit _qs_demultiplex(const std::vector<Eigen::MatrixXcd>& blocks,
                             const std::vector<size_t>& qubits) const;
    QCircuit _cs_demultiplex(const std::vector<Eigen::MatrixXcd>& blocks,
                             const std::vector<size_t>& qubits) const;

    // u = diag(l0, l1) [[C, -S], [S, C]] diag(r0, r1) with C = diag(cos theta), S = diag(sin theta),
    // theta in [0, pi/2]; the h angles are appended to `theta`.
    static void _cosine_sine_decomposition(const Eigen::MatrixXcd& u, Eigen::MatrixXcd& l0,
                                           Eigen::MatrixXcd& l1, std::vector<double>& theta,
                                           Eigen::MatrixXcd& r0, Eigen::MatrixXcd& r1);
};

}  // namespace Vantor3
