/*
 * Checks the NoiseUtils helpers that the noise code builds on: probability checks and products,
 * flat column-major matrix products and Kronecker tensors, matrix comparison, simplification and
 * composition of Kraus lists, qubit counts, Pauli weight tables, and small vector and gate-kind
 * utilities. Results on flat matrices are converted to dense Matrix values and compared with the
 * superoperators, completeness sums and channel actions from the test helpers. This lets each
 * identity be tried on random inputs from fixed-seed engines as well as on hand-built cases.
 * Refusals are matched by the exact message that error_text returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Core/Noise/KrausOracle.h"
#include "Core/Noise/NoiseUtils.h"

using namespace Vantor3;
using namespace KrausOracle;
using NoiseUtils::operator*;

namespace {
// Absolute entrywise tolerance; inputs are standard normal, so rounding in 2x2 and 4x4 products
// stays far below it.
constexpr double kTol = 1e-12;

// Shapes are asserted first because Eigen's subtraction needs equal shapes, and ASSERT returns
// from this helper early; then the largest absolute entry of the difference is compared, and both
// matrices are printed on failure.
void expect_matrix_near(const Matrix& actual, const Matrix& expected, double tol = kTol) {
    ASSERT_EQ(actual.rows(), expected.rows());
    ASSERT_EQ(actual.cols(), expected.cols());
    EXPECT_LT((actual - expected).cwiseAbs().maxCoeff(), tol) << "actual\n"
                                                              << actual << "\nexpected\n"
                                                              << expected;
}

// Each entry takes two draws, real part first, since braced initialisation evaluates left to
// right; every call advances the shared engine, so the order of calls fixes the values.
Matrix random_matrix(Eigen::Index d, std::mt19937_64& engine) {
    std::normal_distribution<double> normal;
    Matrix m(d, d);
    for (Eigen::Index i = 0; i < m.size(); ++i) {
        m.data()[i] = {normal(engine), normal(engine)};
    }
    return m;
}
}  // namespace

TEST(NoiseUtilsProbabilities, SumMustBeOneWithinSinglePrecisionEpsilon) {
    struct Case {
        std::vector<double> probs;
        bool accepted;
    };
    // The accepted band around 1 lies between 1e-7 and 2e-7. An empty list sums to 0, and a NaN
    // entry makes the sum NaN, so both are refused.
    const std::vector<Case> cases = {
        {{1.0}, true},
        {{0.5, 0.5 + 1e-7}, true},
        {{0.5, 0.5 - 1e-7}, true},
        {{0.5, 0.5 + 2e-7}, false},
        {{0.25, 0.25}, false},
        {{}, false},
        {{std::nan(""), 1.0}, false},
    };
    for (const auto& c : cases) {
        // error_text yields "no error" when the call returns normally and the message otherwise;
        // the list size is streamed only to tell cases apart on failure.
        const std::string text = error_text([&] { NoiseUtils::assert_probs_equal_to_one(c.probs); });
        EXPECT_EQ(text, c.accepted ? "no error" : "The sum of probabilities is not equal to 1")
            << c.probs.size();
    }
}

TEST(NoiseUtilsProbabilities, TensorProbsAreOuterProductsFirstOuter) {
    // The first list's index varies slowest: 0.25 times each 0.5 gives 0.125 twice, then 0.75
    // times each 0.5 gives 0.375 twice.
    EXPECT_EQ(NoiseUtils::get_tensor_probs({0.25, 0.75}, {0.5, 0.5}),
              (std::vector<double>{0.125, 0.125, 0.375, 0.375}));
    EXPECT_EQ(error_text([] {
                  NoiseUtils::get_tensor_probs({0.5, 0.6}, {1.0, 0.0});
              }),
              "The sum of probabilities is not equal to 1");
    // Both lists sum to 1 here, so the refusal comes from the lengths alone.
    EXPECT_EQ(error_text([] { NoiseUtils::get_tensor_probs({1.0}, {0.5, 0.5}); }), "probs size error");
}

TEST(NoiseUtilsFlatMatrices, ProductIsSecondOperatorAfterFirstInColumnMajorLayout) {
    std::mt19937_64 engine(11);
    for (Eigen::Index d : {2, 4}) {
        const Matrix a = random_matrix(d, engine);
        const Matrix b = random_matrix(d, engine);
        // The flat product of a and b comes back as b·a: the right operand acts after the left
        // one.
        expect_matrix_near(from_column_major(to_column_major(a) * to_column_major(b)), b * a);
    }
}

TEST(NoiseUtilsFlatMatrices, TensorIsKroneckerProductInEitherLayout) {
    // Z⊗X is [[X, 0], [0, -X]], so the ones sit at (1,0) and (0,1) and the minus ones at (3,2) and
    // (2,3). Column-major index col·4+row gives 1, 4, 11 and 14. The matrix is symmetric, so
    // row-major order gives the same list.
    const Flat z{1.0, 0.0, 0.0, -1.0};
    const Flat x{0.0, 1.0, 1.0, 0.0};
    Flat expected(16, 0.0);
    expected[1] = expected[4] = 1.0;
    expected[11] = expected[14] = -1.0;
    EXPECT_EQ(NoiseUtils::tensor(z, x), expected);

    std::mt19937_64 engine(12);
    const Matrix a = random_matrix(2, engine);
    const Matrix b = random_matrix(2, engine);
    expect_matrix_near(from_column_major(NoiseUtils::tensor(to_column_major(a), to_column_major(b))),
                       kron(a, b));
    // A 2x2 factor with a 4x4 one gives 8x8, so the factors need not share a size.
    const Matrix c = random_matrix(4, engine);
    expect_matrix_near(from_column_major(NoiseUtils::tensor(to_column_major(a), to_column_major(c))),
                       kron(a, c));
}

TEST(NoiseUtilsFlatMatrices, OperandsThatAreNotSquareOrDifferInSizeAreRefused) {
    const Flat two(4, 1.0);
    const Flat three(9, 1.0);
    const Flat ragged(5, 1.0);
    // 4 and 9 entries are square but differ in dimension, and 5 entries have no square dimension
    // at all. The 3x3 product at the end shows the rule is square and equal, not a power of two.
    EXPECT_THROW(two * three, std::invalid_argument);
    EXPECT_THROW(three * two, std::invalid_argument);
    EXPECT_THROW(ragged * ragged, std::invalid_argument);
    EXPECT_THROW(NoiseUtils::tensor(ragged, two), std::invalid_argument);
    EXPECT_THROW(NoiseUtils::tensor(two, ragged), std::invalid_argument);
    EXPECT_EQ((three * three).size(), 9u);
}

TEST(NoiseUtilsFlatMatrices, MatrixEqualComparesPartsWithinEpsilon) {
    // a holds 1 and i. Real and imaginary parts are each compared within a bound between 1e-7 and
    // 2e-7, and a length difference gives false rather than an error.
    const Flat a{1.0, {0.0, 1.0}};
    EXPECT_TRUE(NoiseUtils::matrix_equal(a, Flat{1.0 + 1e-7, {0.0, 1.0 - 1e-7}}));
    EXPECT_FALSE(NoiseUtils::matrix_equal(a, Flat{1.0 + 2e-7, {0.0, 1.0}}));
    EXPECT_FALSE(NoiseUtils::matrix_equal(a, Flat{1.0, {0.0, 1.0 + 2e-7}}));
    EXPECT_FALSE(NoiseUtils::matrix_equal(a, Flat{1.0}));
}

TEST(NoiseUtilsOptimize, MergesAndDropsAsDocumented) {
    struct Case {
        const char* name;
        FlatList input;
        FlatList expected;
    };
    const double r5 = std::sqrt(5.0);
    const std::vector<Case> cases = {
        {"parallel identities merge", {{1, 0, 0, 1}, {2, 0, 0, 2}}, {{r5, 0, 0, r5}}},
        {"zero matrix dropped", {{0, 0, 0, 0}, {0, 1, 1, 0}}, {{0, 1, 1, 0}}},
        {"all below epsilon", {{1e-8, 0, 0, 0}, {0, {0, -1e-8}, 0, 0}}, {}},
        {"empty matrix dropped", {{}, {0, 1, 1, 0}}, {{0, 1, 1, 0}}},
        {"Z kept apart from I", {{1, 0, 0, 1}, {1, 0, 0, -1}}, {{1, 0, 0, 1}, {1, 0, 0, -1}}},
        {"negative kept apart", {{0, 1, 1, 0}, {0, -1, -1, 0}}, {{0, 1, 1, 0}, {0, -1, -1, 0}}},
        {"first of group keeps its place",
         {{0, 1, 1, 0}, {1, 0, 0, 1}, {0, 3, 3, 0}, {0, 0, 0, 0}, {2, 0, 0, 2}},
         {{0, std::sqrt(10.0), std::sqrt(10.0), 0}, {r5, 0, 0, r5}}},
    };
    // Simplification works in place on a copy, and matrix_equal is used because the merged factors
    // are irrational.
    for (const auto& c : cases) {
        FlatList actual = c.input;
        NoiseUtils::optimize_karus_matrices(actual);
        ASSERT_EQ(actual.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_TRUE(NoiseUtils::matrix_equal(actual[i], c.expected[i])) << c.name << " matrix " << i;
        }
    }
}

TEST(NoiseUtilsOptimize, LeavesTheChannelUnchanged) {
    std::mt19937_64 engine(13);
    for (Eigen::Index d : {2, 4}) {
        FlatList kraus = random_channel(d, 3, engine);
        // Duplicates up to positive factors and a zero matrix, which the simplification removes.
        kraus.push_back(to_column_major(0.5 * from_column_major(kraus[0])));
        kraus.push_back(to_column_major(2.0 * from_column_major(kraus[1])));
        kraus.push_back(Flat(static_cast<size_t>(d * d), 0.0));
        // Taking the superoperator before simplifying shows that merging and dropping preserve the
        // channel itself, not only the count.
        const Matrix before = superoperator(kraus);
        NoiseUtils::optimize_karus_matrices(kraus);
        // Three remain because the random matrices are not multiples of each other.
        EXPECT_EQ(kraus.size(), 3u);
        expect_matrix_near(superoperator(kraus), before);
    }
}

TEST(NoiseUtilsCompose, ComposedListIsTheSecondChannelAfterTheFirst) {
    std::mt19937_64 engine(14);
    for (Eigen::Index d : {2, 4}) {
        const FlatList x = random_channel(d, 2, engine);
        const FlatList y = random_channel(d, 3, engine);
        const FlatList composed = NoiseUtils::get_compose_karus_matrices(x, y);
        // The composed list acts as y after x, hence S(y)·S(x); identity completeness shows trace
        // preservation survives composition.
        expect_matrix_near(superoperator(composed), superoperator(y) * superoperator(x));
        expect_matrix_near(completeness(composed), Matrix::Identity(d, d));
    }
}

TEST(NoiseUtilsCompose, EmptySideGivesTheOtherListUnsimplified) {
    const FlatList x{{0, 1, 1, 0}, {0, 2, 2, 0}};
    // x holds X and 2X, which simplification would merge, so getting x back unchanged shows an
    // empty side returns before any simplification.
    EXPECT_EQ(NoiseUtils::get_compose_karus_matrices({}, x), x);
    EXPECT_EQ(NoiseUtils::get_compose_karus_matrices(x, {}), x);
    EXPECT_TRUE(NoiseUtils::get_compose_karus_matrices({}, {}).empty());
}

TEST(NoiseUtilsTensorMatrices, ProductChannelIsKroneckerOfSuperoperatorsOnTwoQubits) {
    std::mt19937_64 engine(15);
    const FlatList x = random_channel(2, 2, engine);
    const FlatList y = random_channel(2, 3, engine);
    const FlatList product = NoiseUtils::get_tensor_matrices(x, y);
    // 2 times 3 matrices give 6 products, all kept.
    EXPECT_EQ(product.size(), 6u);
    expect_matrix_near(completeness(product), Matrix::Identity(4, 4));
    // On a product state the channel acts factor by factor.
    const Matrix rho_a = random_density(2, engine);
    const Matrix rho_b = random_density(2, engine);
    expect_matrix_near(apply_channel(product, kron(rho_a, rho_b)),
                       kron(apply_channel(x, rho_a), apply_channel(y, rho_b)));
}

TEST(NoiseUtilsTensorMatrices, OnlyOneQubitMatricesAreAccepted) {
    const FlatList one{{1, 0, 0, 1}};
    const FlatList two{Flat(16, 0.5)};
    // A 16-entry matrix on either side is refused.
    EXPECT_EQ(error_text([&] { NoiseUtils::get_tensor_matrices(one, two); }), "karus matrices size error");
    EXPECT_EQ(error_text([&] { NoiseUtils::get_tensor_matrices(two, one); }), "karus matrices size error");
}

TEST(NoiseUtilsQubitNum, FromTheCommonMatrixSize) {
    // The count follows the shared matrix size: 4 entries give 1 and 16 give 2. Nine entries also
    // give 1 instead of an error, while an empty list or mixed sizes are refused.
    EXPECT_EQ(NoiseUtils::get_karus_error_qubit_num({Flat(4)}), 1u);
    EXPECT_EQ(NoiseUtils::get_karus_error_qubit_num({Flat(16), Flat(16)}), 2u);
    EXPECT_EQ(NoiseUtils::get_karus_error_qubit_num({Flat(9)}), 1u);
    EXPECT_EQ(error_text([] { NoiseUtils::get_karus_error_qubit_num({}); }), "karus matrices is empty");
    EXPECT_EQ(error_text([] {
                  NoiseUtils::get_karus_error_qubit_num({Flat(4), Flat(16)});
              }),
              "matrices param error");
}

TEST(NoiseUtilsPauliTables, TensorMapConcatenatesKeysAndMultipliesWeights) {
    const PauliWeights a{{"X", 0.2}, {"I", 0.8}};
    // Keys concatenate left then right and weights multiply, so XX is 0.2·0.2 = 0.04 and II is
    // 0.8·0.8 = 0.64. Keys of different length combine too: X with ZY gives XZY.
    const PauliWeights product = NoiseUtils::tensor_map(a, a);
    ASSERT_EQ(product.size(), 4u);
    EXPECT_DOUBLE_EQ(product.at("XX"), 0.04);
    EXPECT_DOUBLE_EQ(product.at("XI"), 0.16);
    EXPECT_DOUBLE_EQ(product.at("IX"), 0.16);
    EXPECT_DOUBLE_EQ(product.at("II"), 0.64);
    const PauliWeights ordered = NoiseUtils::tensor_map({{"X", 1.0}}, {{"ZY", 0.5}});
    EXPECT_DOUBLE_EQ(ordered.at("XZY"), 0.5);
}

TEST(NoiseUtilsMisc, UniqueVectorAndRotationKinds) {
    std::vector<size_t> v{3, 1, 3, 0, 1};
    // unique_vector sorts ascending and drops repeats in place.
    NoiseUtils::unique_vector(v);
    EXPECT_EQ(v, (std::vector<size_t>{0, 1, 3}));
    // Every enum value from 0 through 58 is cast and checked; only 16, 17, 18 and 29 count as
    // rotations.
    for (int value = 0; value <= 58; ++value) {
        const auto type = static_cast<GateType>(value);
        EXPECT_EQ(NoiseUtils::is_rotation_gate(type),
                  value == 16 || value == 17 || value == 18 || value == 29)
            << value;
    }
}
