/*
 * Expands a real 2^n x 2^n matrix into Pauli terms, appending each term to m_terms and its real
 * coefficient to m_coefficients. The constructor checks the shape, flattens the matrix into A, and
 * visits every off-diagonal pair (a, b) with a < b. Each pair goes to a routine chosen by which of
 * its two entries are nonzero, and all diagonal entries are expanded together at the end. An entry
 * at (r, c) becomes 2^n signed terms built from the binary digits of r and c, divided by 2^n.
 * Terms are only appended, never merged, so a string produced by several entries appears once for
 * each.
 */
#include "Core/Hamiltonian/MatrixToPauli.h"

#include "Core/Hamiltonian/PauliErrors.h"

namespace Vantor3::HamiltonianPauli {

namespace {

// The number of qubits of a 2^n x 2^n matrix of finite entries, refusing every other shape. A 1 x 1 matrix is refused too:
// it has no qubit to place a letter on, and no operator turns back into it.
size_t qubit_count_of(const Eigen::MatrixXd& matrix) {
    const Eigen::Index rows = matrix.rows();
    // Rows 6 fails the power-of-two test because 6 & 5 is 4; rows 1 is refused by rows < 2.
    if (rows < 2 || rows != matrix.cols() || (rows & (rows - 1)) != 0) throw Errors::not_a_pauli_matrix();
    if (!matrix.allFinite()) throw Errors::non_finite_matrix_entry();
    size_t n = 0;
    while ((Eigen::Index{1} << n) < rows) ++n;
    return n;
}

}  // namespace

MatrixToPauli::MatrixToPauli(const Eigen::MatrixXd& matrix) { matrixDecompositionNew(matrix); }

void MatrixToPauli::matrixDecompositionNew(const Eigen::MatrixXd& matrix) {
    const size_t n = qubit_count_of(matrix);
    std::vector<double> A = mat2array_d(matrix);
    std::vector<size_t> qubits(n);
    // Qubit q takes the binary digit of weight 2^q of the row and column indices, as
    // convert2PauliOperator assigns digits.
    for (size_t q = 0; q < n; ++q) qubits[q] = q;

    const int N = static_cast<int>(matrix.rows());
    // Every later read uses the same A[r * N + c] layout, so entry(a, b) and the add2CirAndCoe
    // routines agree on which element is (a, b).
    const auto entry = [&](int r, int c) { return A[static_cast<size_t>(r) * static_cast<size_t>(N) + c]; };
    for (int a = 0; a + 1 < N; ++a) {
        for (int b = a + 1; b < N; ++b) {
            const bool g = entry(a, b) != 0.0;
            const bool h = entry(b, a) != 0.0;
            // Kind 1 is for both mirror entries nonzero, 2 for only (a, b), and 3 for only (b, a).
            // Kind 10, which matrixDecompositionSub ignores, is for both zero.
            const unsigned short kind = g && h ? 1 : g ? 2 : h ? 3 : 10;
            matrixDecompositionSub(A, a, b, kind, qubits);
        }
    }
    // The diagonal goes last, so its I/Z terms follow all off-diagonal terms in m_terms.
    add2CirAndCoeII(A, qubits);
}

std::vector<double> MatrixToPauli::mat2array_d(const Eigen::MatrixXd& matrix) {
    return std::vector<double>(matrix.data(), matrix.data() + matrix.size());
}

// Gives the least significant digit first: 6 gives {0, 1, 1}, and 0 gives {0} because the loop
// body runs once.
std::vector<int> MatrixToPauli::ASCII2BIN(int value) {
    std::vector<int> digits;
    do {
        digits.push_back(value % 2);
        value /= 2;
    } while (value > 0);
    return digits;
}

std::pair<std::vector<int>, std::vector<int>> MatrixToPauli::convert2FullBinaryIndex(int n, size_t a,
                                                                                     size_t b) {
    const auto full_digits = [n](size_t value) {
        std::vector<int> digits;
        do {
            digits.push_back(static_cast<int>(value % 2));
            value /= 2;
        } while (value > 0);
        while (static_cast<int>(digits.size()) < n) digits.push_back(0);
        // The digits are reversed to most significant first and padded to n digits, so n = 3 and
        // value 1 give {0, 0, 1}.
        return std::vector<int>(digits.rbegin(), digits.rend());
    };
    return {full_digits(a), full_digits(b)};
}

// signs[t] is -1 raised to the number of positions i where both t's bit (counted from the most
// significant) and row[i] are 1; the column is not read. Row {1, 0} gives {1, 1, -1, -1}.
std::vector<int> MatrixToPauli::convert2Coefficient(const std::vector<int>& row, const std::vector<int>&) {
    const size_t len = row.size();
    std::vector<int> signs(size_t{1} << len, 1);
    for (size_t t = 0; t < signs.size(); ++t) {
        for (size_t i = 0; i < len; ++i) {
            if (((t >> (len - 1 - i)) & 1) != 0 && row[i] == 1) signs[t] = -signs[t];
        }
    }
    return signs;
}

std::pair<std::vector<PauliTerm>, std::vector<int>> MatrixToPauli::convert2PauliOperator(
    const std::vector<int>& row, const std::vector<int>& column, const std::vector<size_t>& qubits) {
    const size_t d = row.size();
    if (column.size() != d || qubits.size() != d) {
        throw Errors::entry_lists_differ_in_length();
    }
    // Each digit contributes (I ± Z)/2 when row and column agree and (X ± Z·X)/2 when they differ,
    // with minus when the row digit is 1. Term t takes the Z side where its bit is set and gets
    // its sign from convert2Coefficient; the callers apply the 1/2^d factor.
    std::vector<PauliTerm> family(size_t{1} << d);
    for (size_t t = 0; t < family.size(); ++t) {
        for (size_t i = 0; i < d; ++i) {
            // Digit i counts from the most significant, so the last digit goes to qubits[0].
            const size_t qubit = qubits[d - 1 - i];
            const bool bit_of_t = ((t >> (d - 1 - i)) & 1) != 0;
            if (row[i] == column[i]) {
                family[t].push_back(bit_of_t ? 'Z' : 'I', qubit);
            } else {
                // Z then X multiplies into i * Y: the factor i keeps the element at (row, column) real.
                if (bit_of_t) family[t].push_back('Z', qubit);
                family[t].push_back('X', qubit);
            }
        }
    }
    return {std::move(family), convert2Coefficient(row, column)};
}

void MatrixToPauli::add2CirAndCoeIorJ(std::vector<double>& A, int r, int c,
                                      const std::vector<size_t>& qubits) {
    const int n = static_cast<int>(qubits.size());
    const size_t N = size_t{1} << n;
    // This is only reached for a nonzero entry, and the signs are ±1, so every x below is nonzero
    // and all 2^n terms are kept.
    const double value = A[static_cast<size_t>(r) * N + static_cast<size_t>(c)];
    const auto [row, column] = convert2FullBinaryIndex(n, static_cast<size_t>(r), static_cast<size_t>(c));
    auto [family, signs] = convert2PauliOperator(row, column, qubits);
    for (size_t t = 0; t < N; ++t) {
        const double x = signs[t] * value;
        if (x != 0.0) {
            m_coefficients.push_back(x / static_cast<double>(N));
            m_terms.push_back(std::move(family[t]));
        }
    }
}

// T(b, a) has the letters of T(a, b), so one family serves both entries; only the signs differ.
void MatrixToPauli::add2CirAndCoeIJ(std::vector<double>& A, int a, int b, const std::vector<size_t>& qubits) {
    const int n = static_cast<int>(qubits.size());
    const size_t N = size_t{1} << n;
    const double upper = A[static_cast<size_t>(a) * N + static_cast<size_t>(b)];
    const double lower = A[static_cast<size_t>(b) * N + static_cast<size_t>(a)];
    const auto [row_a, row_b] = convert2FullBinaryIndex(n, static_cast<size_t>(a), static_cast<size_t>(b));
    auto [family, signs_a] = convert2PauliOperator(row_a, row_b, qubits);
    // For [[0, 1], [1, 0]], signs_a is {1, 1} and signs_b is {1, -1}, so x is 2 for the plain X
    // term and 0 for the Z·X term. Only X remains, with coefficient 1.
    const std::vector<int> signs_b = convert2Coefficient(row_b, row_a);
    for (size_t t = 0; t < N; ++t) {
        const double x = signs_a[t] * upper + signs_b[t] * lower;
        if (x != 0.0) {
            m_coefficients.push_back(x / static_cast<double>(N));
            m_terms.push_back(std::move(family[t]));
        }
    }
}

void MatrixToPauli::add2CirAndCoeII(std::vector<double>& A, const std::vector<size_t>& qubits) {
    const int n = static_cast<int>(qubits.size());
    const size_t N = size_t{1} << n;
    std::vector<double> sums(N, 0.0);
    for (size_t j = 0; j < N; ++j) {
        // j * (N + 1) is the diagonal element (j, j) in either layout.
        const double value = A[j * (N + 1)];
        // convert2Coefficient ignores its column argument, so an empty one suffices.
        const std::vector<int> signs = convert2Coefficient(convert2FullBinaryIndex(n, j, j).first, {});
        for (size_t t = 0; t < N; ++t) sums[t] += signs[t] * value;
    }
    std::vector<PauliTerm> family =
        convert2PauliOperator(std::vector<int>(qubits.size(), 0), std::vector<int>(qubits.size(), 0), qubits)
            .first;
    for (size_t t = 0; t < N; ++t) {
        if (sums[t] != 0.0) {
            m_coefficients.push_back(sums[t] / static_cast<double>(N));
            m_terms.push_back(std::move(family[t]));
        }
    }
}

void MatrixToPauli::matrixDecompositionSub(std::vector<double>& A, int a, int b, unsigned short kind,
                                           const std::vector<size_t>& qubits) {
    switch (kind) {
        case 1:
            add2CirAndCoeIJ(A, a, b, qubits);
            break;
        case 2:
            add2CirAndCoeIorJ(A, a, b, qubits);
            break;
        case 3:
            // Swapped so that the single nonzero entry (b, a) is the one read.
            add2CirAndCoeIorJ(A, b, a, qubits);
            break;
        // Kind 10 means both entries are zero, so nothing is added.
        default:
            break;
    }
}

}  // namespace Vantor3::HamiltonianPauli
