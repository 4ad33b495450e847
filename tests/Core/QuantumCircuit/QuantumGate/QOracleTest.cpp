/*
 * Tests for the `Oracle` factory: a unitary whose side is 2^(qubit count) becomes an ORACLE gate
 * with no controls or parameters, and other input is refused. The non-unitary and wrong-size
 * refusals print nothing to stderr, while a repeated qubit also prints one report line. The checks
 * run in a fixed order: unitarity, then size, then repeats. `QOracle` itself only checks that the
 * size matches and stores whatever it is given. Each refusal goes through `oracle_failure`, which
 * hands back the thrown flag, the message and the captured stderr together.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <stdexcept>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Support/ErrorCapture.h"
#include "Support/RandomStates.h"

using namespace Vantor3;
using test_support::failure_of;
using test_support::is_one_report_line;
using test_support::random_unitary;
using Qubits = std::vector<size_t>;

namespace {
// Builds an oracle inside `failure_of`, so one call gives whether `Exception` was thrown, its
// `what()` text and the stderr printed meanwhile. The gate is cast to void because only the
// throwing matters.
template <typename Exception>
test_support::Failure oracle_failure(const Qubits& qubits, const Eigen::MatrixXcd& matrix) {
    return failure_of<Exception>([&] { (void)Oracle(qubits, matrix); });
}

// The tests compare messages with `EXPECT_EQ`, so each of these is the whole text the constructor
// must throw, not a prefix.
const std::string non_unitary = "Non-unitary matrix for QOracle-gate.";
const std::string wrong_size = "Error: QOracle matrix size";
const std::string duplicates = "the QOracle qubit_vector has duplicate members";
}  // namespace

TEST(OracleGate, UnitaryOfMatchingSizeBecomesOracleGate) {
    // One, two and three qubits. `{4, 0, 2}` is out of order, so the later `target_qubits()` check
    // shows the order given is kept rather than sorted.
    for (const Qubits& qubits : {Qubits{3}, Qubits{0, 1}, Qubits{4, 0, 2}}) {
        // The first argument is the qubit count of the list, so the matrix side is 2^n: 2, 4 and 8
        // here. The ASSERT makes sure the helper really returned a unitary (to 1e-12), so that any
        // later failure points at the gate and not at the input.
        const Eigen::MatrixXcd unitary = random_unitary(static_cast<int>(qubits.size()), 7);
        ASSERT_TRUE((unitary.adjoint() * unitary).isIdentity(1e-12));
        // Stderr is captured so that a valid oracle is shown to print nothing.
        testing::internal::CaptureStderr();
        const QGate gate = Oracle(qubits, unitary);
        EXPECT_TRUE(testing::internal::GetCapturedStderr().empty());
        EXPECT_EQ(gate.gate_type(), GateType::ORACLE);
        EXPECT_EQ(gate.name(), "ORACLE");
        EXPECT_EQ(gate.target_qubits(), qubits);
        EXPECT_TRUE(gate.control_qubits().empty());
        EXPECT_TRUE(gate.parameters().empty());
        EXPECT_EQ(gate.oracle_matrix(), unitary);
    }
}

TEST(OracleGate, NonUnitaryOrNonSquareMatrixIsRefusedSilently) {
    // A 4x4 unitary with one off-diagonal entry moved by 1e-3, so it is only slightly non-unitary.
    // It is still refused, which shows the check is tighter than that.
    Eigen::MatrixXcd perturbed = random_unitary(2, 11);
    perturbed(1, 2) += 1e-3;
    // Four ways to fail unitarity: a small perturbation, a non-square 4x3 matrix, the zero matrix,
    // and 2·I, whose columns are orthogonal but have norm 2. All give the non-unitary message, so
    // a non-square shape is caught by this check before any size check.
    const Eigen::MatrixXcd cases[] = {perturbed, Eigen::MatrixXcd::Random(4, 3), Eigen::MatrixXcd::Zero(4, 4),
                                      2.0 * Eigen::MatrixXcd::Identity(4, 4)};
    for (const auto& matrix : cases) {
        const auto failure = oracle_failure<std::invalid_argument>({0, 1}, matrix);
        EXPECT_TRUE(failure.thrown);
        EXPECT_EQ(failure.message, non_unitary);
        EXPECT_TRUE(failure.stderr_text.empty()) << failure.stderr_text;
    }
}

// Each case pairs a unitary with a qubit list whose 2^n differs from its side: 8 vs 4, 2 vs 4, 4
// vs 2, 4 vs 8. The empty 0x0 matrix with no qubits also fails, since 2^0 = 1 differs from 0. This
// refusal is a `runtime_error`, unlike the `invalid_argument` of the other two.
TEST(OracleGate, SideOtherThanTwoToTheQubitCountIsRefusedSilently) {
    const struct {
        Eigen::MatrixXcd matrix;
        Qubits qubits;
    } cases[] = {{random_unitary(3, 3), {0, 1}},
                 {random_unitary(1, 3), {0, 1}},
                 {random_unitary(2, 3), {5}},
                 {random_unitary(2, 3), {0, 1, 2}},
                 {Eigen::MatrixXcd(0, 0), {}}};
    for (const auto& c : cases) {
        const auto failure = oracle_failure<std::runtime_error>(c.qubits, c.matrix);
        // The row count is streamed so a failing case can be told apart in the test output.
        EXPECT_TRUE(failure.thrown) << c.matrix.rows();
        EXPECT_EQ(failure.message, wrong_size);
        EXPECT_TRUE(failure.stderr_text.empty()) << failure.stderr_text;
    }
}

// Of the three refusals, only a repeated qubit also writes to stderr. That output must be exactly
// one report line that names "Oracle" and carries the same message.
TEST(OracleGate, RepeatedQubitIsReported) {
    const auto failure = oracle_failure<std::invalid_argument>({1, 1}, random_unitary(2, 5));
    EXPECT_TRUE(failure.thrown);
    EXPECT_EQ(failure.message, duplicates);
    EXPECT_TRUE(is_one_report_line(failure.stderr_text, "Oracle", duplicates)) << failure.stderr_text;
}

// Unitarity is checked before the size, and the size before repeated qubits.
TEST(OracleGate, ChecksRunInOrderUnitaritySizeRepeats) {
    // An 8x8 matrix that is not unitary, used with `{1, 1}`, which is both the wrong size (2
    // qubits) and repeated. The non-unitary message wins.
    Eigen::MatrixXcd non_unitary_8 = random_unitary(3, 13);
    non_unitary_8(0, 0) += 0.5;
    EXPECT_EQ(oracle_failure<std::invalid_argument>({1, 1}, non_unitary_8).message, non_unitary);
    // The same side-8 unitary with `{1, 1}`: it is unitary, so the size message comes before the
    // repeat.
    EXPECT_EQ(oracle_failure<std::runtime_error>({1, 1}, random_unitary(3, 13)).message, wrong_size);
    // Three qubits now fit the side of 8, so only the repeat of qubit 2 is left to report.
    EXPECT_EQ(oracle_failure<std::invalid_argument>({2, 0, 2}, random_unitary(3, 13)).message, duplicates);
}

// `QOracle` accepts a repeated qubit list and an all-ones (non-unitary) 4x4 matrix unchanged. Its
// one refusal shown is a qubit count of 3 against a 4x4 matrix, with its own message.
TEST(OracleGate, QOracleAddsNoCheckOfItsOwn) {
    Eigen::MatrixXcd non_unitary_4 = Eigen::MatrixXcd::Constant(4, 4, 1.0);
    const QGate gate = QOracle({1, 1}, non_unitary_4);
    EXPECT_EQ(gate.gate_type(), GateType::ORACLE);
    EXPECT_EQ(gate.target_qubits(), (Qubits{1, 1}));
    EXPECT_EQ(gate.oracle_matrix(), non_unitary_4);
    const auto failure = failure_of<std::runtime_error>([] {
        (void)QOracle({0, 1, 2}, random_unitary(2, 1));
    });
    EXPECT_EQ(failure.message, "Oracle gate arg error.");
}
