/*
 * Implements a sparse complex matrix kept as rows of column-to-value entries, where any absent
 * entry reads as zero. It multiplies matrices, extends a matrix on some qubits to a larger ordered
 * qubit list, and maps an index between two Kronecker orders of the same subsystems. convert and
 * the public reordering check their arguments and throw the shared error texts before
 * reorder_index does the digit arithmetic. Only the complex double element type is instantiated.
 */
#include "Core/QuantumInformation/MatrixInterface.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include "Core/QuantumInformation/QuantumInformationErrors.h"

namespace Vantor3::QuantumInformation {

namespace {

// Beyond this many qubits a dense 2^n x 2^n result cannot even be counted.
constexpr size_t max_convert_qubits = 31;

// True when `subset` lists distinct entries below `count`.
bool is_distinct_subset_of_first(const std::vector<size_t>& subset, size_t count) {
    // One flag per value below count. An entry at or above count, or a repeated entry, fails at
    // once. An empty subset passes.
    std::vector<bool> seen(count, false);
    for (const size_t s : subset) {
        if (s >= count || seen[s]) {
            return false;
        }
        seen[s] = true;
    }
    return true;
}

// True when `order` lists each of 0 .. count-1 exactly once.
bool is_permutation_of_first(const std::vector<size_t>& order, size_t count) {
    // Because the length equals count and every entry is distinct and below count, each value
    // appears once. For example, {1,0,2} passes for 3, while {0,0,2} fails.
    return order.size() == count && is_distinct_subset_of_first(order, count);
}

// Being noreturn lets callers continue straight after a failed check without a return.
[[noreturn]] void convert_error(const std::string& requirement, const std::string& problem) {
    throw Errors::convert_failed(requirement, problem);
}

// The reordering itself, on arguments already checked.
template <typename T>
std::pair<size_t, size_t> reorder_index(const std::vector<size_t>& A, const std::vector<size_t>& B,
                                        size_t row, size_t col,
                                        const typename Matrix<T>::SubsystemDims& dims) {
    using Record = typename Matrix<T>::RowColIdxTotal;
    // row and col are indices in B's order, with B's first subsystem most significant, and they
    // are split into mixed-radix digits. For example, with two {2,2} subsystems, B={0,1}, A={1,0}
    // and row 2: subsystem 0 holds digit 1 and subsystem 1 holds digit 0, which gives A row 1.
    const size_t count = B.size();
    // Digits come off the least significant end first, which belongs to the last subsystem of B.
    std::vector<Record> b_records(count);
    for (size_t k = 0; k < count; ++k) {
        const size_t position = count - 1 - k;
        const auto [row_total, col_total] = dims[B[position]];
        b_records[position] = Record{row % row_total, col % col_total, row_total, col_total};
        row /= row_total;
        col /= col_total;
    }
    std::vector<size_t> position_in_b(count);
    for (size_t k = 0; k < count; ++k) {
        position_in_b[B[k]] = k;
    }
    size_t a_row = 0;
    size_t a_col = 0;
    size_t row_stride = 1;
    size_t col_stride = 1;
    // A's index is rebuilt from its last subsystem upward so that A[0] ends up most significant.
    // The form k-- > 0 stops at zero without an unsigned wrap.
    for (size_t k = A.size(); k-- > 0;) {
        const Record& record = b_records[position_in_b[A[k]]];
        a_row += record.row_idx * row_stride;
        a_col += record.col_idx * col_stride;
        row_stride *= record.row_total;
        col_stride *= record.col_total;
    }
    return {a_row, a_col};
}

}  // namespace

template <typename T>
Matrix<T>::Matrix(size_t n) : m_row_total(n), m_col_total(n), m_kind_tag(kind_identity) {
    for (size_t i = 0; i < n; ++i) {
        set(i, i, T(1));
    }
}

template <typename T>
Matrix<T>::Matrix(size_t rows, size_t cols) : m_row_total(rows), m_col_total(cols) {}

template <typename T>
void Matrix<T>::set(size_t row, size_t col, T value) {
    // The value is kept even when it is zero. Later readers rely on stored keys running in
    // ascending order.
    m_entries[row][col] = value;
}

template <typename T>
T Matrix<T>::at(size_t row, size_t col) const {
    const auto found_row = m_entries.find(row);
    if (found_row == m_entries.end()) {
        // Both a missing row and a missing column read as zero.
        return T(0);
    }
    const auto found = found_row->second.find(col);
    return found == found_row->second.end() ? T(0) : found->second;
}

template <typename T>
Matrix<T> Matrix<T>::matrix_multply_on_left(const Matrix& other) const {
    // The product is this matrix times other, so this matrix's column count must equal other's row
    // count.
    if (m_col_total != other.m_row_total) {
        throw Errors::multiplied_shapes_differ();
    }
    Matrix result(m_row_total, other.m_col_total);
    // Each result row is summed densely and then set in full, so the product stores every entry,
    // zeros included.
    std::vector<T> row_sums(other.m_col_total);
    for (size_t r = 0; r < m_row_total; ++r) {
        std::fill(row_sums.begin(), row_sums.end(), T(0));
        // Absent entries are zeros and add nothing; the inner index still runs in ascending order.
        if (const auto left_row = m_entries.find(r); left_row != m_entries.end()) {
            for (const auto& [k, left_value] : left_row->second) {
                // Stored keys beyond the shape are skipped. The break relies on the keys
                // ascending.
                if (k >= m_col_total) {
                    break;
                }
                const auto right_row = other.m_entries.find(k);
                if (right_row == other.m_entries.end()) {
                    continue;
                }
                for (const auto& [c, right_value] : right_row->second) {
                    if (c >= other.m_col_total) {
                        break;
                    }
                    row_sums[c] += left_value * right_value;
                }
            }
        }
        for (size_t c = 0; c < other.m_col_total; ++c) {
            result.set(r, c, row_sums[c]);
        }
    }
    return result;
}

template <typename T>
Matrix<T> Matrix<T>::convert(const std::vector<size_t>& self, const std::vector<size_t>& target) const {
    if (self.empty()) {
        convert_error("The input param self shouldn't be 0.", "Here, it's 0.");
    }
    if (target.empty()) {
        convert_error("The input param target shouldn't be 0.", "Here, it's 0.");
    }
    const size_t n = target.size();
    const size_t m = self.size();
    if (n > max_convert_qubits) {
        convert_error(
            "The input param target must list at most " + std::to_string(max_convert_qubits) + " qubits.",
            "Here, it lists " + std::to_string(n) + ".");
    }
    if (!is_permutation_of_first(target, n)) {
        convert_error("The input param target must list each of the qubits 0 .. n-1 once.",
                      "Here, it doesn't.");
    }
    // self may list fewer qubits than target, but every one of them must be a distinct position
    // below n.
    if (m > n || !is_distinct_subset_of_first(self, n)) {
        convert_error("The input param self must list distinct qubits of target.", "Here, it doesn't.");
    }
    const size_t side = size_t{1} << m;
    if (m_row_total != side || m_col_total != side) {
        convert_error(
            "The matrix must be square of side 2^self.size().",
            "Here, it is " + std::to_string(m_row_total) + " x " + std::to_string(m_col_total) + ".");
    }

    // The extended matrix is this matrix (Kronecker) the identity on the rest, so in the order A below
    // its entry (a, b) is entry (a, b) of this matrix shifted down past the added qubits, and zero unless
    // the added qubits agree.
    std::vector<size_t> order_a = self;
    // self's qubits come first, followed by the remaining target qubits in target order. For
    // example, self={2} and target={0,1,2} give {2,0,1}.
    const std::set<size_t> in_self(self.begin(), self.end());
    for (const size_t t : target) {
        if (!in_self.contains(t)) {
            order_a.push_back(t);
        }
    }
    const SubsystemDims dims(n, {2, 2});
    const size_t dim = size_t{1} << n;
    const size_t added = n - m;
    // The low added bits of an A-order index belong to the added qubits. For example, added=2
    // gives mask 3.
    const size_t added_mask = (size_t{1} << added) - 1;
    // Qubit dimensions are equal for rows and columns, so one index map serves both.
    std::vector<size_t> to_a(dim);
    // Each target-order index is mapped once into A order, and the map is reused for both rows and
    // columns.
    for (size_t i = 0; i < dim; ++i) {
        to_a[i] = reorder_index<T>(order_a, target, i, i, dims).first;
    }
    Matrix result(dim, dim);
    for (size_t i = 0; i < dim; ++i) {
        const size_t a = to_a[i];
        for (size_t j = 0; j < dim; ++j) {
            const size_t b = to_a[j];
            // With self={2} and target={0,1,2}, i=4 (qubit 0 set) maps to a=2. So the entry comes
            // from row 2>>2=0 of this matrix, and is kept only where b's added bits also equal 2.
            const T value = (a & added_mask) == (b & added_mask) ? at(a >> added, b >> added) : T(0);
            result.set(i, j, value);
        }
    }
    return result;
}

template <typename T>
std::pair<size_t, size_t>
Matrix<T>::get_A_idx_of_element_from_A_to_B_using_same_subsystems_with_different_kron_order(
    const std::vector<size_t>& A, const std::vector<size_t>& B, size_t row, size_t col,
    const SubsystemDims& dims, const Matrix&) {
    // A zero total would make reorder_index divide by zero, and an order that is not a permutation
    // would index position_in_b wrongly, so both are refused first.
    if (!is_permutation_of_first(A, dims.size()) || !is_permutation_of_first(B, dims.size())) {
        throw Errors::subsystem_order_not_a_permutation();
    }
    for (const auto& [row_total, col_total] : dims) {
        if (row_total == 0 || col_total == 0) {
            throw Errors::empty_subsystem();
        }
    }
    return reorder_index<T>(A, B, row, col, dims);
}

// Member templates defined in this file exist only for this element type. Any other T would have
// no definitions at link time.
template class Matrix<std::complex<double>>;

}  // namespace Vantor3::QuantumInformation
