/*
 * Converts between Pauli operators and dense Eigen matrices. The constructor decomposes a real
 * matrix into weighted Pauli terms and adds each one. transPauliOperatorToMatrix goes the other
 * way: for each term it adds one signed, phased entry per row, placed at a column chosen by the
 * term's masks. reverse_qbit_order relabels a square power-of-two matrix by bit-reversing its row
 * and column indices.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Core/Hamiltonian/MatrixToPauli.h"
#include "Core/Hamiltonian/PauliEvolve.h"
#include "Core/Hamiltonian/PauliMasks.h"
#include "Core/Hamiltonian/PauliErrors.h"

namespace Vantor3 {

// Pairs the k-th coefficient with the k-th term of the decomposition, scales that term by the real
// coefficient and adds it; terms.at throws if there are fewer terms than coefficients.
PauliOperator::PauliOperator(const Eigen::MatrixXd& matrix) {
    const HamiltonianPauli::MatrixToPauli decomposition(matrix);
    const std::vector<double>& coefficients = decomposition.getQMcoe();
    const std::vector<Term>& terms = decomposition.getQMcir();
    for (size_t k = 0; k < coefficients.size(); ++k) {
        push_back(terms.at(k) * std::complex<double>(coefficients[k], 0.0));
    }
}

// Built from the masks of each term: entry (r, r XOR flip) receives coef * (-i)^y_count * sigma(r XOR flip),
// which is <r XOR flip|P|r>, the same matrix as the sum of the terms' transposed gate products.
Eigen::MatrixXcd transPauliOperatorToMatrix(const PauliOperator& op) {
    // The dimension squared must stay within Eigen's index range.
    constexpr size_t max_qubits = 31;
    // The width comes from the highest qubit any term touches: a max index of 2 gives 3 qubits and
    // an 8 by 8 matrix.
    const size_t qubit_count = op.max_qbit_idx() + 1;
    if (qubit_count > max_qubits) {
        throw HamiltonianPauli::Errors::operator_too_wide_for_matrix(qubit_count, max_qubits);
    }
    const Eigen::Index dim = Eigen::Index{1} << qubit_count;
    Eigen::MatrixXcd result = Eigen::MatrixXcd::Zero(dim, dim);
    for (const auto& entry : op.indexed_terms()) {
        const HamiltonianPauli::PauliMasks masks =
            HamiltonianPauli::pauli_masks(entry.second, qubit_count, "transPauliOperatorToMatrix");
        std::complex<double> phase = entry.second.coef();
        add_y_phase(masks.y_count, phase);
        for (Eigen::Index r = 0; r < dim; ++r) {
            // Each term puts exactly one entry in each row, at the column whose bits differ from r
            // by the flip mask: with flip 0b01, row 2 lands in column 3.
            const std::uint64_t c = static_cast<std::uint64_t>(r) ^ masks.flip;
            // The sign is the parity of the set bits that the column shares with the sign mask.
            const bool negative = (std::popcount(c & masks.sign) & 1) != 0;
            result(r, static_cast<Eigen::Index>(c)) += negative ? -phase : phase;
        }
    }
    return result;
}

namespace {

template <typename Matrix>
Matrix reverse_qbit_order_of(const Matrix& src) {
    const Eigen::Index rows = src.rows();
    if (rows <= 1 || src.cols() != rows) throw HamiltonianPauli::Errors::reversed_matrix_not_square_power_of_two();
    // A row count that is not a power of two fails the shift check below: 6 rows give log2 of
    // about 2.58, so bits is 2, and 1 << 2 = 4 differs from 6.
    const size_t bits = static_cast<size_t>(std::log2(static_cast<double>(rows)));
    if (bits > sizeof(size_t) || (Eigen::Index{1} << bits) != rows) throw HamiltonianPauli::Errors::reversed_matrix_not_square_power_of_two();

    std::vector<Eigen::Index> perm(static_cast<size_t>(rows));
    for (Eigen::Index k = 0; k < rows; ++k) {
        Eigen::Index reversed = 0;
        for (size_t i = 0; i < bits; ++i) {
            // perm[k] is k with its low bits written in reverse order: with 3 bits, k = 1 (001)
            // maps to 4 (100).
            if (((k >> i) & 1) != 0) reversed |= Eigen::Index{1} << (bits - 1 - i);
        }
        perm[static_cast<size_t>(k)] = reversed;
    }
    Matrix result(rows, rows);
    for (Eigen::Index j = 0; j < rows; ++j) {
        for (Eigen::Index i = 0; i < rows; ++i) {
            // Bit reversal undoes itself, so moving each entry (i, j) to (perm[i], perm[j]) and
            // then applying the function again returns src.
            result(perm[static_cast<size_t>(i)], perm[static_cast<size_t>(j)]) = src(i, j);
        }
    }
    return result;
}

}  // namespace

Eigen::MatrixXcd reverse_qbit_order(const Eigen::MatrixXcd& src) { return reverse_qbit_order_of(src); }

Eigen::MatrixXd reverse_qbit_order(const Eigen::MatrixXd& src) { return reverse_qbit_order_of(src); }

}  // namespace Vantor3
