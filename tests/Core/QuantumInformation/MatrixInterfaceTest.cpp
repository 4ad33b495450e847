/*
 * Tests the sparse `Matrix` type: it stores entries per row by column and reads zero where nothing
 * is stored. Construction, `set`, `at` and the product `matrix_multply_on_left` are checked
 * against dense Eigen results. `convert` extends an operator on some qubits to a larger, reordered
 * list of qubits; it is checked against an independent bit-by-bit reference built here. The static
 * reorder of an index between two Kronecker orders is checked by hand-worked examples. Bad shapes
 * and bad lists throw `runtime_error`.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/QuantumInformation/MatrixInterface.h"
#include "Support/ErrorCapture.h"

namespace {

using Vantor3::QuantumInformation::Matrix;
using Complex = std::complex<double>;
using SparseMatrix = Matrix<Complex>;
using Qubits = std::vector<size_t>;

// Only nonzero entries are stored, so `stored_count` on the result equals the number of nonzeros.
SparseMatrix from_dense(const Eigen::MatrixXcd& dense) {
    SparseMatrix m(static_cast<size_t>(dense.rows()), static_cast<size_t>(dense.cols()));
    for (Eigen::Index r = 0; r < dense.rows(); ++r) {
        for (Eigen::Index c = 0; c < dense.cols(); ++c) {
            if (dense(r, c) != Complex(0)) {
                m.set(static_cast<size_t>(r), static_cast<size_t>(c), dense(r, c));
            }
        }
    }
    return m;
}

// Reads every entry within the totals through `at`, so entries stored beyond the totals do not
// appear.
Eigen::MatrixXcd to_dense(const SparseMatrix& m) {
    Eigen::MatrixXcd dense(static_cast<Eigen::Index>(m.row_total()),
                           static_cast<Eigen::Index>(m.col_total()));
    for (size_t r = 0; r < m.row_total(); ++r) {
        for (size_t c = 0; c < m.col_total(); ++c) {
            dense(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c)) = m.at(r, c);
        }
    }
    return dense;
}

// Counts stored entries, zeros included, by adding up the column maps of all rows.
size_t stored_count(const SparseMatrix& m) {
    size_t count = 0;
    for (const auto& [row, columns] : m.entries()) {
        count += columns.size();
    }
    return count;
}

// About half the entries zero, so that the sparse storage is exercised.
Eigen::MatrixXcd random_sparse_dense(Eigen::Index rows, Eigen::Index cols, std::mt19937_64& rng) {
    std::normal_distribution<double> normal;
    std::bernoulli_distribution keep(0.5);
    Eigen::MatrixXcd m = Eigen::MatrixXcd::Zero(rows, cols);
    for (Eigen::Index r = 0; r < rows; ++r) {
        for (Eigen::Index c = 0; c < cols; ++c) {
            if (keep(rng)) {
                m(r, c) = Complex(normal(rng), normal(rng));
            }
        }
    }
    return m;
}

// The operator of `m` (over the qubits `self`, the first listed the most significant bit) on all the
// qubits of `target`, indexed in the order of `target`: built entry by entry from the bits of each
// basis index, independently of the Kronecker machinery under test.
Eigen::MatrixXcd reference_convert(const Eigen::MatrixXcd& m, const Qubits& self, const Qubits& target) {
    // Bit k of a target-order index is taken with the first qubit in `target` as the most
    // significant bit. For example, with target {0,1} the index 2 (binary 10) has qubit 0 set and
    // qubit 1 clear.
    const size_t n = target.size();
    const auto bit_of = [&](size_t index, size_t qubit) {
        const size_t position =
            static_cast<size_t>(std::find(target.begin(), target.end(), qubit) - target.begin());
        return (index >> (n - 1 - position)) & 1U;
    };
    // Collects the bits of the `self` qubits into an index of `m`, the first of `self` being the
    // most significant.
    const auto self_index = [&](size_t index) {
        size_t value = 0;
        for (size_t k = 0; k < self.size(); ++k) {
            value |= bit_of(index, self[k]) << (self.size() - 1 - k);
        }
        return value;
    };
    // Entries are nonzero only where every qubit outside `self` has the same bit in row and
    // column; that is, the operator acts as the identity on those qubits.
    const auto others_agree = [&](size_t a, size_t b) {
        for (const size_t qubit : target) {
            if (std::find(self.begin(), self.end(), qubit) == self.end() &&
                bit_of(a, qubit) != bit_of(b, qubit)) {
                return false;
            }
        }
        return true;
    };
    const auto dim = Eigen::Index{1} << n;
    Eigen::MatrixXcd result = Eigen::MatrixXcd::Zero(dim, dim);
    // Example: `m` = X, `self` = {1}, `target` = {0,1}. Row 0 (00) and column 1 (01) agree on
    // qubit 0, and their self indices are 0 and 1, so the entry is m(0,1) = 1. Row 0 and column 2
    // differ on qubit 0, so that entry stays 0.
    for (Eigen::Index r = 0; r < dim; ++r) {
        for (Eigen::Index c = 0; c < dim; ++c) {
            if (others_agree(static_cast<size_t>(r), static_cast<size_t>(c))) {
                result(r, c) = m(static_cast<Eigen::Index>(self_index(static_cast<size_t>(r))),
                                 static_cast<Eigen::Index>(self_index(static_cast<size_t>(c))));
            }
        }
    }
    return result;
}

TEST(SparseSubsystemMatrix, IdentityStoresItsDiagonalAndReadsZeroElsewhere) {
    // `Matrix(3)` is the 3x3 identity, with exactly its three diagonal entries stored.
    const SparseMatrix identity(3);
    EXPECT_EQ(identity.row_total(), 3U);
    EXPECT_EQ(identity.col_total(), 3U);
    EXPECT_EQ(identity.kind_tag(), 4);
    EXPECT_EQ(stored_count(identity), 3U);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(identity.at(i, i), Complex(1));
    }
    EXPECT_EQ(identity.at(0, 1), Complex(0));
    // Reading outside the totals gives zero instead of throwing.
    EXPECT_EQ(identity.at(7, 7), Complex(0));
    EXPECT_EQ(SparseMatrix(0).size(), 0U);
    // The tags are compared as plain numbers: 4 for a sized identity, 5 for a default-built
    // matrix.
    EXPECT_EQ(SparseMatrix().kind_tag(), 5);
}

TEST(SparseSubsystemMatrix, SetOutsideTheTotalsStoresWithoutResizing) {
    SparseMatrix m(2);
    // `set` outside the 2x2 totals still stores the entry, even a zero, and does not raise the
    // totals. A second `set` replaces the stored value.
    m.set(5, 5, 0.0);
    EXPECT_EQ(m.entries().count(5), 1U);
    EXPECT_EQ(m.entries().at(5).count(5), 1U);
    EXPECT_EQ(m.row_total(), 2U);
    EXPECT_EQ(m.col_total(), 2U);
    m.set(5, 5, Complex(2, 3));
    EXPECT_EQ(m.at(5, 5), Complex(2, 3));
}

TEST(SparseSubsystemMatrix, ProductMatchesDenseAndStoresEveryEntry) {
    std::mt19937_64 rng(11);
    // Shapes as rows × inner × columns, including 1x1x1 and non-square products, each random with
    // about half its entries zero.
    const std::vector<std::array<Eigen::Index, 3>> shapes = {
        {1, 1, 1}, {2, 3, 4}, {4, 4, 4}, {5, 2, 3}, {8, 8, 8}};
    for (const auto& [rows, inner, cols] : shapes) {
        const Eigen::MatrixXcd left = random_sparse_dense(rows, inner, rng);
        const Eigen::MatrixXcd right = random_sparse_dense(inner, cols, rng);
        const SparseMatrix product = from_dense(left).matrix_multply_on_left(from_dense(right));
        EXPECT_EQ(product.row_total(), static_cast<size_t>(rows));
        EXPECT_EQ(product.col_total(), static_cast<size_t>(cols));
        EXPECT_EQ(product.kind_tag(), 5);
        // The product stores all rows*cols entries, zeros included, and its tag is 5.
        EXPECT_EQ(stored_count(product), static_cast<size_t>(rows * cols));
        EXPECT_LT((to_dense(product) - left * right).norm(), 1e-12) << rows << "x" << inner << "x" << cols;
    }
}

TEST(SparseSubsystemMatrix, ProductIgnoresEntriesStoredOutsideTheTotals) {
    SparseMatrix left(2);
    // Each factor is the 2x2 identity plus one entry stored beyond its totals (column 7 of `left`,
    // row 7 of `right`). Their product of 5·3 would land at (0,1) if the product read those
    // entries. The result is the plain identity, so the product only reads within the totals.
    left.set(0, 7, 5.0);
    SparseMatrix right(2);
    right.set(7, 1, 3.0);
    EXPECT_EQ(to_dense(left.matrix_multply_on_left(right)), Eigen::MatrixXcd::Identity(2, 2));
}

TEST(SparseSubsystemMatrix, ProductOfMismatchedShapesFailsAndChangesNothing) {
    // A 2x3 times a 2x2 does not fit: 3 columns against 2 rows. The exact message is checked, and
    // both operands keep their shape and stored entries.
    const SparseMatrix left(2, 3);
    const SparseMatrix right(2);
    EXPECT_THROW_WITH(
        left.matrix_multply_on_left(right), std::runtime_error,
        "Error.\n\t<Code Pos> MatrixInterface matrix_multply_on_left\n\t<Request> col_total() == "
        "other.row_total() \n\t<Problem>Here,col_total() != other.row_total()\n");
    EXPECT_EQ(left.col_total(), 3U);
    EXPECT_EQ(stored_count(right), 2U);
}

TEST(SparseSubsystemMatrix, ConvertExamples) {
    Eigen::MatrixXcd x(2, 2);
    x << 0, 1, 1, 0;
    Eigen::MatrixXcd x_on_qubit_1 = Eigen::MatrixXcd::Zero(4, 4);
    x_on_qubit_1(0, 1) = x_on_qubit_1(1, 0) = x_on_qubit_1(2, 3) = x_on_qubit_1(3, 2) = 1;
    // X on the second of two qubits: 1 moves to 0 and 3 moves to 2. The result is stored densely
    // (all 16 entries) with tag 5.
    const SparseMatrix extended = from_dense(x).convert({1}, {0, 1});
    EXPECT_EQ(to_dense(extended), x_on_qubit_1);
    EXPECT_EQ(extended.kind_tag(), 5);
    EXPECT_EQ(stored_count(extended), 16U);

    std::mt19937_64 rng(3);
    const Eigen::MatrixXcd m = random_sparse_dense(4, 4, rng);
    // Reversing the order of two qubits exchanges basis indices 1 (01) and 2 (10), so rows and
    // columns of `m` are permuted by {0,2,1,3}.
    const std::vector<Eigen::Index> swapped = {0, 2, 1, 3};
    Eigen::MatrixXcd exchanged(4, 4);
    for (Eigen::Index r = 0; r < 4; ++r) {
        for (Eigen::Index c = 0; c < 4; ++c) {
            exchanged(r, c) = m(swapped[static_cast<size_t>(r)], swapped[static_cast<size_t>(c)]);
        }
    }
    EXPECT_EQ(to_dense(from_dense(m).convert({1, 0}, {0, 1})), exchanged);

    // Converting to the same order returns the same values, but now stores all 16 entries.
    const SparseMatrix same = from_dense(m).convert({0, 1}, {0, 1});
    EXPECT_EQ(to_dense(same), m);
    EXPECT_EQ(stored_count(same), 16U);
}

TEST(SparseSubsystemMatrix, ConvertMatchesBitwiseReferenceOnRandomOrders) {
    std::mt19937_64 rng(7);
    for (int trial = 0; trial < 40; ++trial) {
        // Trial sizes cycle through 1 to 4 qubits. `target` is a shuffled 0..n-1, and `self` is a
        // shuffled, non-empty prefix of it. The matrix side is 2^|self|, and the result side is
        // 2^n.
        const size_t n = 1 + trial % 4;
        Qubits target(n);
        std::iota(target.begin(), target.end(), size_t{0});
        std::shuffle(target.begin(), target.end(), rng);
        Qubits self = target;
        std::shuffle(self.begin(), self.end(), rng);
        self.resize(1 + static_cast<size_t>(rng() % n));
        const auto side = Eigen::Index{1} << self.size();
        const Eigen::MatrixXcd m = random_sparse_dense(side, side, rng);
        const SparseMatrix converted = from_dense(m).convert(self, target);
        EXPECT_EQ(converted.row_total(), size_t{1} << n);
        EXPECT_EQ(to_dense(converted), reference_convert(m, self, target)) << "trial " << trial;
    }
}

TEST(SparseSubsystemMatrix, ConvertRefusesBadSubsystemLists) {
    const SparseMatrix one_qubit(2);
    const std::string self_empty =
        "Error: \t<Code Pos> : MatrixInterface Matrix::convert\n\t<Requirement>: The input param self "
        "shouldn't be "
        "0.\n\t<Problem>: Here, it's 0.\n";
    // Both lists empty give the `self` message, so `self` is checked before `target`.
    EXPECT_THROW_WITH(one_qubit.convert({}, {}), std::runtime_error, self_empty);
    EXPECT_THROW_WITH(one_qubit.convert({}, {0}), std::runtime_error, self_empty);
    EXPECT_THROW_WITH(
        one_qubit.convert({0}, {}), std::runtime_error,
        "Error: \t<Code Pos> : MatrixInterface Matrix::convert\n\t<Requirement>: The input param "
        "target shouldn't be 0.\n\t<Problem>: Here, it's 0.\n");

    struct BadCase {
        Qubits self;
        Qubits target;
        size_t side;
    };
    const std::vector<BadCase> cases = {
        {{0}, {0, 2}, 2},        // target is not 0 .. n-1
        {{0}, {1, 1}, 2},        // target repeats a qubit
        {{2}, {0, 1}, 2},        // self outside target
        {{0, 0}, {0, 1}, 4},     // self repeats a qubit
        {{0, 1, 2}, {0, 1}, 8},  // self longer than target
        {{0}, {0, 1}, 4},        // matrix side is not 2^self.size()
    };
    for (const auto& c : cases) {
        EXPECT_THROW(SparseMatrix(c.side).convert(c.self, c.target), std::runtime_error);
    }
}

TEST(SparseSubsystemMatrix, ReorderIndexExamples) {
    const SparseMatrix unused;
    // Two subsystems, each with 2 rows and 2 columns. The last argument is a default-built matrix
    // passed along with every call.
    const SparseMatrix::SubsystemDims qubits(2, {2, 2});
    using Pair = std::pair<size_t, size_t>;
    // B = (0,1) with row index 1 means r0 = 0 and r1 = 1. In A = (1,0) the row is 2·r1 + r0 = 2,
    // and the column is worked out the same way, giving (2,2). When both orders are the same, the
    // index comes back unchanged: (3,2).
    EXPECT_EQ(SparseMatrix::get_A_idx_of_element_from_A_to_B_using_same_subsystems_with_different_kron_order(
                  {1, 0}, {0, 1}, 1, 1, qubits, unused),
              Pair(2, 2));
    EXPECT_EQ(SparseMatrix::get_A_idx_of_element_from_A_to_B_using_same_subsystems_with_different_kron_order(
                  {0, 1}, {0, 1}, 3, 2, qubits, unused),
              Pair(3, 2));

    // Mixed radix: subsystem 0 has 2 rows and 3 columns, subsystem 1 has 3 rows and 2 columns. In order
    // B = (0, 1) the row index is 3 r0 + r1 and the column index 2 c0 + c1; in A = (1, 0) it is 2 r1 + r0
    // and 3 c1 + c0.
    const SparseMatrix::SubsystemDims mixed = {{2, 3}, {3, 2}};
    for (size_t r0 = 0; r0 < 2; ++r0) {
        for (size_t r1 = 0; r1 < 3; ++r1) {
            for (size_t c0 = 0; c0 < 3; ++c0) {
                for (size_t c1 = 0; c1 < 2; ++c1) {
                    EXPECT_EQ(
                        SparseMatrix::
                            get_A_idx_of_element_from_A_to_B_using_same_subsystems_with_different_kron_order(
                                {1, 0}, {0, 1}, 3 * r0 + r1, 2 * c0 + c1, mixed, unused),
                        Pair(2 * r1 + r0, 3 * c1 + c0));
                }
            }
        }
    }
}

TEST(SparseSubsystemMatrix, ReorderIndexRefusesBadOrdersAndZeroTotals) {
    const SparseMatrix unused;
    const SparseMatrix::SubsystemDims qubits(2, {2, 2});
    const auto reorder = [&](const Qubits& a, const Qubits& b, const SparseMatrix::SubsystemDims& dims) {
        return SparseMatrix::get_A_idx_of_element_from_A_to_B_using_same_subsystems_with_different_kron_order(
            a, b, 0, 0, dims, unused);
    };
    // Refused: an A order naming subsystem 2, which does not exist; a B order repeating 1; orders
    // of different lengths; and a subsystem with zero rows.
    EXPECT_THROW(reorder({0, 2}, {0, 1}, qubits), std::runtime_error);
    EXPECT_THROW(reorder({0, 1}, {1, 1}, qubits), std::runtime_error);
    EXPECT_THROW(reorder({0}, {0, 1}, qubits), std::runtime_error);
    EXPECT_THROW(reorder({0, 1}, {0, 1}, {{2, 2}, {0, 2}}), std::runtime_error);
}

}  // namespace
