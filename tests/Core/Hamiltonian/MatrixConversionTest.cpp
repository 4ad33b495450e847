/*
 * Tests the conversions between real matrices and PauliOperator: construction from a matrix
 * (directly or through Hamiltonian), transPauliOperatorToMatrix, the MatrixToPauli helpers and
 * reverse_qbit_order. transPauliOperatorToMatrix yields the transpose of DensePauliOracle's
 * Kronecker sum, so a matrix goes into an operator and comes back unchanged.
 * DensePauliOracle::dense of that operator gives the transposed input. Inputs that are not 2^n
 * square, contain NaN or infinity, or exceed the supported index range are refused with fixed
 * messages.
 */
#include <gtest/gtest.h>

#include <limits>

#include <random>

#include "Core/Hamiltonian/Hamiltonian.h"
#include "Core/Hamiltonian/MatrixToPauli.h"
#include "DensePauliOracle.h"

using Vantor3::Hamiltonian;
using Vantor3::PauliOperator;
using Vantor3::reverse_qbit_order;
using Vantor3::transPauliOperatorToMatrix;
using Vantor3::HamiltonianPauli::MatrixToPauli;
using Vantor3::HamiltonianPauli::PauliTerm;
using Complex = std::complex<double>;

namespace {

using Listed = std::vector<std::pair<std::string, Complex>>;

// The terms in index order as (compact text, coefficient).
Listed listed(const PauliOperator& op) {
    // Follows indexed_terms() order, so the comparisons below also fix the order in which terms
    // are emitted.
    Listed terms;
    for (const auto& [index, term] : op.indexed_terms()) terms.emplace_back(term.compact_str(), term.coef());
    return terms;
}

// Entries are uniform in [-1, 1]; the symmetric form adds the transpose, so its entries lie in
// [-2, 2].
Eigen::MatrixXd random_real(std::mt19937_64& rng, Eigen::Index dim, bool symmetric) {
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Eigen::MatrixXd m(dim, dim);
    for (Eigen::Index r = 0; r < dim; ++r) {
        for (Eigen::Index c = 0; c < dim; ++c) m(r, c) = value(rng);
    }
    if (symmetric) m = (m + m.transpose()).eval();
    return m;
}

}  // namespace

TEST(PauliMatrixConversion, SmallMatricesGiveTheirTermsInEmissionOrder) {
    Eigen::MatrixXd symmetric(2, 2);
    symmetric << 1, 2, 2, 3;
    Eigen::MatrixXd upper(2, 2);
    upper << 0, 1, 0, 0;
    const Eigen::MatrixXd diagonal = Eigen::Vector4d(1, 2, 3, 4).asDiagonal();

    struct Case {
        const char* name;
        Eigen::MatrixXd matrix;
        Listed expected;
    };
    const std::vector<Case> cases = {
        {"symmetric", symmetric, {{"X0", 2.0}, {"", 2.0}, {"Z0", -1.0}}},
        {"one upper entry", upper, {{"X0", 0.5}, {"Y0", Complex(0.0, -0.5)}}},
        {"diagonal, Z0 Z1 sums to exactly 0", diagonal, {{"", 2.5}, {"Z0", -0.5}, {"Z1", -1.0}}},
        {"zero", Eigen::MatrixXd::Zero(4, 4), {}},
        {"identity", Eigen::MatrixXd::Identity(4, 4), {{"", 1.0}}},
    };
    for (const Case& c : cases) {
        const PauliOperator op(c.matrix);
        EXPECT_EQ(listed(op), c.expected) << c.name;
        if (!c.expected.empty()) {
            // For a nonempty result, the top qubit is log2(rows) - 1; for example, 4 rows give 1.
            EXPECT_EQ(op.max_qbit_idx(), static_cast<size_t>(std::log2(c.matrix.rows())) - 1) << c.name;
            EXPECT_TRUE(transPauliOperatorToMatrix(op).isApprox(c.matrix.cast<Complex>(), 1e-14)) << c.name;
        }
    }
}

// The operator's state-vector matrix is the transpose of the input; the dense matrix gives the input back.
TEST(PauliMatrixConversion, RandomRealMatricesRoundTrip) {
    std::mt19937_64 rng(2024);
    for (size_t n = 1; n <= 5; ++n) {
        for (const bool symmetric : {true, false}) {
            const Eigen::MatrixXd m = random_real(rng, Eigen::Index{1} << n, symmetric);
            const PauliOperator op(m);
            EXPECT_EQ(op.max_qbit_idx(), n - 1);
            // For each n from 1 to 5 and both kinds of matrix, the Kronecker sum is the transpose
            // of the input while transPauliOperatorToMatrix returns the input itself, including on
            // the Hamiltonian path.
            EXPECT_TRUE(DensePauliOracle::dense(op, n).isApprox(m.transpose().cast<Complex>(), 1e-12))
                << "n = " << n << ", symmetric = " << symmetric;
            EXPECT_TRUE(transPauliOperatorToMatrix(op).isApprox(m.cast<Complex>(), 1e-12))
                << "n = " << n << ", symmetric = " << symmetric;
            EXPECT_TRUE(
                transPauliOperatorToMatrix(Hamiltonian(m).paulis()).isApprox(m.cast<Complex>(), 1e-12));
        }
    }
}

