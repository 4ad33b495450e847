/*
 * Implements the site tensor of the chain: a list of matrices indexed by physical value, two for
 * one site and four for a contracted pair at index 2a + b. It provides gate application, bond
 * scaling, contraction of two sites and their split back by truncated SVD. split_pair in QStateMPS
 * uses them in order: scale the outer bonds in, contract, change theta, decompose, then scale the
 * outer bonds out.
 */
#include "Core/QuantumMachine/MPSQVM/MPS_Tensor.h"

#include <algorithm>
#include <stdexcept>

#include "Core/QuantumMachine/MPSQVM/MPSErrors.h"
#include "Core/QuantumMachine/MPSQVM/TruncatedSVD.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

namespace {

// It is compared with std::norm, a squared magnitude, so it stands for a magnitude of 1e-12.
constexpr double identity_tolerance_squared = 1e-24;

bool is_identity(const MPSMatrix& gate) {
    for (Eigen::Index row = 0; row < gate.rows(); ++row) {
        for (Eigen::Index column = 0; column < gate.cols(); ++column) {
            const std::complex<double> entry = gate(row, column);
            if (row == column) {
                const double size = std::norm(entry);
                // The diagonal bound shrinks with the entry's size, so a small diagonal entry is
                // never taken for 1.
                if (std::norm(entry - 1.0) > std::min(size, 1.0) * identity_tolerance_squared) {
                    return false;
                }
            } else if (std::norm(entry) > identity_tolerance_squared) {
                return false;
            }
        }
    }
    return true;
}

bool is_missing_bond(const MPSLambda& lambda) { return lambda.size() == 1 && lambda[0] == 1.0; }

}  // namespace

MPS_Tensor::MPS_Tensor(const MPSMatrix& m0, const MPSMatrix& m1) : matrices{m0, m1} {}

void MPS_Tensor::apply_matrix(const MPSMatrix& gate, bool swapped) {
    if (is_identity(gate)) {
        return;
    }
    // Exchanging entries 1 and 2 before and after makes the gate act as if the two sites of a pair
    // were in the other order; this needs at least three matrices.
    if (swapped) {
        matrices[1].swap(matrices[2]);
    }
    // New entry r is the sum over c of gate(r, c) times old entry c. Building into a fresh vector
    // keeps every old entry readable until the end, and the gate's side must not exceed the number
    // of matrices.
    std::vector<MPSMatrix> updated(static_cast<size_t>(gate.rows()));
    for (Eigen::Index row = 0; row < gate.rows(); ++row) {
        MPSMatrix& entry = updated[static_cast<size_t>(row)];
        entry = gate(row, 0) * matrices[0];
        for (Eigen::Index column = 1; column < gate.cols(); ++column) {
            entry += gate(row, column) * matrices[static_cast<size_t>(column)];
        }
    }
    matrices = std::move(updated);
    if (swapped) {
        matrices[1].swap(matrices[2]);
    }
}

void MPS_Tensor::apply_pauli(GateType type) {
    switch (type) {
        case GateType::I:
            break;
        case GateType::X:
            matrices[0].swap(matrices[1]);
            break;
        case GateType::Y:
            matrices[0] *= std::complex<double>(0.0, 1.0);
            matrices[1] *= std::complex<double>(0.0, -1.0);
            // After the swap, entry 0 is -i times the old entry 1 and entry 1 is i times the old
            // entry 0, which is the action of Y.
            matrices[0].swap(matrices[1]);
            break;
        case GateType::Z:
            matrices[1] = -matrices[1];
            break;
        default:
            throw std::invalid_argument(mps_errors::illegal_pauli);
    }
}

void MPS_Tensor::handle_gamma_by_lambda(const MPSLambda& lambda, bool right, bool multiply) {
    // A bond of the single value 1.0 stands for a chain end, and scaling by it would change
    // nothing.
    if (is_missing_bond(lambda)) {
        return;
    }
    for (MPSMatrix& entry : matrices) {
        if (right) {
            for (Eigen::Index column = 0; column < entry.cols(); ++column) {
                // Dividing undoes an earlier multiply and needs every bond value to be nonzero.
                entry.col(column) *= multiply ? lambda[column] : 1.0 / lambda[column];
            }
        } else {
            for (Eigen::Index row = 0; row < entry.rows(); ++row) {
                entry.row(row) *= multiply ? lambda[row] : 1.0 / lambda[row];
            }
        }
    }
}

MPS_Tensor MPS_Tensor::contract(const MPS_Tensor& left, const MPSLambda& lambda, const MPS_Tensor& right) {
    MPS_Tensor scaled = left;
    scaled.handle_gamma_by_lambda(lambda, true, true);
    MPS_Tensor result;
    result.matrices.reserve(scaled.matrices.size() * right.matrices.size());
    for (const MPSMatrix& a : scaled.matrices) {
        for (const MPSMatrix& b : right.matrices) {
            // Entry i * right.size() + j is left_i times right_j, so for two single sites entry 2a
            // + b pairs value a on the left with b on the right.
            result.matrices.emplace_back(a * b);
        }
    }
    return result;
}

void MPS_Tensor::contract_2_dimensions(const MPS_Tensor& left, const MPS_Tensor& right, MPSMatrix& result) {
    if (left.matrices[0].cols() != right.matrices[0].rows()) {
        throw std::runtime_error(mps_errors::left_columns);
    }
    if (left.matrices.size() != right.matrices.size()) {
        throw std::runtime_error(mps_errors::left_size);
    }
    result = MPSMatrix::Zero(left.matrices[0].rows(), right.matrices[0].cols());
    for (size_t k = 0; k < left.matrices.size(); ++k) {
        result.noalias() += left.matrices[k] * right.matrices[k];
    }
}

void MPS_Tensor::decompose(const MPS_Tensor& theta, MPS_Tensor& left, MPSLambda& lambda, MPS_Tensor& right) {
    const auto& t = theta.matrices;
    const Eigen::Index rows = t[0].rows();
    const Eigen::Index columns = t[0].cols();
    // Rows run over (left value, left bond index), columns over (right value, right bond index).
    MPSMatrix joined(2 * rows, 2 * columns);
    // The block order puts t[0] (values 0,0) top left and t[3] (values 1,1) bottom right, matching
    // index 2a + b.
    joined << t[0], t[1], t[2], t[3];
    std::optional<mps::TruncatedSVD> svd = mps::truncated_svd(joined);
    if (!svd) {
        VANTOR3_THROW(mps_errors::decompose_svd);
    }
    const MPSMatrix w = svd->v.adjoint();
    left.matrices = {svd->u.topRows(rows), svd->u.bottomRows(rows)};
    lambda = std::move(svd->s);
    right.matrices = {w.leftCols(columns), w.rightCols(columns)};
}

void sorted_positions(const std::vector<size_t>& list, std::vector<size_t>& positions) {
    std::vector<size_t> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    // positions[i] is the rank of list[i], and positions must already hold list.size() entries.
    // Example: {5, 2, 9} gives {1, 0, 2}; equal values share the lowest rank.
    for (size_t i = 0; i < list.size(); ++i) {
        positions[i] =
            static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), list[i]) - sorted.begin());
    }
}

}  // namespace Vantor3
