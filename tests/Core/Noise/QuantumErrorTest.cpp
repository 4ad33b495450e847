/*
 * Tests QuantumError, which holds Pauli weights, a Kraus list or both. It covers construction and
 * its refusals, replacing the Kraus list, composing, expanding and tensoring errors, building
 * Kraus operations for given qubits, and drawing error circuits. Kraus results are checked against
 * superoperators, completeness sums and channel actions on random density matrices. Draws use the
 * shared noise_circuit_engine, which the draw fixture reseeds so the sequences repeat. Many
 * refusals are also checked to leave the error unchanged and to be echoed to stderr after the
 * calling function's name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <variant>

#include "Core/Noise/ErrorFactories.h"
#include "Core/Noise/KrausOracle.h"
#include "Core/Noise/NoiseRandom.h"
#include "Core/Noise/QuantumError.h"

using namespace Vantor3;
using namespace KrausOracle;

namespace {
constexpr double kTol = 1e-12;

// Only rows are asserted; every matrix compared here is square, so equal rows also mean equal
// columns.
void expect_matrix_near(const Matrix& actual, const Matrix& expected, double tol = kTol) {
    ASSERT_EQ(actual.rows(), expected.rows());
    EXPECT_LT((actual - expected).cwiseAbs().maxCoeff(), tol) << "actual\n"
                                                              << actual << "\nexpected\n"
                                                              << expected;
}

// The drawn Pauli string as letters per qubit position, 'I' where no gate was placed.
std::string drawn_letters(const std::vector<QGate>& gates, const std::vector<size_t>& qubits) {
    // Positions with no gate keep 'I'. Each gate's first target is looked up in qubits, and its
    // name's first letter is written there; a target outside qubits makes at() throw.
    std::string letters(qubits.size(), 'I');
    for (const auto& gate : gates) {
        const auto position =
            std::find(qubits.begin(), qubits.end(), gate.target_qubits().at(0)) - qubits.begin();
        letters.at(static_cast<size_t>(position)) = gate.name().at(0);
    }
    return letters;
}

class NoiseQuantumErrorDraws : public testing::Test {
  protected:
    // Reseeding before each draw test makes the drawn sequences, and so the statistical bounds,
    // repeat from run to run.
    void SetUp() override { noise_circuit_engine().seed(20240611); }
};
}  // namespace

TEST(NoiseQuantumErrorConstruction, PauliFormFromWeights) {
    // The count comes from the key length, 2 for "XZ". An error built from weights holds no Kraus
    // list, and an empty table is refused.
    const QuantumError error(PauliWeights{{"XZ", 0.1}, {"II", 0.9}});
    EXPECT_EQ(error.qubit_num(), 2u);
    EXPECT_EQ(error.error_type(), NoiseOpType::PAULI_OPS);
    EXPECT_EQ(error.error_ops(), (PauliWeights{{"XZ", 0.1}, {"II", 0.9}}));
    EXPECT_TRUE(error.karus_matrices().empty());
    EXPECT_EQ(error_text([] { QuantumError(PauliWeights{}); }), "quantum error ops is empty.");
}

TEST(NoiseQuantumErrorConstruction, LettersOutsideXYZIAreRefusedAndReported) {
    // Lower case, a foreign letter, a trailing space and a digit are each refused. stderr is
    // captured because the refusal is also written there, and only the line's end is compared.
    for (const char* key : {"x", "XA", "Z ", "1"}) {
        testing::internal::CaptureStderr();
        const std::string text = error_text([&] { QuantumError(PauliWeights{{"X", 0.5}, {key, 0.5}}); });
        const std::string line = testing::internal::GetCapturedStderr();
        EXPECT_EQ(text, "quantum error ops in [X, Y, Z, I]") << key;
        EXPECT_TRUE(line.ends_with(" QuantumError quantum error ops in [X, Y, Z, I]\n")) << line;
    }
}

TEST(NoiseQuantumErrorConstruction, KrausFormFromMatrices) {
    // Kraus form takes its count from the matrix size and leaves error_ops empty. Completeness is
    // not required: a 0.25-filled 4x4 beside a zero matrix is accepted.
    const QuantumError one(FlatList{{1, 0, 0, 1}});
    EXPECT_EQ(one.qubit_num(), 1u);
    EXPECT_EQ(one.error_type(), NoiseOpType::KARUS_MATRICES);
    EXPECT_TRUE(one.error_ops().empty());
    EXPECT_EQ(QuantumError(FlatList{Flat(16, 0.25), Flat(16, 0.0)}).qubit_num(), 2u);
    EXPECT_EQ(error_text([] { QuantumError(FlatList{}); }), "karus matrices is empty");
    EXPECT_EQ(error_text([] { QuantumError(FlatList{Flat(4), Flat(16)}); }), "matrices param error");
}

// The weights are those of one draw: a negative one, or a zero sum, leaves no meaningful distribution.
TEST(NoiseQuantumErrorConstruction, WeightsMustBeNonNegativeWithAPositiveSum) {
    for (const PauliWeights& bad : std::vector<PauliWeights>{
             {{"X", -0.5}, {"I", 1.5}}, {{"X", 1.0}, {"I", -1.0}}, {{"X", 0.0}, {"I", 0.0}}, {{"Z", 0.0}}}) {
        // These refusals are std::invalid_argument specifically: a negative weight even when the
        // sum is 1, and an all-zero table.
        EXPECT_EQ(test_support::error_text<std::invalid_argument>([&] { QuantumError{bad}; }),
                  "quantum error weights must be non-negative, with a positive sum");
    }
    // A zero weight beside a positive one is fine, and the weights need not sum to 1.
    EXPECT_EQ(QuantumError(PauliWeights{{"X", 0.0}, {"I", 2.0}}).qubit_num(), 1u);
    // The letter check comes first: 'Q' with weight -1 reports the letter message.
    EXPECT_EQ(error_text([] { QuantumError(PauliWeights{{"Q", -1.0}}); }), "quantum error ops in [X, Y, Z, I]");
}

TEST(NoiseQuantumErrorConstruction, NonFiniteWeightsAndEntriesAreRefused) {
    // NaN and both infinities are tried as a weight and as the real and imaginary parts of a Kraus
    // entry.
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_EQ(test_support::error_text<std::invalid_argument>([bad] {
                      QuantumError(PauliWeights{{"X", bad}, {"I", 1.0}});
                  }),
                  "quantum error weights must be finite numbers");
        EXPECT_EQ(test_support::error_text<std::invalid_argument>([bad] {
                      QuantumError(FlatList{{1, 0, 0, bad}});
                  }),
                  "karus matrices entries must be finite numbers");
        EXPECT_EQ(test_support::error_text<std::invalid_argument>([bad] {
                      QuantumError(FlatList{{1, 0, std::complex<double>(0.0, bad), 1}});
                  }),
                  "karus matrices entries must be finite numbers");

        // set_karus_matrices validates before storing, so the damping list survives a refused
        // call.
        QuantumError damping = amplitude_damping_error(0.2);
        const FlatList before = damping.karus_matrices();
        EXPECT_EQ(test_support::error_text<std::invalid_argument>([&] {
                      damping.set_karus_matrices({{bad, 0, 0, 1}});
                  }),
                  "karus matrices entries must be finite numbers");
        EXPECT_EQ(damping.karus_matrices(), before);
    }
    // An endless gate time is refused by its own name, before damping and dephasing meet as infinity
    // minus infinity in the matrices.
    EXPECT_EQ(error_text([] { decoherence_error(1.0, 2.0, HUGE_VAL); }), "t must be a finite number.");
}

// Zero matrices give every branch weight zero on every state: a run could never draw one. A set that is
// merely incomplete still draws a branch on some states and stays accepted.
TEST(NoiseQuantumErrorConstruction, KrausSetsOfZeroMatricesAreRefusedWithoutChange) {
    const std::string all_zero = "karus matrices are all zero, so no branch can ever be drawn";
    // The last set holds 1e-8 and -1e-8·i, the same entries the simplification drops as below
    // epsilon, so it too counts as all zero.
    const FlatList zero_sets[] = {{Flat(4, 0.0)},
                                  {Flat(16, 0.0)},
                                  {Flat(4, 0.0), Flat(4, 0.0), Flat(4, 0.0)},
                                  {{1e-8, 0, 0, std::complex<double>(0, -1e-8)}}};
    for (const FlatList& zeros : zero_sets) {
        EXPECT_EQ(test_support::error_text<std::invalid_argument>([&] { QuantumError{zeros}; }), all_zero);
        QuantumError damping = amplitude_damping_error(0.2);
        const FlatList before = damping.karus_matrices();
        EXPECT_EQ(test_support::error_text<std::invalid_argument>([&] { damping.set_karus_matrices(zeros); }),
                  all_zero);
        EXPECT_EQ(damping.karus_matrices(), before);
        EXPECT_EQ(damping.qubit_num(), 1u);
    }
    // The stored list equals the input exactly, so the constructor does not simplify: the zero
    // matrix in the last set survives beside a 1e-6 entry large enough to count.
    const FlatList incomplete_sets[] = {{{0, 0, 0, 1}}, {{0.5, 0, 0, 0}}, {Flat(4, 0.0), {0, 0, 1e-6, 0}}};
    for (const FlatList& incomplete : incomplete_sets) {
        EXPECT_EQ(QuantumError(incomplete).karus_matrices(), incomplete);
    }
}

// |0><1| composed with itself, and Kronecker products whose entries fall below the simplification's
// tolerance, leave no matrix: the combined error could draw no branch.
TEST(NoiseQuantumErrorCombination, CombinationsWhoseProductsAllVanishAreRefused) {
    const std::string all_zero = "karus matrices are all zero, so no branch can ever be drawn";
    // {0,0,1,0} in column-major order sets entry (0,1), |0><1|. In tiny⊗tiny the only entry is
    // 1e-4·1e-4 = 1e-8.
    const QuantumError lower(FlatList{{0, 0, 1, 0}});
    const QuantumError tiny(FlatList{{1e-4, 0, 0, 0}});
    EXPECT_EQ(test_support::error_text<std::invalid_argument>([&] { lower.compose(lower); }), all_zero);
    EXPECT_EQ(test_support::error_text<std::invalid_argument>([&] { lower.expand(lower); }), all_zero);
    EXPECT_EQ(test_support::error_text<std::invalid_argument>([&] { tiny.tensor(tiny); }), all_zero);
    // Captureless lambdas convert to the plain function pointer, so one loop can run each in-place
    // call on a copy and check the copy is unchanged.
    struct InPlace {
        const QuantumError& original;
        void (*combine)(QuantumError&);
    };
    for (const InPlace& c : {InPlace{lower, [](QuantumError& e) { e.compose_inplace(); }},
                             InPlace{tiny, [](QuantumError& e) { e.tensor_inplace(); }}}) {
        QuantumError unchanged = c.original;
        EXPECT_EQ(test_support::error_text<std::invalid_argument>([&] { c.combine(unchanged); }), all_zero);
        EXPECT_EQ(unchanged.karus_matrices(), c.original.karus_matrices());
        EXPECT_EQ(unchanged.qubit_num(), 1u);
    }
    // |1><0| after |0><1| is the projector on |1>, and either one's product with a larger matrix survives.
    EXPECT_EQ(lower.compose(QuantumError(FlatList{{0, 1, 0, 0}})).karus_matrices(), (FlatList{{0, 0, 0, 1}}));
    // 1e-4 times 1 stays above the tolerance, so one matrix remains.
    EXPECT_EQ(tiny.tensor(QuantumError(FlatList{{1, 0, 0, 0}})).karus_matrices().size(), 1u);
}

TEST(NoiseQuantumErrorConstruction, SetKarusMatricesKeepsFormAndRefusesWithoutChange) {
    // Replacing the list sets the count to 2 but keeps the PAULI_OPS form. An empty list is
    // allowed here, unlike in the constructor, and leaves the count at 2.
    QuantumError error(PauliWeights{{"X", 1.0}});
    error.set_karus_matrices({Flat(16, 0.25)});
    EXPECT_EQ(error.qubit_num(), 2u);
    EXPECT_EQ(error.error_type(), NoiseOpType::PAULI_OPS);
    error.set_karus_matrices({});
    EXPECT_EQ(error.qubit_num(), 2u);
    EXPECT_TRUE(error.karus_matrices().empty());

    QuantumError damping = amplitude_damping_error(0.2);
    const FlatList before = damping.karus_matrices();
    EXPECT_EQ(error_text([&] { damping.set_karus_matrices({Flat(4), Flat(16)}); }), "matrices param error");
    EXPECT_EQ(damping.karus_matrices(), before);
    EXPECT_EQ(damping.qubit_num(), 1u);
}

TEST(NoiseQuantumErrorCombination, TwoQubitKarusMatricesActOnEachQubit) {
    std::mt19937_64 engine(31);
    const QuantumError damping = amplitude_damping_error(0.3);
    // The pair list is complete, and on a product state it acts as the one-qubit channel on each
    // factor.
    const FlatList pair = damping.two_qubit_karus_matrices();
    expect_matrix_near(completeness(pair), Matrix::Identity(4, 4));
    const Matrix a = random_density(2, engine);
    const Matrix b = random_density(2, engine);
    const FlatList one = damping.karus_matrices();
    expect_matrix_near(apply_channel(pair, kron(a, b)), kron(apply_channel(one, a), apply_channel(one, b)));
}

TEST(NoiseQuantumErrorCombination, ComposeAndExpandEqualProductsOfSuperoperators) {
    std::mt19937_64 engine(32);
    for (Eigen::Index d : {2, 4}) {
        const QuantumError first(random_channel(d, 2, engine));
        const QuantumError second(random_channel(d, 3, engine));
        const Matrix s_first = superoperator(first.karus_matrices());
        const Matrix s_second = superoperator(second.karus_matrices());
        // compose applies its argument after this error, hence s_second·s_first; the result holds
        // no weights.
        const QuantumError composed = first.compose(second);
        EXPECT_EQ(composed.error_type(), NoiseOpType::KARUS_MATRICES);
        EXPECT_TRUE(composed.error_ops().empty());
        expect_matrix_near(superoperator(composed.karus_matrices()), s_second * s_first);

        QuantumError twice = first;
        // With no argument, compose_inplace and expand_inplace both combine the error with itself,
        // giving the square.
        twice.compose_inplace();
        expect_matrix_near(superoperator(twice.karus_matrices()), s_first * s_first);
        QuantumError twice_again = first;
        twice_again.expand_inplace();
        expect_matrix_near(superoperator(twice_again.karus_matrices()), s_first * s_first);
    }
    const QuantumError damping = amplitude_damping_error(0.4);
    const QuantumError flip = pauli_x_error(0.2);
    // expand runs the other way: damping.expand(flip) applies flip first, so its superoperator is
    // S(damping)·S(flip).
    const Matrix expanded = superoperator(damping.expand(flip).karus_matrices());
    expect_matrix_near(expanded,
                       superoperator(damping.karus_matrices()) * superoperator(flip.karus_matrices()));
}

TEST(NoiseQuantumErrorCombination, ComposingEqualPauliChannelsMergesParallelProducts) {
    const FlatList composed = pauli_z_error(0.3).compose(pauli_z_error(0.3)).karus_matrices();
    ASSERT_EQ(composed.size(), 2u);
    const double identity_factor = std::sqrt(0.7 * 0.7 + 0.3 * 0.3);
    const double z_factor = std::sqrt(2 * 0.21);
    EXPECT_TRUE(NoiseUtils::matrix_equal(composed[0], Flat{identity_factor, 0, 0, identity_factor}));
    EXPECT_TRUE(NoiseUtils::matrix_equal(composed[1], Flat{z_factor, 0, 0, -z_factor}));
}

TEST(NoiseQuantumErrorCombination, CompositionErrors) {
    const QuantumError one = amplitude_damping_error(0.1);
    const QuantumError two(FlatList{Flat(16, 0.25)});
    const QuantumError weights_only(PauliWeights{{"X", 0.1}, {"I", 0.9}});
    // compose needs equal counts, while expand refuses a two-qubit operand even when both sides
    // match.
    EXPECT_EQ(error_text([&] { one.compose(two); }), "compose qubit num error");
    EXPECT_EQ(error_text([&] { two.expand(two); }), "expand qubit num error");
    EXPECT_EQ(error_text([&] { one.expand(two); }), "expand qubit num error");
    // A Pauli error made from weights alone has no Kraus list to compose.
    EXPECT_EQ(error_text([&] { one.compose(weights_only); }), "karus matrices is empty");
    EXPECT_EQ(error_text([&] { weights_only.expand(one); }), "karus matrices is empty");
    // A failed in-place compose keeps both the weights and the form.
    QuantumError unchanged = weights_only;
    EXPECT_EQ(error_text([&] { unchanged.compose_inplace(); }), "karus matrices is empty");
    EXPECT_EQ(unchanged.error_ops(), weights_only.error_ops());
    EXPECT_EQ(unchanged.error_type(), NoiseOpType::PAULI_OPS);
}

TEST(NoiseQuantumErrorCombination, TensorOfPauliFactoryErrorsCarriesBothForms) {
    std::mt19937_64 engine(33);
    const QuantumError x = pauli_x_error(0.2);
    const QuantumError z = pauli_z_error(0.4);
    // Weights multiply per letter pair, each with its complement: XZ = 0.2·0.4 = 0.08 and II =
    // 0.8·0.6 = 0.48. The two Kraus lists also tensor into four 16-entry matrices.
    const QuantumError product = x.tensor(z);
    EXPECT_EQ(product.qubit_num(), 2u);
    EXPECT_EQ(product.error_type(), NoiseOpType::PAULI_OPS);
    EXPECT_EQ(product.error_ops().size(), 4u);
    EXPECT_NEAR(product.error_ops().at("XZ"), 0.08, kTol);
    EXPECT_NEAR(product.error_ops().at("XI"), 0.12, kTol);
    EXPECT_NEAR(product.error_ops().at("IZ"), 0.32, kTol);
    EXPECT_NEAR(product.error_ops().at("II"), 0.48, kTol);
    ASSERT_EQ(product.karus_matrices().size(), 4u);
    EXPECT_EQ(product.karus_matrices()[0].size(), 16u);
    const Matrix a = random_density(2, engine);
    const Matrix b = random_density(2, engine);
    expect_matrix_near(apply_channel(product.karus_matrices(), kron(a, b)),
                       kron(apply_channel(x.karus_matrices(), a), apply_channel(z.karus_matrices(), b)));

    const QuantumError damping = amplitude_damping_error(0.3);
    // Two one-qubit Kraus errors tensor into exactly the two_qubit_karus_matrices list, order
    // included.
    const QuantumError kraus_product = damping.tensor(damping);
    EXPECT_EQ(kraus_product.error_type(), NoiseOpType::KARUS_MATRICES);
    EXPECT_EQ(kraus_product.qubit_num(), 2u);
    EXPECT_EQ(kraus_product.karus_matrices(), damping.two_qubit_karus_matrices());
}

TEST(NoiseQuantumErrorCombination, TensorOfWeightsAloneHasNoKrausList) {
    const QuantumError weights_only(PauliWeights{{"Y", 1.0}});
    const QuantumError product = weights_only.tensor(pauli_x_error(0.5));
    EXPECT_EQ(product.qubit_num(), 2u);
    EXPECT_TRUE(product.karus_matrices().empty());
    EXPECT_EQ(product.error_ops().size(), 2u);
    EXPECT_DOUBLE_EQ(product.error_ops().at("YX"), 0.5);

    QuantumError doubled(PauliWeights{{"XZ", 1.0}});
    // Tensoring weights with themselves doubles the key, so the count goes from 2 to 4; the
    // one-qubit limit of Kraus tensoring does not apply.
    doubled.tensor_inplace();
    EXPECT_EQ(doubled.qubit_num(), 4u);
    EXPECT_EQ(doubled.error_ops(), (PauliWeights{{"XZXZ", 1.0}}));
}

TEST(NoiseQuantumErrorCombination, TensorErrorsLeaveTheErrorUnchanged) {
    const QuantumError pauli = pauli_x_error(0.1);
    const QuantumError kraus = amplitude_damping_error(0.1);
    const QuantumError two(FlatList{Flat(16, 0.25)});
    // Pauli and Kraus forms do not mix, and Kraus tensoring takes one-qubit operands only.
    EXPECT_EQ(error_text([&] { pauli.tensor(kraus); }), "tensor error_type error");
    EXPECT_EQ(error_text([&] { two.tensor(kraus); }), "tensor qubit num error");
    EXPECT_EQ(error_text([&] { kraus.tensor(two); }), "tensor qubit num error");
    QuantumError unchanged = two;
    // The in-place form reports the size message and keeps the two-qubit list and count.
    EXPECT_EQ(error_text([&] { unchanged.tensor_inplace(); }), "karus matrices size error");
    EXPECT_EQ(unchanged.qubit_num(), 2u);
    EXPECT_EQ(unchanged.karus_matrices(), two.karus_matrices());
}

TEST(NoiseQuantumErrorKarus, KrausOperationMatchesTheQubitCount) {
    const QuantumError damping = amplitude_damping_error(0.25);
    // On one qubit the list passes through. On two, a one-qubit error becomes K⊗K, and the
    // unsorted order {1, 0} is kept as given.
    const Karus single = damping.error_karus({4});
    EXPECT_EQ(single.qubits(), (std::vector<size_t>{4}));
    EXPECT_EQ(single.karus_matrices(), damping.karus_matrices());

    // On two qubits a one-qubit channel acts on each: K (x) K.
    const Karus pair = damping.error_karus({1, 0});
    EXPECT_EQ(pair.qubits(), (std::vector<size_t>{1, 0}));
    EXPECT_EQ(pair.karus_matrices(), damping.two_qubit_karus_matrices());

    const QuantumError two = damping.tensor(damping);
    EXPECT_EQ(two.error_karus({2, 3}).karus_matrices(), two.karus_matrices());

    // Counts matching neither rule are refused, empty included. A 9-entry list counts as one qubit
    // yet is still refused on {0}.
    EXPECT_EQ(error_text([&] { two.error_karus({2}); }), "karus matrices and qubits error.");
    EXPECT_EQ(error_text([&] { damping.error_karus({0, 1, 2}); }), "karus matrices and qubits error.");
    EXPECT_EQ(error_text([&] { damping.error_karus({}); }), "karus matrices and qubits error.");
    EXPECT_EQ(error_text([] { QuantumError(FlatList{Flat(9, 1.0)}).error_karus({0}); }),
              "karus matrices and qubits error.");
    EXPECT_EQ(error_text([] {
                  QuantumError(PauliWeights{{"X", 1.0}}).error_karus({0});
              }),
              "karus matrices is empty");
}

TEST_F(NoiseQuantumErrorDraws, CertainAndImpossibleFlips) {
    // Probability 0 must never draw and 1 must always draw, so the 200 shots test both ends rather
    // than frequency.
    for (int shot = 0; shot < 200; ++shot) {
        EXPECT_TRUE(pauli_x_error(0).error_circuit({2}).operations().empty());
        EXPECT_TRUE(phase_damping_error(0).error_circuit({2}).operations().empty());
        // The gates stand directly in the circuit, with no dagger or control marks over them.
        const QCircuit circuit = pauli_x_error(1).error_circuit({2});
        EXPECT_TRUE(circuit.dagger_marks().empty());
        EXPECT_TRUE(circuit.control_marks().empty());
        ASSERT_EQ(circuit.operations().size(), 1u);
        ASSERT_TRUE(std::holds_alternative<QGate>(circuit.operations()[0]));
        const std::vector<QGate> flip{std::get<QGate>(circuit.operations()[0])};
        EXPECT_EQ(flip[0].gate_type(), GateType::X);
        EXPECT_EQ(flip[0].target_qubits(), (std::vector<size_t>{2}));
        EXPECT_TRUE(flip[0].control_qubits().empty());
        EXPECT_TRUE(flip[0].parameters().empty());
        EXPECT_FALSE(flip[0].is_dagger());
    }
}

TEST_F(NoiseQuantumErrorDraws, LettersGoToQubitsInOrder) {
    // Letter i of the key lands on qubits[i]: X on 3 and Z on 5.
    const std::vector<QGate> gates =
        QuantumError(PauliWeights{{"XZ", 1.0}}).error_circuit({3, 5}).gate_operations(false);
    ASSERT_EQ(gates.size(), 2u);
    EXPECT_EQ(gates[0].gate_type(), GateType::X);
    EXPECT_EQ(gates[0].target_qubits(), (std::vector<size_t>{3}));
    EXPECT_EQ(gates[1].gate_type(), GateType::Z);
    EXPECT_EQ(gates[1].target_qubits(), (std::vector<size_t>{5}));
    // 'I' emits no gate, so "IY" yields only a Y on qubit 5.
    const std::vector<QGate> y =
        QuantumError(PauliWeights{{"IY", 1.0}}).error_circuit({3, 5}).gate_operations(false);
    ASSERT_EQ(y.size(), 1u);
    EXPECT_EQ(y[0].gate_type(), GateType::Y);
    EXPECT_EQ(y[0].target_qubits(), (std::vector<size_t>{5}));
}

TEST_F(NoiseQuantumErrorDraws, FrequenciesFollowTheWeights) {
    // Binomial: 0.3 of 20000 draws, within 6 standard deviations.
    const int shots = 20000;
    int flips = 0;
    const QuantumError x = pauli_x_error(0.3);
    for (int shot = 0; shot < shots; ++shot) {
        flips += static_cast<int>(x.error_circuit({0}).gate_operations(false).size());
    }
    // σ = sqrt(20000·0.3·0.7) ≈ 64.8, so the band is 6000 ± about 389.
    EXPECT_NEAR(flips, 0.3 * shots, 6 * std::sqrt(shots * 0.3 * 0.7));

    // Full depolarizing on two qubits: all 16 strings, "II" included, at 1/16 each.
    // Chi-square over 15 degrees of freedom; 60 lies far beyond the 1e-6 quantile (about 52).
    std::map<std::string, int> counts;
    const QuantumError depolarizing = depolarizing_error(1);
    const int pair_shots = 16000;
    for (int shot = 0; shot < pair_shots; ++shot) {
        ++counts[drawn_letters(depolarizing.error_circuit({0, 1}).gate_operations(false), {0, 1})];
    }
    // All 16 strings must appear, and with 16000 draws each expects 1000.
    ASSERT_EQ(counts.size(), 16u);
    double chi_square = 0;
    for (const auto& [letters, count] : counts) {
        chi_square += (count - 1000.0) * (count - 1000.0) / 1000.0;
    }
    EXPECT_LT(chi_square, 60.0);

    // Phase damping of 1 applies Z half of the time.
    int z_count = 0;
    for (int shot = 0; shot < shots; ++shot) {
        z_count += static_cast<int>(phase_damping_error(1).error_circuit({0}).gate_operations(false).size());
    }
    // σ = sqrt(20000·0.25) ≈ 70.7, so the band is 10000 ± about 424.
    EXPECT_NEAR(z_count, 0.5 * shots, 6 * std::sqrt(shots * 0.25));
}

TEST_F(NoiseQuantumErrorDraws, QubitCountMismatchesAreRefused) {
    const QuantumError one = pauli_x_error(0.5);
    const QuantumError two(PauliWeights{{"XX", 1.0}});
    const QuantumError three(PauliWeights{{"XXX", 1.0}});
    // A multi-qubit table drawn on a different number of qubits gets the single-gate message, also
    // echoed under error_circuit. The pairs hold copies of the errors.
    for (const auto& [error, qubits] :
         {std::pair{two, std::vector<size_t>{0}}, std::pair{three, std::vector<size_t>{0, 1}}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(error_text([&] { error.error_circuit(qubits); }), "single gate quantum error qubits != 1.");
        const std::string line = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(line.ends_with(" error_circuit single gate quantum error qubits != 1.\n")) << line;
    }
    // A one-qubit error on none or three qubits gets a different message. Amplitude damping holds
    // no weights, so it cannot draw at all.
    EXPECT_EQ(error_text([&] { one.error_circuit({}); }), "error_ops and qubits error.");
    EXPECT_EQ(error_text([&] { one.error_circuit({0, 1, 2}); }), "error_ops and qubits error.");
    EXPECT_EQ(error_text([] { amplitude_damping_error(0.5).error_circuit({0}); }),
              "quantum error ops is empty.");
}

TEST_F(NoiseQuantumErrorDraws, KeysOfMixedLengthFailWhenTheOddOneIsDrawn) {
    // Whichever key sets the qubit count, the key of the other length is the only one with weight.
    const QuantumError probe(PauliWeights{{"X", 0.5}, {"YZ", 0.5}});
    // Construction accepts keys of mixed length. Putting all weight on the key whose length
    // differs from qubit_num makes every draw hit it, so the refusal comes at draw time.
    const bool one_qubit = probe.qubit_num() == 1;
    const QuantumError error(PauliWeights{{"X", one_qubit ? 0.0 : 1.0}, {"YZ", one_qubit ? 1.0 : 0.0}});
    ASSERT_EQ(error.qubit_num(), probe.qubit_num());
    const std::vector<size_t> qubits = one_qubit ? std::vector<size_t>{0} : std::vector<size_t>{0, 1};
    testing::internal::CaptureStderr();
    EXPECT_EQ(error_text([&] { error.error_circuit(qubits); }), "error_ops and qubits error.");
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(line.ends_with(" error_circuit error_ops and qubits error.\n")) << line;
}