// A Pauli string with an odd number of Y letters is imaginary and antisymmetric, so a real
// symmetric matrix can only use strings with an even Y count, and with real coefficients.
TEST(PauliMatrixConversion, SymmetricMatricesHaveNoOddYStrings) {
    std::mt19937_64 rng(7);
    const PauliOperator op(random_real(rng, 8, true));
    for (const auto& [index, term] : op.indexed_terms()) {
        size_t y_count = 0;
        for (const auto& letter : term.paulis()) y_count += letter.is_Y() ? 1 : 0;
        EXPECT_EQ(y_count % 2, 0u) << term.compact_str();
        EXPECT_EQ(term.coef().imag(), 0.0) << term.compact_str();
    }
}

TEST(PauliMatrixConversion, DenseMatrixIsTheTransposedKroneckerSum) {
    std::mt19937_64 rng(99);
    for (size_t n = 1; n <= 4; ++n) {
        const auto specs = DensePauliOracle::random_terms(rng, n, 6);
        const PauliOperator op = DensePauliOracle::build(specs, n);
        // Built terms, not decomposed ones: this pins the transpose relation for arbitrary complex
        // coefficients.
        const Eigen::MatrixXcd expected = DensePauliOracle::dense(specs, n).transpose();
        EXPECT_TRUE(transPauliOperatorToMatrix(op).isApprox(expected, 1e-14)) << "n = " << n;
    }

    Eigen::MatrixXcd y(2, 2);
    y << 0, Complex(0, 1), Complex(0, -1), 0;
    // Y0 with coefficient 1 gives [[0, i], [-i, 0]], the transpose of the textbook Y. In the
    // upper-entry case above, the Y0 coefficient -0.5i therefore rebuilds entry (0,1) as 0.5 +
    // (-0.5i)(i) = 1.
    EXPECT_EQ(transPauliOperatorToMatrix(PauliOperator(PauliTerm("Y0", 1.0))), y);
    const Eigen::MatrixXcd two_z1 = Eigen::Vector4cd(2, 2, -2, -2).asDiagonal();
    // Z1 sets the high bit of the index, so its signs are (+,+,-,-), scaled by 2.
    EXPECT_EQ(transPauliOperatorToMatrix(PauliOperator(PauliTerm("Z1", 2.0))), two_z1);
    // An operator with no terms gives a 2 x 2 zero matrix, not an empty one.
    EXPECT_EQ(transPauliOperatorToMatrix(PauliOperator()), Eigen::MatrixXcd::Zero(2, 2));
}

TEST(PauliMatrixConversion, DenseMatrixRefusesOperatorsBeyondItsIndexRange) {
    // Z40 would need a 2^41-dimensional matrix, and it is refused with invalid_argument.
    EXPECT_THROW(transPauliOperatorToMatrix(PauliOperator(PauliTerm("Z40", 1.0))), std::invalid_argument);
}

TEST(PauliMatrixConversion, NonPowerOfTwoSquareMatricesAreRefused) {
    // The shapes 3 x 3, 2 x 4, 0 x 0 and 1 x 1 are all refused, the 1 x 1 case because it spans no
    // qubit. Both construction paths must give the same message.
    const std::vector<Eigen::MatrixXd> bad = {Eigen::MatrixXd::Ones(3, 3), Eigen::MatrixXd::Ones(2, 4),
                                              Eigen::MatrixXd(0, 0), Eigen::MatrixXd::Ones(1, 1)};
    for (const Eigen::MatrixXd& m : bad) {
        for (const bool through_hamiltonian : {false, true}) {
            try {
                if (through_hamiltonian) {
                    Hamiltonian h(m);
                } else {
                    PauliOperator op(m);
                }
                ADD_FAILURE() << m.rows() << " x " << m.cols() << " was accepted";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "The input matrix is not a 2^n-dimensional square matrix!");
            }
        }
    }
}

TEST(PauliMatrixConversion, NonFiniteEntriesAreRefused) {
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        Eigen::MatrixXd m = Eigen::MatrixXd::Identity(4, 4);
        // A single bad entry in an otherwise valid 4 x 4 matrix is enough, on either path.
        m(2, 1) = bad;
        for (const bool through_hamiltonian : {false, true}) {
            try {
                if (through_hamiltonian) {
                    Hamiltonian h(m);
                } else {
                    PauliOperator op(m);
                }
                ADD_FAILURE() << bad << " was accepted";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "The input matrix has an entry that is NaN or infinite!");
            }
        }
    }
}

