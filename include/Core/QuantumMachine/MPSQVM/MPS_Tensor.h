#pragma once

#include <Eigen/Core>
#include <complex>
#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"

namespace Vantor3 {

using MPSMatrix = Eigen::Matrix<std::complex<double>, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
// The singular values of one bond, in decreasing order. A chain end stands in [1.0] for its missing bond.
using MPSLambda = Eigen::VectorXd;

// Singular values at or below this are dropped by every split of the chain; nothing else is truncated.
inline constexpr double mps_singular_value_cut = 1e-9;

// The Gamma tensor of one site (two entries, for the qubit values 0 and 1, each chi_left x chi_right) or,
// while a two-qubit gate or a neighbour swap runs, of two contracted sites (four entries, entry 2a + b for
// the left value a and the right value b).
class MPS_Tensor {
  public:
    MPS_Tensor() = default;
    MPS_Tensor(const MPSMatrix& m0, const MPSMatrix& m1);

    // new[i] = sum_j gate(i, j) * matrices[j]; a gate within 1e-12 of the identity leaves the tensor
    // untouched. With `swapped` the gate acts on a two-site tensor with the roles of its sites exchanged.
    void apply_matrix(const MPSMatrix& gate, bool swapped = false);
    // I, X, Y or Z on the physical index; any other type throws std::invalid_argument.
    void apply_pauli(GateType type);
    // Every entry times diag(lambda) (or its inverse) on the right or on the left; [1.0] changes nothing.
    void handle_gamma_by_lambda(const MPSLambda& lambda, bool right, bool multiply);

    // The two-site tensor Gamma_left[a] * diag(lambda) * Gamma_right[b] at entry 2a + b.
    static MPS_Tensor contract(const MPS_Tensor& left, const MPSLambda& lambda, const MPS_Tensor& right);
    // result = sum_k left[k] * right[k].
    static void contract_2_dimensions(const MPS_Tensor& left, const MPS_Tensor& right, MPSMatrix& result);
    // Splits a four-entry tensor by a singular value decomposition cut at mps_singular_value_cut. On
    // failure ("svd  error") the outputs are left as they were.
    static void decompose(const MPS_Tensor& theta, MPS_Tensor& left, MPSLambda& lambda, MPS_Tensor& right);

    std::vector<MPSMatrix> matrices;
};

// positions[i] = the place of list[i] in the ascending sort of list; positions is sized by the caller.
void sorted_positions(const std::vector<size_t>& list, std::vector<size_t>& positions);

}  // namespace Vantor3
