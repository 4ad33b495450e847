#pragma once

#include <Eigen/Dense>
#include <cstddef>
#include <utility>
#include <vector>

#include "Core/Hamiltonian/PauliOperator.h"
#include "Core/Hamiltonian/PauliTerm.h"

namespace Vantor3 {

namespace HamiltonianPauli {

// Decomposes a real 2^n x 2^n matrix entry by entry into weighted Pauli strings. Entry k of the two lists
// stands for getQMcoe()[k] * getQMcir()[k]; a term may carry a phase of its own (i per Y letter).
// The operator they sum to has <r|H|c> = matrix(c, r): the transpose of the input in the state-vector sense.
class MatrixToPauli {
  public:
    // matrix must be 2^n x 2^n with n >= 1.
    explicit MatrixToPauli(const Eigen::MatrixXd& matrix);

    const std::vector<double>& getQMcoe() const { return m_coefficients; }
    const std::vector<PauliTerm>& getQMcir() const { return m_terms; }

    // Appends the decomposition of matrix to the two lists; matrix must be 2^n x 2^n with n >= 1.
    void matrixDecompositionNew(const Eigen::MatrixXd& matrix);

    // The entries in the matrix's storage order (column-major).
    static std::vector<double> mat2array_d(const Eigen::MatrixXd& matrix);
    // Base-2 digits of a non-negative value, least significant first; 0 gives the single digit 0.
    static std::vector<int> ASCII2BIN(int value);
    // The digits of a and b, each padded to n digits, most significant first.
    static std::pair<std::vector<int>, std::vector<int>> convert2FullBinaryIndex(int n, size_t a, size_t b);
    // Sign t (t = 0 .. 2^len - 1) is (-1)^popcount(t AND row), the first digit standing for the highest bit.
    static std::vector<int> convert2Coefficient(const std::vector<int>& row, const std::vector<int>& column);
    // The 2^d strings with a nonzero element at (row, column), and their elements there. Digit i (most
    // significant first) of d digits lives on qubits[d - 1 - i].
    static std::pair<std::vector<PauliTerm>, std::vector<int>> convert2PauliOperator(
        const std::vector<int>& row, const std::vector<int>& column, const std::vector<size_t>& qubits);

  private:
    // The emission steps trust their arguments: matrixDecompositionNew has checked the shape.
    void add2CirAndCoeIorJ(std::vector<double>& A, int r, int c, const std::vector<size_t>& qubits);
    void add2CirAndCoeIJ(std::vector<double>& A, int a, int b, const std::vector<size_t>& qubits);
    void add2CirAndCoeII(std::vector<double>& A, const std::vector<size_t>& qubits);
    void matrixDecompositionSub(std::vector<double>& A, int a, int b, unsigned short kind,
                                const std::vector<size_t>& qubits);

    std::vector<double> m_coefficients;
    std::vector<PauliTerm> m_terms;
};

}  // namespace HamiltonianPauli

// The dense matrix of op over qubits 0 .. op.max_qbit_idx(), holding <c|H|r> in row r and column c (the
// transpose of the matrix that acts on state vectors).
Eigen::MatrixXcd transPauliOperatorToMatrix(const PauliOperator& op);

// Rows and columns renumbered by reversing the bit order of their indices. src must be 2^N x 2^N with
// 1 <= N <= 8.
Eigen::MatrixXcd reverse_qbit_order(const Eigen::MatrixXcd& src);
Eigen::MatrixXd reverse_qbit_order(const Eigen::MatrixXd& src);

}  // namespace Vantor3
