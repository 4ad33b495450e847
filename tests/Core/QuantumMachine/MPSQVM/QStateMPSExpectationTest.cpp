/*
 * Checks the read-outs of QStateMPS: the Z expectation of one qubit, the internal Pauli-product
 * contraction, and the weight of an operator, which is the squared norm of the state after the
 * operator acts on the listed qubits. Expected values come from hand-worked amplitudes, from the
 * dense reference test_support::on_qubits, and from the state-vector backend paired with the chain
 * in BackendPair. Refused calls are checked by the exception text error_text returns and, where a
 * diagnostic is printed, by searching captured stderr for it.
 */
#include <functional>

#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumMachine/MPSQVM/MPSTestSupport.h"
#include "Support/DenseReference.h"

namespace mps_test {
namespace {

using Vantor3::QStateMPS;

// The operator the executor makes of a stored (column-major) Kraus matrix.
Amplitudes executor_operator(const std::vector<size_t>& qubits, const Amplitudes& stored) {
    // The matrix is wrapped as the one operator of a Karus on the given qubits and passed through
    // kraus_channel, so the read-outs get the same layout the executor would hand them.
    return Vantor3::executor::kraus_channel(Vantor3::Karus(qubits, {stored})).operators[0];
}

TEST(QStateMPSExpectation, ZOfBasisStatesHadamardAndBell) {
    QStateMPS state = zero_state(3);
    for (size_t q = 0; q < 3; ++q) {
        EXPECT_EQ(state.expectation_value_pauli({q}), Complex(1));
    }
    state.apply_single_gate(1, x_gate, false, GateType::X);
    // After X, qubit 1 is |1>, so <Z> = |a0|^2 - |a1|^2 = 0 - 1 = -1; after H, qubit 2 has equal
    // weights and reads 0.
    EXPECT_NEAR(state.expectation_value_pauli({1}).real(), -1.0, 1e-15);
    state.apply_single_gate(2, hadamard, false, GateType::H);
    EXPECT_NEAR(state.expectation_value_pauli({2}).real(), 0.0, 1e-15);
    QStateMPS bell = zero_state(2);
    bell.apply_single_gate(0, hadamard, false, GateType::H);
    bell.apply_double_gate(0, 1, cnot, false, GateType::CNOT);
    // In the Bell state qubit 0 alone is |0> or |1> with probability 1/2 each, so its Z reads 0
    // even though the pair is correlated.
    EXPECT_NEAR(bell.expectation_value_pauli({0}).real(), 0.0, 1e-15);
    // Only one qubit is accepted; a two-qubit list is refused with this text.
    EXPECT_EQ(error_text([&] {
                  bell.expectation_value_pauli({0, 1});
              }),
              "QStateMPS: expectation_value_pauli takes exactly one qubit");
}

TEST(QStateMPSExpectation, ThePauliProductPutsTheLastPauliOnTheFirstSite) {
    // Qubit 1 in |+>, qubit 2 in |1>: X on site 1 reads 1, Z on site 2 reads -1.
    QStateMPS state = zero_state(3);
    state.apply_single_gate(1, hadamard, false, GateType::H);
    state.apply_single_gate(2, x_gate, false, GateType::X);
    // With {Z, X} over sites 1 and 2, the last Pauli X lands on site 1 (|+>, reads 1) and Z on
    // site 2 (|1>, reads -1), so the product is -1; swapping the list puts Z on the |+> site and X
    // on the |1> site, each reading 0, so the product is 0.
    EXPECT_NEAR(state.expectation_value_pauli_internal({1, 2}, {GateType::Z, GateType::X}, 1, 2, 0).real(),
                -1.0, 1e-14);
    EXPECT_NEAR(state.expectation_value_pauli_internal({1, 2}, {GateType::X, GateType::Z}, 1, 2, 0).real(),
                0.0, 1e-14);
    // A filler site carries the identity.
    EXPECT_NEAR(state.expectation_value_pauli_internal({2, 1}, {GateType::Z}, 1, 2, 1).real(), -1.0, 1e-14);
    // H is not a Pauli the contraction accepts, so it throws.
    EXPECT_EQ(error_text([&] { state.expectation_value_pauli_internal({1}, {GateType::H}, 1, 1, 0); }),
              "illegal gate for contract_with_self");
}

TEST(QStateMPSExpectation, StoredKrausMatricesAreReadColumnByColumn) {
    // a|0> + b|1> with a = 0.6, b = 0.8.
    QStateMPS state = zero_state(1);
    state.apply_single_gate(0, {0.6, -0.8, 0.8, 0.6}, false, GateType::RY);
    const double s = 0.5;
    // Column-major {0, 0, s, 0} has its s at row 0, column 1, taking |1> to s|0>: weight s^2 |b|^2
    // = 0.25 * 0.64 = 0.16. The next matrix has s at row 1, column 0, taking |0> to s|1>: 0.25 *
    // 0.36 = 0.09.
    EXPECT_NEAR(state.get_expectation_value({0}, executor_operator({0}, {0, 0, s, 0})), s * s * 0.64, 1e-14);
    EXPECT_NEAR(state.get_expectation_value({0}, executor_operator({0}, {0, s, 0, 0})), s * s * 0.36, 1e-14);
    EXPECT_NEAR(state.get_expectation_value({0}, executor_operator({0}, {1, 0, 0, 1})), 1.0, 1e-14);
    EXPECT_EQ(state.get_expectation_value({0}, Amplitudes(4, 0.0)), 0.0);

    // Qubit 0 = 1, qubit 1 = 0, the list {0, 1}: the first listed qubit is the high bit of the stored matrix.
    QStateMPS pair = zero_state(2);
    pair.apply_single_gate(0, x_gate, false, GateType::X);
    Amplitudes at8(16, 0.0);
    at8[8] = s;
    Amplitudes at2(16, 0.0);
    at2[2] = s;
    // The state is basis index 2. Entry 8 of a column-major 4x4 is row 0, column 2, mapping index
    // 2 to s times index 0, weight s^2; entry 2 is row 2, column 0, acting only on index 0, which
    // has no amplitude, so the weight is 0.
    EXPECT_NEAR(pair.get_expectation_value({0, 1}, executor_operator({0, 1}, at8)), s * s, 1e-14);
    EXPECT_NEAR(pair.get_expectation_value({0, 1}, executor_operator({0, 1}, at2)), 0.0, 1e-14);
}

TEST(QStateMPSExpectation, KrausWeightsEqualTheStateVectorOnes) {
    std::mt19937_64 rng(21);
    BackendPair pair(5, random_amplitudes(5, rng));
    pair.apply(Vantor3::QGate(GateType::CNOT, {4, 0}, {}));
    for (const std::vector<size_t>& qubits : {std::vector<size_t>{3}, std::vector<size_t>{1, 3},
                                              std::vector<size_t>{4, 0}, std::vector<size_t>{2, 1}}) {
        // A unitary keeps the norm, so 0.7 times one makes each weight 0.49 times the state's
        // squared norm on both backends.
        const Eigen::MatrixXcd k = random_unitary(size_t{1} << qubits.size(), rng) * 0.7;
        // Eigen stores MatrixXcd column by column, so this flat copy is in the column-major layout
        // get_expectation_value reads.
        Amplitudes flat(k.data(), k.data() + k.size());
        auto cpu_qubits = qubits;
        auto cpu_flat = flat;
        EXPECT_NEAR(pair.mps.get_expectation_value(qubits, flat),
                    pair.cpu.get_expectation_value(cpu_qubits, cpu_flat), 1e-12);
    }
}

TEST(QStateMPSExpectation, SingleAndDoubleWeightsMatchTheDenseOperator) {
    std::mt19937_64 rng(8);
    const size_t n = 5;
    const Amplitudes start = random_amplitudes(n, rng);
    QStateMPS state = state_from_amplitudes(n, start);
    // A long-range gate leaves qubits 4 and 0 on neighbouring sites: the read-outs must not care.
    state.apply_double_gate(4, 0, cnot, false, GateType::CNOT);
    // If the placement stayed sorted, the loop below would not exercise qubits sitting on permuted
    // sites.
    ASSERT_NE(state.qubit_ordering(), (std::vector<size_t>{0, 1, 2, 3, 4}));
    const Amplitudes amplitudes = state.get_state_vector();
    const test_support::Vec psi = test_support::Vec::Map(amplitudes.data(), 1 << n);

    for (const std::vector<size_t>& qubits :
         {std::vector<size_t>{0}, std::vector<size_t>{3}, std::vector<size_t>{0, 4},
          std::vector<size_t>{4, 0}, std::vector<size_t>{2, 1}, std::vector<size_t>{1, 3}}) {
        SCOPED_TRACE(testing::PrintToString(qubits));
        // Not unitary, so that every entry and the bit order show in the weight.
        const size_t side = size_t{1} << qubits.size();
        const Vantor3::MPSMatrix a = random_unitary(side, rng) + 0.5 * random_unitary(side, rng);
        // The reference weight is the squared norm of the dense operator, expanded to all n
        // qubits, applied to the full vector.
        const double expected = (test_support::on_qubits(a, qubits, n) * psi).squaredNorm();
        const double weight = qubits.size() == 1 ? state.single_expectation_value(qubits, a)
                                                 : state.double_expectation_value(qubits, a);
        // The tolerance is relative, so large and small weights are held to the same number of
        // digits.
        EXPECT_NEAR(weight, expected, 1e-12 * expected);
        // The general entry point must give bit-for-bit the same result as the count-specific one.
        EXPECT_EQ(state.get_expectation_value(qubits, a), weight);
    }
    // Reading weights must leave the amplitudes exactly as they were.
    EXPECT_EQ(state.get_state_vector(), amplitudes);
}

TEST(QStateMPSExpectation, SingleAndDoubleRefuseTheOtherCount) {
    QStateMPS state = zero_state(3);
    const Vantor3::MPSMatrix two = Vantor3::MPSMatrix::Identity(2, 2);
    const Vantor3::MPSMatrix four = Vantor3::MPSMatrix::Identity(4, 4);
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string error;
        std::string diagnostic;
    };
    const std::vector<Case> cases = {
        {"single on two qubits",
         [&] {
             state.single_expectation_value({0, 1}, four);
         },
         "expectation_value param error", "single_expectation_value expectation_value param error"},
        {"double on one qubit", [&] { state.double_expectation_value({0}, two); },
         "expectation_value param error", "double_expectation_value expectation_value param error"},
        {"double on one qubit twice",
         [&] {
             state.double_expectation_value({2, 2}, four);
         },
         "insert error", "insert insert error"},
        {"single with a 4x4 matrix", [&] { state.single_expectation_value({0}, four); },
         "QStateMPS: the matrix side is not 2^k for the k qubits it acts on", ""},
        {"double with a qubit past the chain",
         [&] {
             state.double_expectation_value({0, 3}, four);
         },
         "QStateMPS: a qubit index is not below the qubit count", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stderr is captured afresh for each case so a diagnostic printed by one case cannot
        // satisfy the next.
        testing::internal::CaptureStderr();
        EXPECT_EQ(error_text(c.call), c.error);
        // An empty diagnostic makes this check pass, because finding an empty string always
        // returns 0; those cases are checked by their exception text alone.
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.diagnostic), std::string::npos);
    }
}

TEST(QStateMPSExpectation, BadQubitListsAreReported) {
    QStateMPS state = zero_state(3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(error_text([&] {
                  // Three qubits are refused even though 64 entries give the matching 8x8 side.
                  state.get_expectation_value({0, 1, 2}, Amplitudes(64));
              }),
              "expectation_value param error");
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("get_expectation_value expectation_value param error"),
        std::string::npos);
    testing::internal::CaptureStderr();
    // Sixteen entries fit two qubits, so the repeated qubit is the only fault here.
    EXPECT_EQ(error_text([&] { state.get_expectation_value({1, 1}, Amplitudes(16)); }), "insert error");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("insert insert error"), std::string::npos);
    // Sixteen entries make a side of 4, which is not 2^1 for one qubit.
    EXPECT_EQ(error_text([&] { state.get_expectation_value({1}, Amplitudes(16)); }),
              "QStateMPS: the matrix side is not 2^k for the k qubits it acts on");
}

}  // namespace
}  // namespace mps_test
