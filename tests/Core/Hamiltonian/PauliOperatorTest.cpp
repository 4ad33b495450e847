/*
 * Checks PauliOperator, which keeps its terms under integer indices starting at 1. It merges terms
 * that have the same letters, drops any term whose coefficient becomes exactly zero, and hands
 * freed indices out again. The storage tests trace how indices are reused. The construction tests
 * cover letter texts, dictionaries and tuples. The algebra tests compare sums, products, scalings
 * and tensor products with dense matrices built by DensePauliOracle, while index_map and
 * expect_no_zero_coefficient read indexed_terms to check the stored layout and the rules every
 * result must keep.
 */
#include <gtest/gtest.h>

#include "Core/Hamiltonian/PauliOperator.h"
#include "DensePauliOracle.h"

using Vantor3::PauliOperator;
using Vantor3::HamiltonianPauli::PauliTerm;
using Complex = std::complex<double>;
using DensePauliOracle::dense;

namespace {

// index -> compact text of the term stored there
std::map<size_t, std::string> index_map(const PauliOperator& op) {
    // An ordered map keeps the comparisons independent of the iteration order of indexed_terms.
    std::map<size_t, std::string> texts;
    for (const auto& [index, term] : op.indexed_terms()) texts[index] = term.compact_str();
    return texts;
}

// Besides exact-zero coefficients, this also checks that every stored term carries the operator's
// own max qubit index.
void expect_no_zero_coefficient(const PauliOperator& op) {
    for (const auto& [index, term] : op.indexed_terms()) {
        EXPECT_FALSE(term.coef().real() == 0.0 && term.coef().imag() == 0.0) << "index " << index;
        EXPECT_EQ(term.get_max_qbit_idx(), op.max_qbit_idx()) << "index " << index;
    }
}

}  // namespace

// X9 with coefficient 0 is dropped without widening the operator, so max_qbit_idx stays 0. Two
// pushes of X0 merge into index 1 with coefficient 2. Subtracting 2 cancels it exactly and empties
// the operator, and the next term takes the freed index 1 again.
TEST(PauliOperatorStorage, ZeroTermsAreNeverStored) {
    PauliOperator op;
    op.push_back(PauliTerm("X9", 0.0));
    EXPECT_TRUE(op.indexed_terms().empty());
    EXPECT_EQ(op.max_qbit_idx(), 0u);

    op.push_back(PauliTerm("X0", 1.0));
    op.push_back(PauliTerm("X0", 1.0));
    EXPECT_EQ(index_map(op), (std::map<size_t, std::string>{{1, "X0"}}));
    EXPECT_EQ(op.indexed_terms().at(1).coef(), Complex(2.0));

    op.update_by_sub(PauliTerm("X0", 2.0));
    EXPECT_TRUE(op.indexed_terms().empty());
    op.push_back(PauliTerm("Z1", 1.0));
    EXPECT_EQ(index_map(op), (std::map<size_t, std::string>{{1, "Z1"}}));
}

// X0..X4 take indices 1..5, and removing X1 then X4 frees 2 and then 5. Freed indices work as a
// stack: Z0 gets 5, Z1 gets 2, and Z2, with none left, gets the fresh index 6.
TEST(PauliOperatorStorage, FreedIndicesAreReusedLastFirst) {
    PauliOperator op(std::vector<std::string>{"X0", "X1", "X2", "X3", "X4"}, {1.0, 1.0, 1.0, 1.0, 1.0});
    op.update_by_sub(PauliTerm("X1", 1.0));
    op.update_by_sub(PauliTerm("X4", 1.0));
    op += PauliOperator(std::vector<std::string>{"Z0", "Z1", "Z2"}, {1.0, 1.0, 1.0});
    EXPECT_EQ(index_map(op), (std::map<size_t, std::string>{
                                 {1, "X0"}, {2, "Z1"}, {3, "X2"}, {4, "X3"}, {5, "Z0"}, {6, "Z2"}}));
}

