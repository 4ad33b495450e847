#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Vantor3::QuantumInformation {

// A matrix stored sparsely as row -> (column -> value), with the subsystem algebra the circuit unitary
// needs: products, and `convert`, which extends a matrix over some subsystems by identities and
// reorders the Kronecker factors.
//
// In a subsystem order (s_0, ..., s_{N-1}) an index is the mixed-radix number whose most significant
// digit belongs to s_0. For qubits the first listed qubit is therefore the most significant bit.
//
// The totals are the matrix's shape, not bounds: `set` and `at` accept any index, and an entry that
// was never set reads as 0. Most operations store every entry they compute, zeros included.
template <typename T>
class Matrix {
  public:
    using Entries = std::map<size_t, std::map<size_t, T>>;
    // A (row total, column total) pair per subsystem, indexed by subsystem number.
    using SubsystemDims = std::vector<std::pair<size_t, size_t>>;

    // One subsystem's digits and totals in an index decomposition.
    struct RowColIdxTotal {
        std::uint64_t row_idx;
        std::uint64_t col_idx;
        std::uint64_t row_total;
        std::uint64_t col_total;
    };

    // The kind tags in use.
    static constexpr int kind_unitary = 2;
    static constexpr int kind_identity = 4;
    static constexpr int kind_general = 5;

    Matrix() = default;
    // The n x n identity (kind tag 4).
    explicit Matrix(size_t n);
    // A rows x cols matrix with no entry stored (kind tag 5).
    Matrix(size_t rows, size_t cols);

    void set(size_t row, size_t col, T value);
    T at(size_t row, size_t col) const;

    size_t row_total() const { return m_row_total; }
    size_t col_total() const { return m_col_total; }
    int kind_tag() const { return m_kind_tag; }
    // The column total for kind tag 0, the row total otherwise; 0 marks an empty matrix.
    size_t size() const { return m_kind_tag == 0 ? m_col_total : m_row_total; }
    const Entries& entries() const { return m_entries; }

    // (this) x other, every entry of the result stored.
    Matrix matrix_multply_on_left(const Matrix& other) const;

    // This matrix, read as acting on the qubits `self` in that Kronecker order, extended by identities
    // to every qubit of `target` and expressed in the order of `target`. `target` must list each of the
    // qubits 0 .. n-1 once, `self` distinct qubits among them, and the matrix must be square of side
    // 2^self.size(). Every entry of the 2^n x 2^n result is stored.
    Matrix convert(const std::vector<size_t>& self, const std::vector<size_t>& target) const;

    // For the element at (row, col) of a matrix whose subsystems are in order B, the position of the
    // same element when the subsystems are in order A. A and B must both list each of the subsystems
    // 0 .. dims.size()-1 once, and every total must be at least 1. `m` is not read.
    static std::pair<size_t, size_t>
    get_A_idx_of_element_from_A_to_B_using_same_subsystems_with_different_kron_order(
        const std::vector<size_t>& A, const std::vector<size_t>& B, size_t row, size_t col,
        const SubsystemDims& dims, const Matrix& m);

  protected:
    void set_kind_tag(int tag) { m_kind_tag = tag; }

  private:
    Entries m_entries;
    size_t m_row_total = 0;
    size_t m_col_total = 0;
    int m_kind_tag = kind_general;
};

// A square matrix; it adds nothing to the representation.
template <typename T>
class SquareMatrix : public Matrix<T> {
  public:
    using Matrix<T>::Matrix;
};

extern template class Matrix<std::complex<double>>;

}  // namespace Vantor3::QuantumInformation