TEST(PauliMatrixConversion, DecomposerDigitsAndSigns) {
    // These expected vectors pin the digit order and padding each helper uses; the decomposition
    // depends on both.
    EXPECT_EQ(MatrixToPauli::ASCII2BIN(0), (std::vector<int>{0}));
    EXPECT_EQ(MatrixToPauli::ASCII2BIN(6), (std::vector<int>{0, 1, 1}));
    const auto [row, column] = MatrixToPauli::convert2FullBinaryIndex(3, 1, 6);
    EXPECT_EQ(row, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(column, (std::vector<int>{1, 1, 0}));
    // Sign t is (-1)^popcount(t AND 5) for the row 1 0 1.
    EXPECT_EQ(MatrixToPauli::convert2Coefficient({1, 0, 1}, {0, 0, 0}),
              (std::vector<int>{1, -1, 1, -1, -1, 1, -1, 1}));
    // A third vector shorter than the other two is refused.
    EXPECT_THROW(MatrixToPauli::convert2PauliOperator({1, 0}, {0, 0}, {0}), std::invalid_argument);

    Eigen::MatrixXd upper(2, 2);
    upper << 0, 1, 0, 0;
    const MatrixToPauli decomposition(upper);
    // getQMcoe holds -0.5 for the Y0 string, whose term coefficient is i. Their product, -0.5i, is
    // the coefficient listed for this matrix above.
    EXPECT_EQ(decomposition.getQMcoe(), (std::vector<double>{0.5, -0.5}));
    ASSERT_EQ(decomposition.getQMcir().size(), 2u);
    EXPECT_EQ(decomposition.getQMcir()[1].compact_str(), "Y0");
    EXPECT_EQ(decomposition.getQMcir()[1].coef(), Complex(0.0, 1.0));
}

TEST(PauliMatrixConversion, ReverseQubitOrderMirrorsTheOperator) {
    Eigen::MatrixXd two = Eigen::MatrixXd::Zero(2, 2);
    two << 1, 2, 3, 4;
    // A 2 x 2 matrix covers one qubit, so reversing the order changes nothing.
    EXPECT_EQ(reverse_qbit_order(two), two);

    Eigen::MatrixXd four(4, 4);
    for (int k = 0; k < 16; ++k) four(k / 4, k % 4) = k;
    Eigen::MatrixXd swapped = four;
    // With two qubits, reversing the order swaps index 1 (01) with index 2 (10) in both rows and
    // columns, while 0 and 3 stay put.
    swapped.row(1).swap(swapped.row(2));
    swapped.col(1).swap(swapped.col(2));
    EXPECT_EQ(reverse_qbit_order(four), swapped);

    // Mirroring every letter's qubit q to n - 1 - q permutes the dense matrix the same way.
    std::mt19937_64 rng(5);
    const size_t n = 3;
    const auto specs = DensePauliOracle::random_terms(rng, n, 5);
    auto mirrored = specs;
    for (auto& spec : mirrored) {
        std::map<size_t, char> letters;
        for (const auto& [q, letter] : spec.letters) letters[n - 1 - q] = letter;
        spec.letters = letters;
    }
    const Eigen::MatrixXcd matrix = transPauliOperatorToMatrix(DensePauliOracle::build(specs, n));
    EXPECT_TRUE(reverse_qbit_order(matrix).isApprox(
        transPauliOperatorToMatrix(DensePauliOracle::build(mirrored, n)), 1e-14));
    // Reversal is its own inverse, exactly.
    EXPECT_EQ(reverse_qbit_order(reverse_qbit_order(matrix)), matrix);
}

TEST(PauliMatrixConversion, ReverseQubitOrderRefusesOtherShapes) {
    const std::string text =
        "<Code Pos>Vantor3::reverse_qbit_order\n"
        "<Requirement>The input matrix src'shape should be (2^N,2^N),where N>=1 and N<=sizeof(size_t) \n"
        "<Problem>The input matrix src'shape isn't (2^N,2^N).\n";
    // 1 x 1 has no qubit, and 3 x 3, 2 x 4 and 0 x 0 are not 2^N square. 512 x 512 is refused
    // while 256 x 256 is accepted below, which pins the upper size limit the function enforces.
    const std::vector<std::pair<Eigen::Index, Eigen::Index>> shapes = {
        {1, 1}, {3, 3}, {2, 4}, {0, 0}, {512, 512}};
    for (const auto& [rows, cols] : shapes) {
        try {
            reverse_qbit_order(Eigen::MatrixXd::Zero(rows, cols).eval());
            ADD_FAILURE() << rows << " x " << cols << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), text);
        }
        // The complex overload refuses the same shapes.
        EXPECT_THROW(reverse_qbit_order(Eigen::MatrixXcd::Zero(rows, cols).eval()), std::runtime_error);
    }
    EXPECT_NO_THROW(reverse_qbit_order(Eigen::MatrixXd::Zero(256, 256).eval()));
}