// Scaling by zero removes X0, X1 and X2 and frees 1, 2 and 3 in that order, leaving 3 on top. Z0
// therefore takes 3 and Z1 takes 2.
TEST(PauliOperatorStorage, MultiplyingByZeroFreesIndicesInAscendingOrder) {
    PauliOperator op(std::vector<std::string>{"X0", "X1", "X2"}, {1.0, 1.0, 1.0});
    op *= Complex(0.0, 0.0);
    EXPECT_TRUE(op.indexed_terms().empty());
    op.push_back(PauliTerm("Z0", 1.0));
    op.push_back(PauliTerm("Z1", 1.0));
    EXPECT_EQ(index_map(op), (std::map<size_t, std::string>{{3, "Z0"}, {2, "Z1"}}));
}

// The copy carries the freed index 1 along, so the same push gives Z3 index 1 in both operators.
TEST(PauliOperatorStorage, CopiesHandOutIndicesLikeTheOriginal) {
    PauliOperator op(std::vector<std::string>{"X0", "X1"}, {1.0, 1.0});
    op.update_by_sub(PauliTerm("X0", 1.0));
    PauliOperator copy = op;
    copy.push_back(PauliTerm("Z3", 1.0));
    op.push_back(PauliTerm("Z3", 1.0));
    EXPECT_EQ(index_map(copy), index_map(op));
    EXPECT_EQ(index_map(copy), (std::map<size_t, std::string>{{1, "Z3"}, {2, "X1"}}));
}

// Pushing Z4 widens every term to max index 4, the earlier X0 included. Widening to 6 again
// updates all terms, while narrowing to 5 throws.
TEST(PauliOperatorStorage, MaxQubitIndexIsSharedByEveryTerm) {
    PauliOperator op(std::vector<std::string>{"X0"}, {1.0});
    op.push_back(PauliTerm("Z4", 1.0));
    op.push_back(PauliTerm("Y1", 1.0));
    EXPECT_EQ(op.max_qbit_idx(), 4u);
    expect_no_zero_coefficient(op);

    op.set_max_qbit_idx(6);
    expect_no_zero_coefficient(op);
    EXPECT_THROW(op.set_max_qbit_idx(5), std::runtime_error);
    EXPECT_EQ(op.max_qbit_idx(), 6u);  // a refused value changes nothing
    expect_no_zero_coefficient(op);
}

TEST(PauliOperatorConstruction, FromLetterTextsMapsStringsAndTuples) {
    EXPECT_EQ(index_map(PauliOperator("Y")), (std::map<size_t, std::string>{{1, "Y0"}}));
    EXPECT_EQ(index_map(PauliOperator("I")), (std::map<size_t, std::string>{{1, ""}}));
    EXPECT_THROW(PauliOperator("XY"), std::runtime_error);

    const PauliOperator from_map(std::unordered_map<std::string, Complex>{{"X0 Z1", 0.5}, {"Y2", 2.0}});
    EXPECT_EQ(from_map.data_dict_complex_coeff(),
              (std::unordered_map<std::string, Complex>{{"X0 Z1", 0.5}, {"Y2", 2.0}}));

    // A text without a coefficient is parsed and dropped; extra coefficients are ignored.
    EXPECT_EQ(index_map(PauliOperator(std::vector<std::string>{"X0", "Z1"}, {1.0})),
              (std::map<size_t, std::string>{{1, "X0"}}));
    EXPECT_EQ(index_map(PauliOperator(std::vector<std::string>{"X0"}, {1.0, 2.0})),
              (std::map<size_t, std::string>{{1, "X0"}}));
    // A text with no coefficient is still parsed, so its bad letter Q still throws.
    EXPECT_THROW(PauliOperator(std::vector<std::string>{"X0", "Q1"}, {1.0}), std::runtime_error);

    // With the flag set, letter positions are reversed: in XZ the last letter Z lands on qubit 0
    // and X on qubit 1. Without the flag, position i is qubit i.
    EXPECT_EQ(index_map(PauliOperator(std::vector<std::string>{"XZ"}, {1.0}, true)),
              (std::map<size_t, std::string>{{1, "Z0 X1"}}));
    EXPECT_EQ(index_map(PauliOperator(std::vector<std::string>{"XZ"}, {1.0}, false)),
              (std::map<size_t, std::string>{{1, "X0 Z1"}}));
    EXPECT_EQ(index_map(PauliOperator(std::vector<std::string>{"XY", "Z"}, {1.0}, false)),
              (std::map<size_t, std::string>{{1, "X0 Y1"}}));
    // Identity letters store nothing but still count for width, so XII has max index 2.
    const PauliOperator padded(std::vector<std::string>{"XII"}, {1.0}, false);
    EXPECT_EQ(index_map(padded), (std::map<size_t, std::string>{{1, "X0"}}));
    EXPECT_EQ(padded.max_qbit_idx(), 2u);
    // The comma and the space are skipped as letters yet still take positions 1 and 2, so Z lands
    // on qubit 3.
    EXPECT_EQ(index_map(PauliOperator(std::vector<std::string>{"X, Z"}, {1.0}, false)),
              (std::map<size_t, std::string>{{1, "X0 Z3"}}));

    // A tuple pairs each letter with a qubit. XY on qubits 0 and 0 multiplies to iZ0, and the
    // unused second qubit 7 of the Z tuple is ignored.
    const PauliOperator from_tuples(
        std::vector<PauliOperator::TermTuple>{{"XY", {0, 0}, 1.0}, {"Z", {3, 7}, 2.0}});
    EXPECT_EQ(from_tuples.data_3tuple_list_complex_coeff(),
              (std::vector<PauliOperator::TermTuple>{{"Z", {0}, Complex(0.0, 1.0)}, {"Z", {3}, 2.0}}));
    // Giving fewer qubits than letters surfaces as the std::out_of_range of the standard library's
    // checked vector access, and the message is libstdc++'s.
    try {
        PauliOperator short_qubits(std::vector<PauliOperator::TermTuple>{{"XY", {0}, 1.0}});
        FAIL() << "accepted fewer qubits than letters";
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()),
                  "vector::_M_range_check: __n (which is 1) >= this->size() (which is 1)");
    }
}

