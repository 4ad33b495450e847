/*
 * Checks that collecting a program's gates into blocks of at most a given number of qubits keeps
 * the program's unitary, global phase included. Random programs and hand-picked gate lists are
 * collected, each resulting block is checked to be an ORACLE or U4 gate within the limit, and the
 * unitary of the block list is compared with the original's over the same qubits. Further tests
 * fix the exact block qubit lists and matrices for small cases. They also check that measurements
 * end up after the gates and that barriers are dropped. Finally they pin down the error texts for
 * wide gates and for a limit of 1, and the helpers that build a block's oracle, apply a small
 * block to a state and recover U4 angles.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "Core/QuantumCircuit/BlockUnitary.h"
#include "Support/ErrorCapture.h"
#include "Support/ProgramBuilders.h"
#include "Support/Assertions.h"
#include "Support/DenseReference.h"
#include "Support/RandomStates.h"
#include "Support/ProgramBuilders.h"
#include "Core/QuantumCircuit/QProg.h"

namespace {

using namespace Vantor3;
using test_support::program_of;
using test_support::Qubits;
using test_support::Mat;
using test_support::matrices_near;

// Keeps every non-barrier gate in its original order; the collected program has no barriers, so
// the reference unitary is built from this list.
std::vector<QGate> without_barriers(const std::vector<QGate>& gates) {
    std::vector<QGate> kept;
    for (const QGate& gate : gates) {
        if (gate.gate_type() != GateType::BARRIER) {
            kept.push_back(gate);
        }
    }
    return kept;
}

// The collected program must do what the original does, phase included, in blocks within the limit.
void expect_faithful_blocks(const std::vector<QGate>& original, const QProg& collected, size_t limit) {
    // With false every gate of the collected program is listed, so each collected block is seen
    // here.
    const std::vector<QGate> blocks = collected.gate_operations(false);
    for (const QGate& block : blocks) {
        EXPECT_LE(block.qubits_num(), limit);
        EXPECT_TRUE(block.gate_type() == GateType::ORACLE || block.gate_type() == GateType::U4);
    }
    // Both unitaries are taken over the qubits the original uses, so a block listing its qubits in
    // sorted order is still compared on the same space.
    const Qubits in_use = test_support::qubits_in_use(original);
    EXPECT_TRUE(matrices_near(test_support::unitary(blocks, in_use),
                              test_support::unitary(original, in_use), 1e-10));
}

// Fixed seed 31 makes the runs repeatable: 3 sizes times 3 limits times 2 trials gives 18 programs
// of 30 gates, barriers included.
TEST(BlockCollection, RandomProgramsKeepTheirUnitary) {
    std::mt19937_64 rng(31);
    for (const size_t n : {3, 5, 7}) {
        for (const int limit : {2, 3, 4}) {
            for (int trial = 0; trial < 2; ++trial) {
                const std::vector<QGate> original =
                    test_support::random_gates(rng, n, 30, {.barriers = true});
                const QProg prog = program_of(original);
                const QProg collected = prog.collect_nq_blocks(limit);
                // Collection must leave the source program alone: it still holds one element per
                // original gate, barriers counted.
                EXPECT_EQ(prog.operation_list().size(), original.size());
                expect_faithful_blocks(without_barriers(original), collected, static_cast<size_t>(limit));
            }
        }
    }
}

TEST(BlockCollection, JoinsThatWouldCloseACycleAreRefused) {
    // Joined by the grouping rules alone, (9,1) would go into the block of (8,3), which must come
    // before the block of (9,6) on qubit 3, while (9,1) must come after (9,6) on qubit 9.
    const std::vector<std::pair<size_t, size_t>> pairs = {{7, 8}, {4, 9}, {8, 3}, {9, 9},  {9, 6}, {3, 6},
                                                          {8, 8}, {8, 8}, {8, 8}, {10, 9}, {9, 1}};
    std::mt19937_64 rng(8);
    for (int trial = 0; trial < 3; ++trial) {
        std::vector<QGate> original;
        for (const auto& [a, b] : pairs) {
            // A pair with equal entries, such as {9, 9} or each {8, 8}, becomes a one-qubit gate;
            // all others become two-qubit gates.
            original.push_back(a == b ? test_support::random_one_qubit(rng, a)
                                      : test_support::random_two_qubit(rng, a, b));
        }
        const std::vector<QGate> blocks = program_of(original).collect_nq_blocks(4).gate_operations(false);
        const Qubits in_use = test_support::qubits_in_use(original);
        // Instead of whole unitaries, both gate lists are applied to one random state and the
        // results must differ by a norm below 1e-10.
        const Eigen::VectorXcd start = test_support::random_state(in_use.size(), rng);
        EXPECT_LT((test_support::apply(blocks, in_use, start) -
                   test_support::apply(original, in_use, start))
                      .norm(),
                  1e-10);
    }
}

TEST(BlockCollection, ExampleBlocks) {
    using test_support::on;
    const Mat h = test_support::single_qubit(GateType::H, {});
    // Identity with rows 2 and 3 exchanged: the 4x4 permutation expected for CNOT(1, 0) once its
    // block lists the qubits as {0, 1}.
    Mat swap_2_3 = Mat::Identity(4, 4);
    swap_2_3.row(2).swap(swap_2_3.row(3));
    struct Case {
        std::vector<QGate> gates;
        int limit;
        std::vector<Qubits> block_qubits;
    };
    // Second case: adding CNOT(3, 4) would make the first block five qubits wide, so a new block
    // {3, 4} starts. Fourth case: with limit 3 each CNOT is expected in a block of its own, in
    // program order.
    const std::vector<Case> cases = {
        {{H(0), H(1)}, 4, {{0, 1}}},
        {{H(0), CNOT(0, 1), CNOT(1, 2), CNOT(2, 3), CNOT(3, 4)}, 4, {{0, 1, 2, 3}, {3, 4}}},
        {{CNOT(0, 1), CNOT(2, 3), CNOT(1, 2)}, 4, {{0, 1, 2, 3}}},
        {{CNOT(0, 1), CNOT(2, 3), CNOT(1, 2)}, 3, {{0, 1}, {2, 3}, {1, 2}}},
    };
    for (const Case& c : cases) {
        const QProg collected = program_of(c.gates).collect_nq_blocks(c.limit);
        std::vector<Qubits> block_qubits;
        for (const QGate& block : collected.gate_operations(false)) {
            // Every block in these cases touches two or more qubits, so each is expected to be an
            // ORACLE gate.
            EXPECT_EQ(block.gate_type(), GateType::ORACLE);
            block_qubits.push_back(block.target_qubits());
        }
        EXPECT_EQ(block_qubits, c.block_qubits);
        expect_faithful_blocks(c.gates, collected, static_cast<size_t>(c.limit));
    }

    const std::vector<QGate> hh = program_of({H(0), H(1)}).collect_nq_blocks(4).gate_operations(false);
    // H tensor H, the matrix expected when two H gates on different qubits form one block.
    EXPECT_TRUE(matrices_near(hh.at(0).oracle_matrix(), test_support::kron(h, h), 1e-12));

    const std::vector<QGate> reversed_cnot =
        program_of({CNOT(1, 0)}).collect_nq_blocks(4).gate_operations(false);
    ASSERT_EQ(reversed_cnot.size(), 1U);
    EXPECT_EQ(reversed_cnot[0].target_qubits(), (Qubits{0, 1}));
    EXPECT_EQ(reversed_cnot[0].oracle_matrix(), swap_2_3);

    // Two X gates on one qubit collapse into one U4 block; X times X is the identity, so all four
    // angles are expected to be zero.
    const std::vector<QGate> xx = program_of({X(0), X(0)}).collect_nq_blocks(4).gate_operations(false);
    ASSERT_EQ(xx.size(), 1U);
    EXPECT_EQ(xx[0].gate_type(), GateType::U4);
    EXPECT_EQ(xx[0].parameters(), (std::vector<double>{0, 0, 0, 0}));
}

TEST(BlockCollection, MeasurementsComeLastAndBarriersGo) {
    QProg prog;
    prog << H(0) << QMeasure(0, 0) << BARRIER({0, 1, 2, 3, 4}) << CNOT(0, 1) << QMeasure(1, 1);
    const QProg collected = prog.collect_nq_blocks(4);
    const auto& operations = collected.operation_list();
    // Three operations mean that H(0) and CNOT(0, 1) form a single block even though a measurement
    // of qubit 0 sat between them, and that the barrier is gone.
    ASSERT_EQ(operations.size(), 3U);
    EXPECT_TRUE(std::holds_alternative<QGate>(operations[0]));
    EXPECT_EQ(std::get<QMeasure>(operations[1]).get_qubit(), 0U);
    EXPECT_EQ(std::get<QMeasure>(operations[2]).get_qubit(), 1U);

    QProg only_barriers;
    // A program holding only a barrier and a measurement keeps just the measurement; an empty
    // program stays empty.
    only_barriers << BARRIER({0, 1}) << QMeasure(1, 0);
    const QProg measures_only = only_barriers.collect_nq_blocks(4);
    ASSERT_EQ(measures_only.operation_list().size(), 1U);
    EXPECT_TRUE(std::holds_alternative<QMeasure>(measures_only.operation_list()[0]));
    EXPECT_TRUE(QProg().collect_nq_blocks(4).operation_list().empty());
}

TEST(BlockCollection, RefusesGatesOfMoreThanTwoQubitsAndLimitsBelowTwo) {
    QProg prog;
    // A Toffoli and a CNOT with an added control both act on three qubits and must be refused with
    // the same message.
    prog << H(0) << QGateImplementation::getInstance().implement(GateType::TOFFOLI, {0, 1, 2}, {}, {});
    EXPECT_EQ(test_support::error_text([&] { prog.collect_nq_blocks(4); }),
              "QProg::collect_nq_blocks not support circuits with more than two qubits");
    QProg controlled;
    controlled << CNOT(0, 1).control(2);
    EXPECT_EQ(test_support::error_text([&] { controlled.collect_nq_blocks(4); }),
              "QProg::collect_nq_blocks not support circuits with more than two qubits");
    // A limit of 1 cannot hold a two-qubit gate and must throw.
    EXPECT_THROW(program_of({H(0)}).collect_nq_blocks(1), std::runtime_error);
}

TEST(BlockCollection, OracleOfABlockSortsItsQubits) {
    std::vector<QGate> gates = {CNOT(3, 1), H(3)};
    Qubits qubits = {3, 1};
    // The qubit vector is sorted in place, from {3, 1} to {1, 3}, and the block's matrix is laid
    // out in that order.
    const QGate block = QProg::generate_operation_oracle(gates, qubits);
    EXPECT_EQ(qubits, (Qubits{1, 3}));
    EXPECT_EQ(block.target_qubits(), (Qubits{1, 3}));
    EXPECT_TRUE(matrices_near(test_support::unitary({block}, {1, 3}),
                              test_support::unitary(gates, {1, 3}), 1e-12));

    std::vector<QGate> one = {RY(2, 0.4), RZ(2, -1.1)};
    Qubits single = {2};
    const QGate u4 = QProg::generate_operation_oracle(one, single);
    EXPECT_EQ(u4.gate_type(), GateType::U4);
    // RY(0.4) applies first, so the expected matrix is rz(-1.1) times ry(0.4).
    EXPECT_TRUE(matrices_near(test_support::u4(u4.parameters()), test_support::rz(-1.1) * test_support::ry(0.4), 1e-12));
}

TEST(BlockCollection, CircuitStateOfASmallBlock) {
    // Qubit 5 on bit 0, qubit 2 on bit 1: a CNOT controlled by qubit 2 flips bit 0 where bit 1 is set.
    std::unordered_map<int, int> index = {{5, 0}, {2, 1}};
    // Amplitude at index 2 means bit 1 set and bit 0 clear; the CNOT flips bit 0, moving it to
    // index 3.
    std::vector<std::complex<double>> state = {0, 0, 1, 0};
    QProg::get_circuit_state(state, {CNOT(2, 5)}, {5, 2}, index);
    EXPECT_EQ(state, (std::vector<std::complex<double>>{0, 0, 0, 1}));

    // Length 3 is not 2 to the power of 2 qubits, so the size check rejects it before any gate
    // runs.
    std::vector<std::complex<double>> wrong_size(3);
    EXPECT_EQ(test_support::error_text([&] {
                  QProg::get_circuit_state(wrong_size, {H(5)}, {5, 2}, index);
              }),
              "init_state.size() != std::pow(2, qubits.size())");
    const QGate toffoli = QGateImplementation::getInstance().implement(GateType::TOFFOLI, {5, 2, 7}, {}, {});
    // Qubit 7 gets bit 2 and the state has 8 entries, so the size check passes and the three-qubit
    // refusal is what gets reached.
    index[7] = 2;
    std::vector<std::complex<double>> three(8);
    EXPECT_EQ(test_support::error_text([&] {
                  QProg::get_circuit_state(three, {toffoli}, {5, 2, 7}, index);
              }),
              "get_circuit_state not support circuits with more than two qubits");
}

TEST(BlockCollection, U4AnglesReproduceEveryTwoByTwoUnitary) {
    // Identity and minus identity differ only by a global phase, so matching both shows the angles
    // carry the phase as well.
    std::vector<Mat> cases = {Mat::Identity(2, 2),
                              -Mat::Identity(2, 2),
                              test_support::pauli_x(),
                              test_support::pauli_y(),
                              test_support::mat2(std::polar(1.0, 0.3), 0, 0, std::polar(1.0, -2.9)),
                              test_support::mat2(0, std::polar(1.0, 1.7), std::polar(1.0, -0.4), 0)};
    // Seeds 0 to 1999 add 2000 random single-qubit unitaries to the 6 fixed cases.
    for (unsigned seed = 0; seed < 2000; ++seed) {
        cases.push_back(test_support::random_unitary(1, seed));
    }
    for (const Mat& u : cases) {
        const auto [alpha, beta, gamma, delta] = BlockUnitary::u4_angles(u);
        EXPECT_TRUE(matrices_near(test_support::u4(alpha, beta, gamma, delta), u, 1e-12));
    }
}

}  // namespace
