/*
 * Checks that a circuit's matrix and a Unitary built from a gate or circuit over an ordered qubit
 * list match dense references from test_support. It also covers adjoints and controlled circuits,
 * small hand-built matrices, exact error texts for bad input, and that a failing build leaves the
 * process's thread count unchanged. The helpers build circuits and qubit lists, and in_list_order
 * reorders a state-vector-ordered matrix into list order. That lets Unitary's qubit-list output be
 * compared directly with circuit.matrix().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Support/ErrorCapture.h"
#include "Support/ProgramBuilders.h"
#include "Support/Assertions.h"
#include "Support/DenseReference.h"
#include "Support/RandomStates.h"
#include "Support/ProgramBuilders.h"
#include "Core/QuantumInformation/Unitary.h"
#include "Support/ErrorCapture.h"

namespace {

using namespace Vantor3;
using test_support::Qubits;
using QuantumInformation::State;
using QuantumInformation::Unitary;
using test_support::Mat;
using test_support::matrices_near;

// Passed as the system type to every Unitary constructed in these tests.
constexpr auto qubit_system = State::SystemType::qubits;

// Appends the gates in the given order, so the result can be compared with test_support::unitary
// over the same vector.
QCircuit circuit_of(const std::vector<QGate>& gates) {
    QCircuit circuit;
    for (const QGate& gate : gates) {
        circuit << gate;
    }
    return circuit;
}

// Returns 0 .. n-1, for example {0, 1, 2} for n = 3, which serves as the identity order and as the
// base that QubitListInAnyOrder shuffles.
Qubits first_qubits(size_t n) {
    Qubits qubits(n);
    std::iota(qubits.begin(), qubits.end(), size_t{0});
    return qubits;
}

// Sums the entries stored in every row of the sparse map, stored zeros included; SmallExamples
// expects 16 for the 4 x 4 unitary of H then CNOT.
size_t stored_count(const QuantumInformation::Matrix<std::complex<double>>& m) {
    size_t count = 0;
    for (const auto& [row, columns] : m.entries()) {
        count += columns.size();
    }
    return count;
}

// The matrix in state-vector order (qubit q on bit q) read in the order of `list` (first listed qubit
// most significant).
Mat in_list_order(const Mat& u, const Qubits& list) {
    const size_t n = list.size();
    // Bit k of a list index, counted from the most significant, moves to bit list[k]; with list
    // {2, 0, 1}, index 0b100 maps to state index 4 and index 0b001 maps to state index 2.
    const auto to_state_index = [&](Eigen::Index index) {
        Eigen::Index state_index = 0;
        for (size_t k = 0; k < n; ++k) {
            state_index |= ((index >> (n - 1 - k)) & 1) << list[k];
        }
        return state_index;
    };
    // The same remapping is applied to rows and columns, so `list` must be a permutation of 0 ..
    // n-1 for every index of u to be read once.
    Mat result(u.rows(), u.cols());
    for (Eigen::Index r = 0; r < u.rows(); ++r) {
        for (Eigen::Index c = 0; c < u.cols(); ++c) {
            result(r, c) = u(to_state_index(r), to_state_index(c));
        }
    }
    return result;
}

// Counts the entries under /proc/self/task, one per thread of this process on Linux.
size_t thread_count() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                             std::filesystem::directory_iterator{}));
}

TEST(CircuitUnitary, RandomCircuitsEqualTheTextbookProduct) {
    std::mt19937_64 rng(77);
    // One-qubit circuits use two random gates on qubit 0; random_gates is used only from two
    // qubits up.
    for (const size_t n : {1, 2, 3, 4, 5}) {
        for (int trial = 0; trial < 3; ++trial) {
            // Wide gates are allowed only from three qubits up, and barriers are mixed in so they
            // must act as identity.
            const test_support::GateMix mix{.wide = n >= 3, .barriers = true};
            const std::vector<QGate> gates =
                n == 1 ? std::vector<QGate>{test_support::random_one_qubit(rng, 0),
                                            test_support::random_one_qubit(rng, 0)}
                       : test_support::random_gates(rng, n, 20, mix);
            const QCircuit circuit = circuit_of(gates);
            const Qubits used = test_support::qubits_in_use(gates);
            const Mat u = circuit.matrix();
            EXPECT_TRUE(
                matrices_near(u, test_support::unitary(gates, first_qubits(used.back() + 1)), 1e-10));
            EXPECT_TRUE(test_support::is_unitary(u, 1e-12));
        }
    }
}

TEST(CircuitUnitary, DaggerAndControlOfACircuit) {
    std::mt19937_64 rng(5);
    for (int trial = 0; trial < 4; ++trial) {
        QCircuit inner = circuit_of(test_support::random_gates(rng, 3, 10, {.wide = true}));
        QCircuit circuit = circuit_of(test_support::random_gates(rng, 3, 6, {}));
        // The daggered inner circuit is inserted into a larger circuit so that nested dagger
        // handling is exercised.
        circuit << inner.dagger() << H(2);
        // Make sure the circuit spans qubits 0 .. 2 whatever the random gates touch.
        circuit << I(0) << I(1) << I(2);
        const Mat u = circuit.matrix();
        // Daggering the whole circuit must give the conjugate transpose of its matrix.
        EXPECT_TRUE(matrices_near(circuit.dagger().matrix(), u.adjoint(), 1e-10));

        // Qubit 3 becomes the most significant bit, so indices 8 .. 15, where the control is set,
        // hold u and the rest stays identity.
        Mat controlled = Mat::Identity(16, 16);
        controlled.bottomRightCorner(8, 8) = u;
        EXPECT_TRUE(matrices_near(circuit.control(3).matrix(), controlled, 1e-10));
    }
}

TEST(CircuitUnitary, SmallExamples) {
    // A circuit with no gates gives the 1 x 1 matrix [1].
    const Mat empty = QCircuit().matrix();
    ASSERT_EQ(empty.rows(), 1);
    EXPECT_EQ(empty(0, 0), std::complex<double>(1));

    // X on qubit 0 swaps indices that differ in bit 0, so 0 swaps with 1 and 2 with 3; I(1) makes
    // the circuit span two qubits.
    Mat x_on_0 = Mat::Zero(4, 4);
    x_on_0(1, 0) = x_on_0(0, 1) = x_on_0(3, 2) = x_on_0(2, 3) = 1;
    EXPECT_EQ(circuit_of({X(0), I(1)}).matrix(), x_on_0);

    // Only the highest qubit counts: a gate on qubit 2 alone gives an 8 x 8 matrix.
    EXPECT_EQ(circuit_of({X(2)}).matrix().rows(), 8);
    EXPECT_EQ(circuit_of({BARRIER({0, 1})}).matrix(), Mat::Identity(4, 4));

    // The Unitary's tags, sizes, state data and its 0 x 0 density matrix are pinned exactly, and
    // all 16 entries of the 4 x 4 matrix are stored.
    const Unitary u(circuit_of({H(0), CNOT(0, 1)}), qubit_system);
    EXPECT_EQ(u.kind_tag(), 2);
    EXPECT_EQ(u.row_total(), 4U);
    EXPECT_EQ(stored_count(u), 16U);
    EXPECT_EQ(u.get_state_type(), 2);
    EXPECT_EQ(u.get_state_data().entries(), u.entries());
    EXPECT_EQ(u.get_state_data().kind_tag(), 2);
    const auto density = u.get_density_matrix();
    EXPECT_EQ(density.row_total(), 0U);
    EXPECT_EQ(density.col_total(), 0U);
    EXPECT_EQ(density.kind_tag(), 5);
}

TEST(CircuitUnitary, AFailingColumnThrowsItsExceptionAndLeavesNoThreadBehind) {
    const size_t threads_before = thread_count();
    // A gate controlled by its own target.
    const QCircuit circuit = circuit_of({H(0), QGate(GateType::X, {1}, {1}, {})});
    // Stderr is captured only to keep the failure's output out of the log; the text is discarded
    // below.
    testing::internal::CaptureStderr();
    EXPECT_EQ(test_support::error_text([&] { circuit.matrix(); }), "Repeated qubit positions found.");
    testing::internal::GetCapturedStderr();
    // An equal thread count shows that no worker thread outlives the exception.
    EXPECT_EQ(thread_count(), threads_before);
}

// The unitary is built on a doubled state in which a qubit sits at another position; a refusal still
// names the qubit.
TEST(CircuitUnitary, ARepeatedTargetIsNamedByItsQubit) {
    struct Case {
        std::vector<QGate> gates;
        std::string error;
    };
    // Each case repeats a target qubit, and the message must name that qubit: 1 for the CNOT and 7
    // for the SWAP.
    const std::vector<Case> cases = {
        {{H(0), QGate(GateType::CNOT, {1, 1}, {})}, "Error: target qubit 1 is repeated."},
        {{H(0), H(3), QGate(GateType::SWAP, {7, 7}, {})}, "Error: target qubit 7 is repeated."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const QCircuit circuit = circuit_of(c.gates);
        EXPECT_EQ(test_support::error_text([&] { circuit.matrix(); }), c.error);
    }
}

TEST(CircuitUnitary, QubitListOrderAgreesWithTheSimulationForEveryKind) {
    // Built through the factory so that its qubit order {2, 0, 1} is taken as given.
    const QGate toffoli = QGateImplementation::getInstance().implement(GateType::TOFFOLI, {2, 0, 1}, {}, {});
    const std::vector<QGate> gates = {
        H(1),
        RX(2, 0.3).dagger(),
        U4(0, 0.1, 0.2, 0.3, 0.4),
        CNOT(2, 0),
        CNOT(0, 2),
        CU(1, 2, 0.5, -0.4, 1.3, 0.2),
        CU(2, 1, 0.5, -0.4, 1.3, 0.2),
        RZX(0, 2, 0.9),
        RZX(2, 0, 0.9),
        CP(1, 0, 0.7),
        ISWAP(2, 1).dagger(),
        RYY(0, 1, 1.1),
        QOracle({0, 2}, test_support::random_unitary(2, 3)),
        QOracle({2, 0}, test_support::random_unitary(2, 3)),
        QOracle({1, 2, 0}, test_support::random_unitary(3, 4)),
        toffoli,
        Y(0).control(std::vector<size_t>{2}),
        SWAP(0, 1).control(std::vector<size_t>{2}).dagger(),
    };
    // Descending order makes qubit 2 the most significant bit, which matches state-vector order,
    // so Unitary's matrix must equal circuit.matrix() as is.
    const Qubits descending = {2, 1, 0};
    for (const QGate& gate : gates) {
        // I(2) pads every circuit to three qubits, so matrix() is 8 x 8 whatever the gate touches.
        const QCircuit circuit = circuit_of({gate, I(2)});
        EXPECT_TRUE(
            matrices_near(Unitary(descending, gate, qubit_system).to_eigen(), circuit.matrix(), 1e-12))
            << test_support::describe(gate);
    }
    // The whole sequence as one circuit, with a looser tolerance because error accumulates over
    // the gates.
    EXPECT_TRUE(matrices_near(Unitary(descending, circuit_of(gates), qubit_system).to_eigen(),
                              circuit_of(gates).matrix(), 1e-10));
}

TEST(CircuitUnitary, QubitListInAnyOrder) {
    std::mt19937_64 rng(12);
    for (int trial = 0; trial < 6; ++trial) {
        QCircuit circuit =
            circuit_of(test_support::random_gates(rng, 4, 12, {.wide = true, .barriers = true}));
        // I(3) makes the circuit span four qubits even if the random gates miss qubit 3.
        circuit << I(3);
        Qubits list = first_qubits(4);
        std::shuffle(list.begin(), list.end(), rng);
        // Using the daggered circuit checks list order and dagger together.
        const Unitary u(list, circuit.dagger(), qubit_system);
        EXPECT_EQ(u.kind_tag(), 2);
        EXPECT_TRUE(matrices_near(u.to_eigen(), in_list_order(circuit.dagger().matrix(), list), 1e-10));
    }
}

TEST(CircuitUnitary, QubitListExamples) {
    // With list {0, 1}, qubit 0 is the most significant bit, so X(0) swaps 0 with 2 and 1 with 3,
    // unlike x_on_0 in SmallExamples.
    Mat x_on_first = Mat::Zero(4, 4);
    x_on_first(2, 0) = x_on_first(0, 2) = x_on_first(3, 1) = x_on_first(1, 3) = 1;
    EXPECT_EQ(Unitary({0, 1}, X(0), qubit_system).to_eigen(), x_on_first);

    const Mat cnot = CNOT(0, 1).matrix(false);
    EXPECT_EQ(Unitary({0, 1}, CNOT(0, 1), qubit_system).to_eigen(), cnot);
    // Reversing the list swaps the two qubits' bits, which exchanges indices 1 and 2 in both rows
    // and columns.
    Mat exchanged = cnot;
    exchanged.row(1).swap(exchanged.row(2));
    exchanged.col(1).swap(exchanged.col(2));
    EXPECT_EQ(Unitary({1, 0}, CNOT(0, 1), qubit_system).to_eigen(), exchanged);

    const Unitary toffoli({0, 1, 2},
                          QGateImplementation::getInstance().implement(GateType::TOFFOLI, {0, 1, 2}, {}, {}),
                          qubit_system);
    // In list order Toffoli flips the lowest bit where the top two bits are set, so rows 6 and 7
    // swap.
    Mat swapped = Mat::Identity(8, 8);
    swapped.row(6).swap(swapped.row(7));
    EXPECT_EQ(toffoli.to_eigen(), swapped);
    // Entry (6, 6) is stored even though its value is zero.
    EXPECT_EQ(toffoli.entries().at(6).count(6), 1U);
    EXPECT_EQ(toffoli.at(6, 6), std::complex<double>(0));

    EXPECT_EQ(Unitary({1, 0}, BARRIER({0, 1}), qubit_system).to_eigen(), Mat::Identity(4, 4));
    EXPECT_EQ(Unitary({0, 1, 2}, circuit_of({BARRIER({0}), BARRIER({1, 2})}), qubit_system).to_eigen(),
              Mat::Identity(8, 8));
    // An empty circuit over a three-qubit list gives the 8 x 8 identity and stores only its 8
    // diagonal entries.
    const Unitary empty({2, 0, 1}, QCircuit(), qubit_system);
    EXPECT_EQ(empty.to_eigen(), Mat::Identity(8, 8));
    EXPECT_EQ(stored_count(empty), 8U);

    // The maximum index counts the control qubit, so the result is 6, not 4.
    EXPECT_EQ(
        Unitary::get_circuit_max_qbit_idx(circuit_of({H(1), CNOT(4, 2).control(std::vector<size_t>{6})})),
        6U);
    EXPECT_EQ(Unitary::get_circuit_max_qbit_idx(QCircuit()), 0U);
}

TEST(CircuitUnitary, ToffoliMatrixFlipsTheThirdListedQubitWhereTheFirstTwoAreSet) {
    // Built bit by bit: in list order the first qubit is bit 2 of an index and the third is bit 0.
    Mat oracle = Mat::Zero(8, 8);
    for (Eigen::Index column = 0; column < 8; ++column) {
        const bool controls_set = ((column >> 2) & 1) != 0 && ((column >> 1) & 1) != 0;
        oracle(controls_set ? column ^ 1 : column, column) = 1;
    }
    const auto toffoli = Unitary::toffoli_matrix();
    // The sparse result is copied into a dense matrix, writing only the entries that are stored.
    Mat dense = Mat::Zero(8, 8);
    for (const auto& [row, columns] : toffoli.entries()) {
        for (const auto& [column, value] : columns) {
            dense(static_cast<Eigen::Index>(row), static_cast<Eigen::Index>(column)) = value;
        }
    }
    EXPECT_EQ(dense, oracle);
    EXPECT_EQ(toffoli.row_total(), 8U);
    EXPECT_EQ(toffoli.col_total(), 8U);
    EXPECT_EQ(toffoli.kind_tag(), 4);
    EXPECT_EQ(stored_count(toffoli), 64U) << "zeros are stored too, (6, 6) and (7, 7) among them";

    // The qubit-list path gives a TOFFOLI gate on the listed qubits the same matrix.
    const QGate gate = QGateImplementation::getInstance().implement(GateType::TOFFOLI, {4, 1, 3}, {}, {});
    // The gate's qubits come first and in the gate's own order, so they fill the top three bits.
    const Qubits list = {4, 1, 3, 0, 2};
    // Qubits 0 and 2, which the gate leaves alone, are the two least significant bits of the list's index.
    const Mat expected = test_support::kron(oracle, Mat::Identity(4, 4));
    EXPECT_EQ(Unitary(list, gate, qubit_system).to_eigen(), expected);
}

TEST(CircuitUnitary, QubitListErrors) {
    // Error texts are compared verbatim, so any edit to a message must be matched here.
    const std::string empty_list =
        "\nError: \t<Code Pos> : Unitary Unitary::Unitary\n\t<Requirement>: The input "
        "all_qbits_with_order.size() "
        "shuldn't be 0.\n\t<Problem>:Here, all_qbits_with_order.size() == 0.\n";
    EXPECT_THROW_WITH(Unitary({}, H(0), qubit_system), std::runtime_error, empty_list);
    EXPECT_THROW_WITH(Unitary({}, circuit_of({H(0)}), qubit_system), std::runtime_error, empty_list);
    std::vector<size_t> none;
    EXPECT_THROW_WITH(
        Unitary::from_circuit(none, QCircuit(), qubit_system), std::runtime_error,
        "\nError:\n\t<Code Pos>Unitary Unitary::from_circuit\n\t<Requstment>all_qbits_with_order.size() "
        "shuldn't be 0\n\t<Problem>Here,all_qbits_with_order.size() == 0.\n");
    // The CNOT's qubit 2 is not in the list.
    EXPECT_THROW_WITH(
        Unitary({0, 1}, CNOT(0, 2), qubit_system), std::runtime_error,
        "\nError:\n\t<Code Pos>Unitary Unitary::from_gate\n\t<Requstment>qgate's qbits must be in "
        "all_qbits_with_order.\n\t<Problem>Here,some qbits of qgate aren't in all_qbits_with_order..\n");
    // An ECHO gate has no supported matrix on this path.
    EXPECT_THROW_WITH(
        Unitary({0}, ECHO(0, 1.0), qubit_system), std::runtime_error,
        "\nError: \t<Code Pos> : Unitary Unitary::from_gate\n\t<Problem>:Don't support the GateType "
        "with enum val :57\n");
    // A list that is not a permutation of 0 .. n-1.
    EXPECT_THROW(Unitary({0, 2}, H(0), qubit_system), std::runtime_error);
    EXPECT_THROW(Unitary({0, 0}, H(0), qubit_system), std::runtime_error);
}

TEST(CircuitUnitary, LargeCircuitsAsBlocksKeepEveryQubit) {
    // Gates on qubits 0 .. 2 and a barrier alone on qubit 10: above 10 qubits the columns run the
    // circuit as blocks, which leave the barrier out; the matrix still spans all 11 qubits.
    const std::vector<QGate> gates = {H(0), CNOT(0, 1), RZ(2, 0.3), CU(2, 0, 0.1, 0.2, 0.3, 0.4)};
    QCircuit circuit = circuit_of(gates);
    circuit << BARRIER({10});
    // Qubits 3 .. 10 carry no gates, so the expected matrix is block-diagonal with 2048 / 8 = 256
    // copies of the 8 x 8 result.
    const Mat small = test_support::unitary(gates, first_qubits(3));
    const Mat u = circuit.matrix();
    // Eleven qubits give 2^11 = 2048 rows.
    ASSERT_EQ(u.rows(), 2048);
    Mat expected = Mat::Zero(2048, 2048);
    for (Eigen::Index high = 0; high < 256; ++high) {
        expected.block(8 * high, 8 * high, 8, 8) = small;
    }
    EXPECT_TRUE(matrices_near(u, expected, 1e-12));
}

}  // namespace