// Term order does not matter, and coefficients within a small tolerance match (2 vs 2.00001), but
// 2.1 does not. A different max qubit index or different letters also make operators unequal.
TEST(PauliOperatorEquality, IgnoresOrderAndSmallDifferences) {
    PauliOperator a(std::vector<std::string>{"X0", "Z1"}, {1.0, 2.0});
    PauliOperator b(std::vector<std::string>{"Z1", "X0"}, {2.00001, 1.0});
    EXPECT_TRUE(a == b);
    b.set_max_qbit_idx(3);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == PauliOperator(std::vector<std::string>{"X0", "Z1"}, {1.0, 2.1}));
    EXPECT_FALSE(a == PauliOperator(std::vector<std::string>{"X0", "Y1"}, {1.0, 2.0}));
    EXPECT_TRUE(PauliOperator() == PauliOperator());
}

TEST(PauliOperatorScalars, DivisionAndIdentityShifts) {
    PauliOperator op(std::vector<std::string>{"X0", "Z1"}, {1.0, Complex(0.0, 2.0)});
    const PauliOperator before = op;
    // Division by zero throws before any term changes, so both the indices and the values still
    // equal the saved copy.
    try {
        op.update_by_divide(Complex(0.0, 0.0));
        FAIL() << "divided by zero";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "\nError: \t<Code Pos> : PauliOperator::update_by_divide\n\t<Requirement>: Can't divide 0. The "
            "scalar must be no zero.\n\t<Problem>:Here, The scalar equals 0.\n");
    }
    EXPECT_EQ(index_map(op), index_map(before));
    EXPECT_TRUE(op == before);
    // Dividing by i gives 1/i = -i for X0 and 2i/i = 2 for Z1.
    EXPECT_EQ((op / Complex(0.0, 1.0)).data_3tuple_list_complex_coeff(),
              (std::vector<PauliOperator::TermTuple>{{"X", {0}, Complex(0.0, -1.0)}, {"Z", {1}, 2.0}}));

    // Adding a scalar adds an identity term, listed under the empty text. Adding -2 cancels it so
    // the entry disappears, and subtracting zero stores nothing, which leaves the original indices
    // in place.
    op += Complex(2.0, 0.0);
    EXPECT_EQ(op.data_dict_complex_coeff().at(""), Complex(2.0));
    op += Complex(-2.0, 0.0);
    EXPECT_FALSE(op.data_dict_complex_coeff().contains(""));
    op -= Complex(0.0, 0.0);
    EXPECT_EQ(index_map(op), index_map(before));
}

