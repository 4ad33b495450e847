/*
 * Checks the two-qubit block resynthesis of OptimizationPass. It covers the tensor-product test
 * and the factoring it relies on, and unitary_synthesis, which collects a DAG's two-qubit blocks
 * and replaces each qualifying one with an ORACLE, one or two U4 gates, or nothing. It also covers
 * decompose_oracle, which turns oracles back into ordinary gates. Results are compared with dense
 * unitaries, with or without the global phase, and with the DAG's gate text and edge multiset
 * before and after. The Block2q task is also called directly, and large DAGs check that worker
 * threads reproduce the sequential result and rethrow the lowest block's failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Support/Assertions.h"
#include "Support/ErrorCapture.h"
#include "Support/DenseReference.h"
#include "Transpiler/Optimization/BlockResynthesis.h"
#include "Transpiler/Optimization/OptimizationOracle.h"
#include "Transpiler/OptimizationPass.h"
#include "Transpiler/Support/DagFixtures.h"

namespace {

using optimization_oracle::types_of;
using decomposition_oracle::Mat;
using transpiler_test::built_dag;
using transpiler_test::full_text;
using Vantor3::CNOT;
using Vantor3::DAGQCircuit;
using Vantor3::GateType;
using Vantor3::OptimizationPass;
using Vantor3::QGate;

// One pass object is shared by every test; each call gets a fresh DAG.
const OptimizationPass kPass("pre", 1);

// Converts a dynamic test matrix to the fixed 4x4 type that the tensor-product functions take.
Eigen::Matrix4cd four(const Mat& m) { return m; }

TEST(TensorProductTest, SeparatesProductsFromEntanglers) {
    const Mat cnot = test_support::gate_matrix(GateType::CNOT, {}, 2);
    // CNOT and SWAP entangle, while H (x) P(pi/4) and the identity are products.
    EXPECT_FALSE(Vantor3::is_tensor_product(four(cnot)));
    EXPECT_FALSE(Vantor3::is_tensor_product(four(test_support::gate_matrix(GateType::SWAP, {}, 2))));
    EXPECT_TRUE(Vantor3::is_tensor_product(
        four(test_support::kron(test_support::hadamard(), test_support::phase_gate(M_PI / 4)))));
    EXPECT_TRUE(Vantor3::is_tensor_product(Eigen::Matrix4cd::Identity()));
    // A coupling far below the singular-value floor still reads as a product.
    EXPECT_TRUE(Vantor3::is_tensor_product(four(test_support::gate_matrix(GateType::RZZ, {1e-9}, 2))));
    // RZZ(1e-3) lies far enough above that floor to count as entangling.
    EXPECT_FALSE(Vantor3::is_tensor_product(four(test_support::gate_matrix(GateType::RZZ, {1e-3}, 2))));
}

TEST(TensorProductTest, FactorsReproduceRandomProductsWithUnitDeterminantOnTheLowFactor) {
    std::mt19937_64 rng(17);
    for (int k = 0; k < 300; ++k) {
        // Each of 300 trials factors the Kronecker product of two Haar-random one-qubit unitaries.
        Mat high = decomposition_oracle::haar_unitary(2, rng);
        Mat low = decomposition_oracle::haar_unitary(2, rng);
        // Factors with vanishing corner entries take the other pivot.
        if (k % 3 == 1) {
            // X times a diagonal matrix has zeros on its diagonal, so the high factor's top-left
            // entry vanishes.
            high = test_support::pauli_x() * high.diagonal().asDiagonal();
        }
        if (k % 5 == 2) {
            // Pauli Y also has zero diagonal entries.
            low = test_support::pauli_y();
        }
        Eigen::Matrix2cd a;
        Eigen::Matrix2cd b;
        Vantor3::decomposeTensorProduct(four(test_support::kron(high, low)), a, b);
        // The factors must rebuild the product to 1e-13, and the low factor b must have
        // determinant 1, so any phase sits on a.
        EXPECT_TRUE(test_support::matrices_near(test_support::kron(a, b), test_support::kron(high, low), 1e-13));
        EXPECT_NEAR(std::abs(b.determinant() - 1.0), 0.0, 1e-13);
    }
}

TEST(TensorProductTest, NearlyProductBlocksKeepTheirSigns) {
    // RZZ(t) for tiny t passes the product test; a sign chosen on a relative 1e-10 match would turn the
    // identity into Z (x) Z.
    for (const double t : {1e-7, 3e-8, 1e-9, 1e-12}) {
        const Eigen::Matrix4cd u = four(test_support::gate_matrix(GateType::RZZ, {t}, 2));
        Eigen::Matrix2cd a;
        Eigen::Matrix2cd b;
        Vantor3::decomposeTensorProduct(u, a, b);
        // A flipped sign would put kron(a, b) near Z (x) Z, far outside the 1e-6 bound.
        EXPECT_LT(decomposition_oracle::distance(test_support::kron(a, b), u), 1e-6) << t;
    }
}

TEST(UnitarySynthesis, NothingQualifiesNothingChanges) {
    for (const std::vector<QGate>& gates : std::vector<std::vector<QGate>>{
             {},
             {Vantor3::H(0), Vantor3::T(1)},
             {CNOT(0, 1), Vantor3::H(0), CNOT(1, 2)},
             // A measurement cuts the block.
             {CNOT(0, 1), QGate(GateType::Measure, {0}, {0}), CNOT(0, 1)}}) {
        // Empty, one-qubit only, CNOTs on different pairs, and a block cut by a measurement: each
        // must report no change and keep its gate text and edges.
        DAGQCircuit dag = built_dag(gates);
        const auto edges = transpiler_test::edge_multiset(dag);
        EXPECT_FALSE(kPass.unitary_synthesis(dag));
        EXPECT_EQ(full_text(dag.gate_list()), full_text(gates));
        EXPECT_EQ(transpiler_test::edge_multiset(dag), edges);
    }
}

TEST(UnitarySynthesis, BlockEdgeCases) {
    struct Case {
        std::string label;
        std::vector<QGate> gates;
        std::vector<GateType> after;
    };
    const double theta = 0.8;
    // Each case lists the gate types left after one run; an empty list means the whole block
    // vanished.
    const std::vector<Case> cases = {
        {"cancelling pair", {CNOT(3, 1), CNOT(3, 1)}, {}},
        {"entangling", {CNOT(3, 1), Vantor3::H(3), CNOT(3, 1)}, {GateType::ORACLE}},
        {"rz on the control", {CNOT(3, 1), Vantor3::RZ(3, theta), CNOT(3, 1)}, {GateType::U4}},
        {"controlled one-qubit gates count", {Vantor3::RY(1, 0.3).control(3), Vantor3::H(1).control(3)},
         {GateType::ORACLE}},
        {"product on both qubits", {CNOT(0, 1), Vantor3::Z(0), Vantor3::X(1), CNOT(0, 1)}, {GateType::U4, GateType::U4}},
        {"rzz(1e-5) is entangling", {CNOT(0, 1), Vantor3::RZ(1, 1e-5), CNOT(0, 1)}, {GateType::ORACLE}},
        // Nearly product blocks, which a sign chosen on a relative 1e-10 match turned into Z (x) Z; they
        // are no product to within 1e-12 either, so the oracle keeps them exactly.
        {"rzz(1e-7) and h", {CNOT(0, 1), Vantor3::RZ(1, 1e-7), CNOT(0, 1), Vantor3::H(0)}, {GateType::ORACLE}},
        {"cp(2e-7) twice and t",
         {Vantor3::H(1), Vantor3::CP(0, 1, 2e-7), Vantor3::CP(0, 1, 2e-7), Vantor3::H(1), Vantor3::T(0)},
         {GateType::ORACLE}},
        {"rzz(1e-13)", {CNOT(0, 1), Vantor3::RZ(1, 1e-13), CNOT(0, 1)}, {}},
        // The product is e^{-i theta/2} times the identity: the phase stays, on the low qubit.
        {"global phase", {CNOT(0, 1), Vantor3::RZ(0, theta), CNOT(0, 1), Vantor3::P(0, -theta)}, {GateType::U4}},
        {"phase of a dropped factor moves", {CNOT(0, 1), Vantor3::RZ(0, theta), CNOT(0, 1), Vantor3::P(0, -theta),
                                             Vantor3::H(1)},
         {GateType::U4}},
    };
    // RZ on the control passes through the CNOTs, so that block is a product whose factor on qubit
    // 1 is the identity and drops, leaving one U4. The rzz(1e-13) block is close enough to the
    // identity to leave no gate.
    for (const Case& c : cases) {
        DAGQCircuit dag = built_dag(c.gates);
        EXPECT_TRUE(kPass.unitary_synthesis(dag)) << c.label;
        const std::vector<QGate> after = dag.gate_list();
        EXPECT_EQ(types_of(after), c.after) << c.label;
        // same_with_phase keeps the global phase in the four-qubit comparison, which the phase
        // cases depend on.
        EXPECT_TRUE(optimization_oracle::same_with_phase(c.gates, after, 4, 1e-12)) << c.label;
        // A second run must find nothing more to change.
        EXPECT_FALSE(kPass.unitary_synthesis(dag)) << c.label;
    }
}

TEST(UnitarySynthesis, OracleSitsOnTheAscendingPairAndTheU4OnTheHigherQubitComesFirst) {
    // The gate is written CNOT(3, 1), control first, yet the oracle's targets come out ascending
    // as {1, 3}.
    DAGQCircuit dag = built_dag({CNOT(3, 1), Vantor3::H(3), CNOT(3, 1)});
    kPass.unitary_synthesis(dag);
    EXPECT_EQ(dag.gate_list().at(0).target_qubits(), (std::vector<size_t>{1, 3}));

    DAGQCircuit product = built_dag({CNOT(0, 1), Vantor3::Z(0), Vantor3::X(1), CNOT(0, 1)});
    // Z on qubit 0 and X on qubit 1 pass through the CNOTs unchanged, so the block splits into two
    // U4 gates, with qubit 1's first.
    kPass.unitary_synthesis(product);
    EXPECT_EQ(product.gate_list().at(0).target_qubits(), std::vector<size_t>{1});
    EXPECT_EQ(product.gate_list().at(1).target_qubits(), std::vector<size_t>{0});
}

TEST(UnitarySynthesis, ReplacementStandsWhereTheLastTwoQubitGateStood) {
    // The (0, 1) block runs from the first CNOT(0, 1) through T(1); CNOT(2, 3) and CNOT(1, 2) stay
    // as they are.
    const std::vector<QGate> gates = {Vantor3::H(0), CNOT(0, 1), CNOT(2, 3), Vantor3::H(0), CNOT(0, 1), Vantor3::T(1),
                                      CNOT(1, 2)};
    DAGQCircuit dag = built_dag(gates);
    ASSERT_TRUE(kPass.unitary_synthesis(dag));
    // The oracle lands after CNOT(2, 3), where the second CNOT(0, 1) stood, not where the block
    // began.
    EXPECT_EQ(types_of(dag.gate_list()), (std::vector<GateType>{GateType::CNOT, GateType::ORACLE, GateType::CNOT}));
    EXPECT_TRUE(optimization_oracle::same_up_to_phase(gates, dag.gate_list(), 4, 1e-12));
    // Renumbered and rebuilt.
    for (size_t id = 0; id < dag.get_num_gates(); ++id) {
        // Each node_index entry must hold the node whose id is its own key, from 0 up to the gate
        // count.
        EXPECT_EQ(dag.node_index.at(id)->id, id);
    }
    EXPECT_EQ(transpiler_test::edge_multiset(dag), transpiler_test::edge_multiset(built_dag(dag.gate_list())));
}

TEST(UnitarySynthesis, BlocksWithNonUnitaryGatesStay) {
    // P0 has no unitary, so the block holding it is left alone.
    const std::vector<QGate> gates = {CNOT(0, 1), QGate(GateType::P0, {1}, {}), CNOT(0, 1)};
    DAGQCircuit dag = built_dag(gates);
    EXPECT_FALSE(kPass.unitary_synthesis(dag));
    EXPECT_EQ(full_text(dag.gate_list()), full_text(gates));
}

TEST(UnitarySynthesisTask, OneQubitGateOffTheBlockIsRefused) {
    DAGQCircuit dag = built_dag({CNOT(0, 1), CNOT(0, 1), Vantor3::H(2)});
    // Pair (0, 1) with node ids 0, 1 and 2, where node 2 is H(2), a gate off the pair.
    const Vantor3::Block2q forged{{0, 1}, {0, 1, 2}};
    std::vector<Vantor3::QCircuit> results(1);
    std::vector<char> changed(1, 0);
    // task must throw, and its changed flag for slot 0 must stay 0.
    EXPECT_THROW_WITH(Vantor3::task(dag, forged, 0, results, changed), std::runtime_error, "unitary_synthesis error");
    EXPECT_EQ(changed[0], 0);
}

// Blocks of CNOT, H, CNOT on disjoint pairs: each becomes one oracle.
std::vector<QGate> separate_blocks(size_t count, std::mt19937_64& rng) {
    // Block k takes gates 4k to 4k+3 on qubits 2k and 2k+1: a CNOT, a random RY on the first
    // qubit, a random RZ on the second, then a CNOT in the opposite direction.
    std::vector<QGate> gates;
    for (size_t k = 0; k < count; ++k) {
        const size_t a = 2 * k;
        gates.push_back(CNOT(a, a + 1));
        gates.push_back(Vantor3::RY(a, optimization_oracle::random_angle(rng)));
        gates.push_back(Vantor3::RZ(a + 1, optimization_oracle::random_angle(rng)));
        gates.push_back(CNOT(a + 1, a));
    }
    return gates;
}

TEST(UnitarySynthesis, FourWorkersGiveTheSequentialResult) {
    // The first 999 blocks of the 1000-block DAG run on the workers; alone they run on the caller's thread.
    std::mt19937_64 rng(23);
    // Both DAGs get the same gates from one seed, but the sequential one drops the last four,
    // which form the 1000th block.
    const std::vector<QGate> gates = separate_blocks(1000, rng);
    DAGQCircuit parallel = built_dag(gates);
    DAGQCircuit sequential = built_dag(std::vector<QGate>(gates.begin(), gates.end() - 4));
    // collect_2q_blocks must find one block per pair, 1000 and 999.
    ASSERT_EQ(parallel.collect_2q_blocks().size(), 1000u);
    ASSERT_EQ(sequential.collect_2q_blocks().size(), 999u);
    ASSERT_TRUE(kPass.unitary_synthesis(parallel));
    ASSERT_TRUE(kPass.unitary_synthesis(sequential));
    const std::vector<QGate> parallel_gates = parallel.gate_list();
    const std::vector<QGate> sequential_gates = sequential.gate_list();
    ASSERT_EQ(parallel_gates.size(), 1000u);
    ASSERT_EQ(sequential_gates.size(), 999u);
    for (size_t k = 0; k < 1000; ++k) {
        const QGate& oracle = parallel_gates[k];
        ASSERT_EQ(oracle.gate_type(), GateType::ORACLE);
        ASSERT_EQ(oracle.target_qubits(), (std::vector<size_t>{2 * k, 2 * k + 1}));
        if (k < 999) {
            EXPECT_EQ(transpiler_test::full_text(oracle), transpiler_test::full_text(sequential_gates[k]));
            // The first 999 oracles must match the sequential ones exactly, in text and in matrix.
            EXPECT_EQ(oracle.oracle_matrix(), sequential_gates[k].oracle_matrix()) << k;
        }
        // Block k's own gates are gates[4k, 4k+4), and the oracle must equal their unitary up to
        // phase within 1e-13.
        const std::vector<QGate> block(gates.begin() + static_cast<std::ptrdiff_t>(4 * k),
                                       gates.begin() + static_cast<std::ptrdiff_t>(4 * k + 4));
        EXPECT_LT(decomposition_oracle::distance_up_to_phase(
                      oracle.oracle_matrix(), decomposition_oracle::unitary(block, {2 * k, 2 * k + 1})),
                  1e-13)
            << k;
    }
}

TEST(UnitarySynthesis, WorkerFailureOfTheLowestBlockIsRethrownAndTheDagStays) {
    // Two blocks on the workers hold a gate without a matrix: block 600 (worker 2), then block 300 (worker 1).
    std::mt19937_64 rng(29);
    std::vector<QGate> gates = separate_blocks(1003, rng);
    // Gate 4*300+1 is block 300's RY on qubit 600, now with no angle; gate 4*600+1 is block 600's,
    // on qubit 1200, now a U3 with a single parameter.
    gates[4 * 300 + 1] = QGate(GateType::RY, {600}, {});
    gates[4 * 600 + 1] = QGate(GateType::U3, {1200}, {0.1});
    DAGQCircuit dag = built_dag(gates);
    const auto before = full_text(dag.gate_list());
    const auto edges = transpiler_test::edge_multiset(dag);
    // Stderr is captured so that output written during the failures stays out of the test log.
    testing::internal::CaptureStderr();
    std::string lowest_failure;
    try {
        std::vector<Vantor3::QCircuit> results(1);
        std::vector<char> changed(1, 0);
        // Runs block 300 alone, with pair (600, 601) and its four node ids, to learn the message
        // its failure produces.
        const Vantor3::Block2q block{{600, 601}, {4 * 300, 4 * 300 + 1, 4 * 300 + 2, 4 * 300 + 3}};
        Vantor3::task(dag, block, 0, results, changed);
    } catch (const std::exception& error) {
        lowest_failure = error.what();
    }
    ASSERT_FALSE(lowest_failure.empty());
    try {
        // The pass must rethrow the failure of the lower block 300 rather than block 600, and must
        // leave the DAG's gates and edges unchanged.
        kPass.unitary_synthesis(dag);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), lowest_failure);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(full_text(dag.gate_list()), before);
    EXPECT_EQ(transpiler_test::edge_multiset(dag), edges);
}

TEST(DecomposeOracle, OraclesBecomeCzAndU4WithTheirDaggerAndOrder) {
    std::mt19937_64 rng(31);
    const Mat u = decomposition_oracle::haar_unitary(4, rng);
    const Mat v = decomposition_oracle::haar_unitary(4, rng);
    const Mat w = decomposition_oracle::haar_unitary(2, rng);
    // The first oracle lists its qubits as (2, 0), out of order; the second is daggered; and a
    // one-qubit oracle with a control makes a two-qubit gate.
    const std::vector<QGate> gates = {Vantor3::H(0), Vantor3::QOracle({2, 0}, u), Vantor3::CNOT(1, 2),
                                      Vantor3::QOracle({1, 2}, v).dagger(), Vantor3::QOracle({0}, w).control(2)};
    DAGQCircuit dag = built_dag(gates);
    kPass.decompose_oracle(dag);
    const std::vector<QGate> after = dag.gate_list();
    for (const QGate& gate : after) {
        EXPECT_NE(gate.gate_type(), GateType::ORACLE);
    }
    EXPECT_EQ(after.front().gate_type(), GateType::H);
    // The test expects the DAG's edge list to be empty after the pass.
    EXPECT_TRUE(dag.edges().empty());
    // The three-qubit result must match the original up to phase within 1e-10.
    EXPECT_TRUE(optimization_oracle::same_up_to_phase(gates, after, 3, 1e-10));
}

TEST(DecomposeOracle, AnOracleOnOtherThanTwoQubitsIsRefusedAndTheDagStays) {
    std::mt19937_64 rng(37);
    // A bare one-qubit oracle and a three-qubit one are both refused, unlike the controlled
    // one-qubit oracle of the previous test.
    for (const size_t qubits : {1u, 3u}) {
        std::vector<size_t> list(qubits);
        std::iota(list.begin(), list.end(), 0);
        const std::vector<QGate> gates = {Vantor3::H(0),
                                          Vantor3::QOracle(list, decomposition_oracle::haar_unitary(1 << qubits, rng))};
        DAGQCircuit dag = built_dag(gates);
        EXPECT_THROW_WITH(kPass.decompose_oracle(dag), std::invalid_argument, "Expected a 4x4 matrix for target.");
        // After the throw, the gates are still as they were.
        EXPECT_EQ(full_text(dag.gate_list()), full_text(gates));
    }
    DAGQCircuit empty;
    // An empty DAG goes through with no gates and no error.
    kPass.decompose_oracle(empty);
    EXPECT_EQ(empty.get_num_gates(), 0u);
}

}  // namespace
