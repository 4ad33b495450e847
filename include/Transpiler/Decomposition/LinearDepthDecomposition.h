#pragma once

#include <Eigen/Dense>
#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

// Rewrites one controlled gate into gates on at most two qubits: multi-controlled one-qubit unitaries by
// a recursive scheme of controlled roots and controlled RX(pi) ladders (2 * 3^(n-2) - 1 two-qubit gates
// on n qubits), the two-target kinds first as short sequences of those, every other kind by the quantum
// Shannon decomposition. In the building blocks, q[0] .. q[n-2] are the controls and q[n-1] the target.
class LinearDepthDecomposition {
  public:
    // The root orders 2^(n-2) are ints.
    static constexpr size_t max_qubits = 32;

    // The replacement gates in application order; a gate on fewer than two qubits comes back as it is.
    std::vector<QGate> decompose(const QGate& gate) const;

    // u on q[n-1] when all of q[0] .. q[n-2] are 1; the circuit is inverted when `dagger` is set.
    QCircuit CnU(const std::vector<size_t>& q, const Eigen::Matrix2cd& u, bool dagger) const;
    QCircuit PnU(const std::vector<size_t>& q, const Eigen::Matrix2cd& u, bool dagger) const;
    QCircuit Qn(const std::vector<size_t>& q, const Eigen::Matrix2cd& u, bool dagger) const;
    // RX(pi) on q[n-1] when all of q[0] .. q[n-2] are 1; u is passed down and not read.
    QCircuit CnRx(const std::vector<size_t>& q, const Eigen::Matrix2cd& u) const;
    QCircuit PnRx(const std::vector<size_t>& q, const Eigen::Matrix2cd& u, bool dagger) const;
};

// The U4 gate of the principal k-th root of u on `target`, controlled by `control`. The root is taken
// in a unitary eigenbasis (a Schur form), so it stays exact when the eigenvalues nearly coincide.
QGate root_matrix(size_t target, size_t control, const Eigen::Matrix2cd& u, int k);

}  // namespace Vantor3