// The size_t form of ^ is a tensor power. Both x ^ 0 and x ^ 1 leave x as it is, while x ^ 3 lays
// three copies on qubits 0, 1 and 2 with coefficient 2^3 = 8.
TEST(PauliOperatorAlgebra, PowersAndTensorProducts) {
    const PauliOperator x(PauliTerm("X0", 2.0));
    EXPECT_TRUE((x ^ size_t{0}) == x);
    EXPECT_TRUE((x ^ size_t{1}) == x);
    const PauliOperator cube = x ^ size_t { 3 };
    EXPECT_EQ(cube.data_3tuple_list_complex_coeff(),
              (std::vector<PauliOperator::TermTuple>{{"XXX", {0, 1, 2}, 8.0}}));
    EXPECT_EQ(cube.max_qbit_idx(), 2u);

    // An operator tensor places the right operand above the left, so Z moves to qubit 1.
    const PauliOperator xz = PauliOperator("X") ^ PauliOperator("Z");
    EXPECT_EQ(index_map(xz), (std::map<size_t, std::string>{{1, "X0 Z1"}}));
    EXPECT_EQ(xz.max_qbit_idx(), 1u);
}

TEST(PauliOperatorAlgebra, ProductsCancelExactly) {
    const PauliOperator x_plus_y(std::vector<std::string>{"X0", "Y0"}, {1.0, 1.0});
    const PauliOperator x_minus_y(std::vector<std::string>{"X0", "Y0"}, {1.0, -1.0});
    const PauliOperator product = x_plus_y * x_minus_y;  // I - XY + YX - I
    // XY = iZ and YX = -iZ, so the middle terms give -2iZ. The two identity terms cancel exactly
    // and leave no stored zero.
    EXPECT_EQ(product.data_3tuple_list_complex_coeff(),
              (std::vector<PauliOperator::TermTuple>{{"Z", {0}, Complex(0.0, -2.0)}}));
    expect_no_zero_coefficient(product);
}

// Each compound assignment receives the operator itself as its right operand. op *= op is checked
// against the squared 4x4 dense matrix on 2 qubits.
TEST(PauliOperatorAlgebra, SelfAliasingOperations) {
    PauliOperator op(std::vector<std::string>{"X0", "Z1"}, {1.0, 2.0});
    const PauliOperator original = op;
    op += op;
    EXPECT_TRUE(op == original * Complex(2.0));
    op -= op;
    EXPECT_TRUE(op.indexed_terms().empty());
    op = original;
    op *= op;
    EXPECT_TRUE(dense(op, 2).isApprox(dense(original, 2) * dense(original, 2), 1e-12));
}

TEST(PauliOperatorAlgebra, RandomOperatorsAgreeWithDenseMatrices) {
    // The fixed seed keeps the 30 rounds repeatable; each operand has 1 to 6 qubits and 1 to 6
    // random terms.
    std::mt19937_64 rng(7);
    for (int round = 0; round < 30; ++round) {
        const size_t na = 1 + rng() % 6;
        const size_t nb = 1 + rng() % 6;
        const auto spec_a = DensePauliOracle::random_terms(rng, na, 1 + rng() % 6);
        const auto spec_b = DensePauliOracle::random_terms(rng, nb, 1 + rng() % 6);
        const PauliOperator a = DensePauliOracle::build(spec_a, na);
        const PauliOperator b = DensePauliOracle::build(spec_b, nb);
        // build is given na, so the operator's width is na qubits even when no random term touches
        // the top qubit.
        ASSERT_EQ(a.max_qbit_idx(), na - 1);
        // Both dense references are widened to the larger width n so their matrices have the same
        // size.
        const size_t n = std::max(na, nb);
        const DensePauliOracle::Matrix da = dense(spec_a, n);
        const DensePauliOracle::Matrix db = dense(spec_b, n);
        EXPECT_TRUE(dense(a, n).isApprox(da, 1e-12));

        const PauliOperator sum = a + b;
        const PauliOperator difference = a - b;
        const PauliOperator product = a * b;
        const Complex c(0.75, -1.5);
        const PauliOperator scaled = c * a;
        EXPECT_EQ(sum.max_qbit_idx(), n - 1);
        EXPECT_TRUE(dense(sum, n).isApprox(da + db, 1e-12));
        EXPECT_TRUE(dense(difference, n).isApprox(da - db, 1e-12));
        EXPECT_TRUE(dense(product, n).isApprox(da * db, 1e-12));
        EXPECT_TRUE(dense(scaled, n).isApprox(c * da, 1e-12));
        EXPECT_TRUE(dense(a / c, n).isApprox(da / c, 1e-12));
        EXPECT_TRUE(dense(-a, n).isApprox(-da, 1e-12));
        // A scalar shift adds c times the identity of the full width.
        EXPECT_TRUE(dense(a + c, n).isApprox(
            da + c * DensePauliOracle::Matrix::Identity(da.rows(), da.cols()), 1e-12));
        EXPECT_TRUE(dense(a - c, n).isApprox(
            da - c * DensePauliOracle::Matrix::Identity(da.rows(), da.cols()), 1e-12));
        for (const PauliOperator* result : {&sum, &difference, &product, &scaled})
            expect_no_zero_coefficient(*result);

        // Subtracting an operator from itself must leave no stored terms at all, not terms with
        // zero coefficients.
        EXPECT_TRUE((a - a).indexed_terms().empty());
        EXPECT_TRUE(dense(sum - b, n).isApprox(da, 1e-12));

        // The tensor product has na + nb qubits, so it is only tried up to 6 qubits, which is at
        // most a 64x64 dense matrix.
        if (na + nb <= 6) {
            const PauliOperator tensor = a ^ b;
            // An empty operand has no terms to widen, so the width is only checked when both
            // operands have terms.
            if (!a.indexed_terms().empty() && !b.indexed_terms().empty()) {
                EXPECT_EQ(tensor.max_qbit_idx(), na + nb - 1);
            }
            // a occupies the low qubits, so b is the left Kronecker factor.
            const DensePauliOracle::Matrix expected =
                Eigen::kroneckerProduct(dense(spec_b, nb), dense(spec_a, na));
            EXPECT_TRUE(dense(tensor, na + nb).isApprox(expected, 1e-12));
            expect_no_zero_coefficient(tensor);
        }
    }
}

// Each in-place operation must equal its value form. update_by_add and update_by_multiply return
// the operator so the next call can chain. Adding then subtracting b, or multiplying then dividing
// by 2i, returns a within the equality tolerance.
TEST(PauliOperatorAlgebra, InPlaceFormsMatchValueForms) {
    std::mt19937_64 rng(11);
    const auto spec_a = DensePauliOracle::random_terms(rng, 3, 4);
    const auto spec_b = DensePauliOracle::random_terms(rng, 2, 3);
    const PauliOperator a = DensePauliOracle::build(spec_a, 3);
    const PauliOperator b = DensePauliOracle::build(spec_b, 2);
    PauliOperator op = a;
    op *= b;
    EXPECT_TRUE(op == a * b);
    op = a;
    op ^= b;
    EXPECT_TRUE(op == (a ^ b));
    op = a;
    op ^= size_t{2};
    EXPECT_TRUE(op == (a ^ size_t{2}));
    op = a;
    op.update_by_add(b).update_by_sub(b);
    EXPECT_TRUE(op == a);
    op = a;
    op.update_by_multiply(Complex(0.0, 2.0)).update_by_divide(Complex(0.0, 2.0));
    EXPECT_TRUE(op == a);
}

TEST(PauliOperatorStorage, VeryLongKeysCopyCompareAndDestroy) {
    // A qubit index in the millions makes a key of hundreds of thousands of words, and an index path
    // just as deep.
    PauliOperator op(std::vector<std::string>{"X6400000", "Z0"}, {1.0, 2.0});
    // At two key bits per qubit, X6400000 sits at bit 12800000, in word 200000 of the key.
    // Removing that term and pushing it back restores equality with the copy.
    const PauliOperator copy = op;
    EXPECT_TRUE(copy == op);
    op.update_by_sub(PauliTerm("X6400000", 1.0));
    EXPECT_FALSE(copy == op);
    op.push_back(PauliTerm("X6400000", 1.0));
    EXPECT_TRUE(copy == op);
}
