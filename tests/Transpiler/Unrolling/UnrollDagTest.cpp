/*
 * Checks unroll_quantum_circuit on a DAG, which replaces every gate wider than two qubits in place
 * and renumbers and relinks the graph. Each gate kind of the dispatch, under extra controls and
 * both dagger marks, must keep its dense unitary, exactly or, for whole-matrix decompositions, up
 * to global phase. Further cases pin the chosen replacement for Z, CNOT, Toffoli and oracles, the
 * removal of controlled identities, the keeping of barriers and measurements, and the rebuilt ids
 * and edges. A failing synthesis must leave the DAG exactly as it was. A seeded random test mixes
 * all kinds on three to nine qubits.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <random>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Decomposition/QSDecomposition.h"
#include "Transpiler/InitPass.h"
#include "Transpiler/Support/DagFixtures.h"
#include "Transpiler/Unrolling/MultiControlledSyntheses.h"
#include "Transpiler/Unrolling/UnrollingOracle.h"

using namespace unrolling_test;
using test_support::error_text;
using transpiler_test::built_dag;
using transpiler_test::edge_multiset;
using transpiler_test::full_text;
using Vantor3::DAGQCircuit;

namespace {

constexpr double pi = std::numbers::pi;

// Builds a DAG from the gates, unrolls it in place and reads back its gates in order.
std::vector<QGate> unrolled(const std::vector<QGate>& gates) {
    DAGQCircuit dag = built_dag(gates);
    Vantor3::unroll_quantum_circuit(dag);
    return dag.gate_list();
}

// Daggers each gate and reverses the order, giving the inverse of the list.
std::vector<QGate> inverse_of(std::vector<QGate> gates) {
    for (QGate& gate : gates) gate.dagger_in_place();
    return {gates.rbegin(), gates.rend()};
}

// A Haar-random unitary of the given side; the seed fixes it across runs.
Eigen::MatrixXcd haar(Eigen::Index side, std::uint64_t seed) {
    std::mt19937_64 engine(seed);
    return decomposition_oracle::haar_unitary(side, engine);
}

// One row of the dispatch: a gate kind on its own targets; controls are added by the test.
struct Row {
    const char* name;
    QGate gate;
    // The replacement is exact only up to a global phase (whole-matrix decompositions).
    bool up_to_phase = false;
};

std::vector<Row> dispatch_rows() {
    // e^{0.7i} times diag(1, 1, 1, -1): a CZ that carries a global phase.
    Eigen::MatrixXcd phased_cz = Eigen::MatrixXcd::Identity(4, 4) * std::polar(1.0, 0.7);
    phased_cz(3, 3) *= -1;
    // Targets use qubits 4, 1 and 5, so the control pool below never collides with them.
    return {
        {"X", Vantor3::X(4)},
        {"Z", Vantor3::Z(4)},
        {"P", Vantor3::P(4, 0.83)},
        {"RX", Vantor3::RX(4, 1.3)},
        {"RY", Vantor3::RY(4, -2.1)},
        {"RZ", Vantor3::RZ(4, 0.4)},
        {"CNOT", Vantor3::CNOT(4, 1)},
        {"CZ", Vantor3::CZ(1, 4)},
        {"CU", Vantor3::CU(4, 1, 0.3, 1.1, 2.2, -0.6)},
        {"CP", Vantor3::CP(1, 4, 2.5)},
        {"RYY", Vantor3::RYY(4, 1, 0.9)},
        {"RXX", Vantor3::RXX(1, 4, -1.7)},
        {"RZZ", Vantor3::RZZ(4, 1, 0.6)},
        {"RZX", Vantor3::RZX(4, 1, 1.2)},
        {"SWAP", Vantor3::SWAP(4, 1)},
        {"ORACLE one target", Vantor3::QOracle({4}, haar(2, 1))},
        {"ORACLE two targets", Vantor3::QOracle({4, 1}, haar(4, 2))},
        {"ORACLE two targets, phased CZ", Vantor3::QOracle({1, 4}, phased_cz)},
        {"ORACLE three targets", Vantor3::QOracle({4, 1, 5}, haar(8, 3))},
        {"ORACLE two targets, global phase", Vantor3::QOracle({4, 1}, Eigen::MatrixXcd::Identity(4, 4) * std::polar(1.0, 0.7))},
        {"TOFFOLI", QGate(GateType::TOFFOLI, {4, 1, 5}, {}), true},
        {"I", Vantor3::I(4)},
        {"Y", Vantor3::Y(4)},
        {"X1", Vantor3::X1(4)},
        {"Y1", Vantor3::Y1(4)},
        {"Z1", Vantor3::Z1(4)},
        {"H", Vantor3::H(4)},
        {"T", Vantor3::T(4)},
        {"S", Vantor3::S(4)},
        {"RPHI", Vantor3::RPHI(4, 0.7, -1.4)},
        {"U1", Vantor3::U1(4, 2.9)},
        {"U2", Vantor3::U2(4, 0.2, 1.6)},
        {"U3", Vantor3::U3(4, 1.0, -0.5, 2.0)},
        {"U4", Vantor3::U4(4, 0.4, 1.0, -0.5, 2.0)},
        {"MS", Vantor3::MS(4, 1)},
        {"ISWAP", Vantor3::ISWAP(1, 4)},
        {"SQISWAP", Vantor3::SQISWAP(4, 1)},
    };
}

// Every row under one to three extra controls (one to four for the one-target kinds, so that three
// qubits are reached), daggered and not: after the pass no gate spans three qubits and the unitary is
// that of the source.
TEST(UnrollDag, EveryDispatchRowKeepsTheUnitary) {
    // The pool skips 1, 4 and 5, the targets of the rows.
    const std::vector<size_t> control_pool{3, 0, 2, 6};
    for (const Row& row : dispatch_rows()) {
        const size_t most = row.gate.target_qubits().size() == 1 ? 4 : 3;
        for (size_t c = 1; c <= most; ++c) {
            for (const bool dagger : {false, true}) {
                SCOPED_TRACE(testing::Message() << row.name << ", " << c << " controls, dagger " << dagger);
                // The first c entries of the pool become the controls.
                const std::vector<size_t> controls(control_pool.begin(), control_pool.begin() + static_cast<long>(c));
                const QGate source = row.gate.control(controls).set_dagger(dagger);
                const std::vector<QGate> gates = unrolled({source});
                EXPECT_LE(widest(gates), 2u);
                // Only rows marked up_to_phase are compared with the phase aligned first.
                const double error = row.up_to_phase ? phase_free_error(gates, {source}) : exact_error(gates, {source});
                EXPECT_LT(error, 1e-9);
            }
        }
    }
}

TEST(UnrollDag, UncontrolledWideGatesKeepTheUnitary) {
    for (const bool dagger : {false, true}) {
        // Three gates wider than two qubits without controls: a Toffoli and oracles on three and
        // four qubits.
        const std::vector<QGate> sources{QGate(GateType::TOFFOLI, {4, 1, 5}, {}).set_dagger(dagger),
                                         Vantor3::QOracle({4, 1, 5}, haar(8, 4)).set_dagger(dagger),
                                         Vantor3::QOracle({0, 6, 1, 5}, haar(16, 5)).set_dagger(dagger)};
        for (const QGate& source : sources) {
            SCOPED_TRACE(full_text(source));
            const std::vector<QGate> gates = unrolled({source});
            EXPECT_LE(widest(gates), 2u);
            // Compared up to phase, since the oracles are synthesised from their whole matrix.
            EXPECT_LT(phase_free_error(gates, {source}), 1e-9);
        }
    }
}

TEST(UnrollDag, NarrowGatesStayButTheDagIsRenumberedAndRebuilt) {
    const std::vector<QGate> gates{Vantor3::H(0), Vantor3::CNOT(0, 1), Vantor3::RZ(1, 0.3), Vantor3::CZ(1, 2),
                                   Vantor3::X(2)};
    DAGQCircuit dag = built_dag(gates);
    // Removing vertex 2, the RZ, leaves the ids 0, 1, 3, 4; after unrolling they must be 0..3
    // again.
    dag.remove_vertex(size_t{2});
    Vantor3::unroll_quantum_circuit(dag);
    const std::vector<QGate> left{gates[0], gates[1], gates[3], gates[4]};
    EXPECT_EQ(full_text(dag.gate_list()), full_text(left));
    EXPECT_EQ(dag.nodes(), (std::vector<int>{0, 1, 2, 3}));
    // The edges must equal those of a DAG built fresh from the remaining gates.
    EXPECT_EQ(edge_multiset(dag), edge_multiset(built_dag(left)));
}

TEST(UnrollDag, WideGatesAreReplacedInPlaceAndTheEdgesRebuilt) {
    // A doubly controlled X is the one wide gate, set between two narrow ones.
    const QGate wide = Vantor3::X(3).control({0, 1});
    DAGQCircuit dag = built_dag({Vantor3::H(0), wide, Vantor3::CNOT(3, 2)});
    Vantor3::unroll_quantum_circuit(dag);
    std::vector<QGate> expected{Vantor3::H(0)};
    for (const QGate& g : Vantor3::x_syn(wide, {0, 1}, 3)) expected.push_back(g);
    expected.push_back(Vantor3::CNOT(3, 2));
    EXPECT_EQ(full_text(dag.gate_list()), full_text(expected));
    EXPECT_EQ(edge_multiset(dag), edge_multiset(built_dag(expected)));
    // Ids run from 0 without gaps, so the next free id equals the gate count.
    EXPECT_EQ(dag.next_id, expected.size());
}

TEST(UnrollDag, ControlledIdentityDisappears) {
    // A controlled identity, and a U4 with all angles zero, produce no gates at all.
    EXPECT_TRUE(unrolled({Vantor3::I(2).control({0, 1})}).empty());
    EXPECT_TRUE(unrolled({Vantor3::U4(2, 0, 0, 0, 0).control({0, 1, 3})}).empty());
}

TEST(UnrollDag, BarriersAndMeasurementsStay) {
    const QGate barrier = Vantor3::BARRIER({0, 1, 2, 3});
    // A measurement on qubit 2 and a barrier on four qubits both stay as they are.
    const QGate measure(GateType::Measure, {2}, {0.0});
    const std::vector<QGate> gates = unrolled({barrier, measure});
    EXPECT_EQ(full_text(gates), full_text(std::vector<QGate>{barrier, measure}));
}

TEST(UnrollDag, ZIsThePhaseChainOfPiDaggeredOrNot) {
    // Z is P(pi) and its own inverse, so both marks give the phase chain of pi.
    const std::vector<QGate> expected = Vantor3::u1_p_syn(Vantor3::P(2, pi), {0, 1}, 2);
    EXPECT_EQ(full_text(unrolled({Vantor3::Z(2).control({0, 1})})), full_text(expected));
    EXPECT_EQ(full_text(unrolled({Vantor3::Z(2).control({0, 1}).dagger()})), full_text(expected));
}

TEST(UnrollDag, DaggeredTwoTargetGatesGiveTheirListInverted) {
    // Each source is a two-target gate under one control, so a daggered one must give the plain
    // list inverted.
    const std::vector<QGate> sources{Vantor3::CP(1, 2, 0.7).control({0}), Vantor3::CU(2, 1, 0.1, 0.2, 0.3, 0.4).control({0}),
                                     Vantor3::RXX(1, 2, 0.5).control({0}), Vantor3::SWAP(2, 1).control({0})};
    for (const QGate& source : sources) {
        SCOPED_TRACE(full_text(source));
        EXPECT_EQ(full_text(unrolled({source.dagger()})), full_text(inverse_of(unrolled({source}))));
    }
}

TEST(UnrollDag, CnotWithOneControlIsTheToffoliNetwork) {
    // CNOT under one more control is a Toffoli with controls 0 and 1 on target 2.
    EXPECT_EQ(full_text(unrolled({Vantor3::CNOT(1, 2).control({0})})),
              full_text(Vantor3::toffoli_network(0, 1, 2)));
}

TEST(UnrollDag, ToffoliIsTheNetworkOnItsTargetsDaggeredOrNot) {
    const QGate toffoli(GateType::TOFFOLI, {2, 0, 1}, {});
    EXPECT_EQ(full_text(unrolled({toffoli})), full_text(Vantor3::toffoli_network(2, 0, 1)));
    // The Toffoli is its own inverse, so the daggered one yields the same network.
    EXPECT_EQ(full_text(unrolled({toffoli.dagger()})), full_text(Vantor3::toffoli_network(2, 0, 1)));
}

TEST(UnrollDag, OracleIsSynthesisedOnItsSortedQubits) {
    // The oracle's qubits 5, 2, 7 are synthesised in sorted order 2, 5, 7 from the matrix the
    // source reports.
    const Eigen::MatrixXcd m = haar(8, 6);
    const QGate oracle = Vantor3::QOracle({5, 2, 7}, m);
    Vantor3::QSDecomposition shannon;
    for (const QGate& source : {oracle, oracle.dagger()}) {
        const std::vector<QGate> expected =
            shannon.synthesize_qcircuit(source.matrix(true), {2, 5, 7}, Vantor3::DecompositionMode::QSD, true)
                .gate_operations(false);
        EXPECT_EQ(full_text(unrolled({source})), full_text(expected));
    }
}

// Every replacement is made before the DAG is touched: a synthesis that fails late leaves it whole.
TEST(UnrollDag, AFailedSynthesisLeavesTheDagUnchanged) {
    Eigen::MatrixXcd not_unitary = Eigen::MatrixXcd::Identity(4, 4);
    // One off-diagonal entry of 0.5 keeps the matrix from being unitary.
    not_unitary(0, 1) = 0.5;
    struct Case {
        QGate bad;
        std::string message;
    };
    const std::vector<Case> cases{
        {QGate(not_unitary, {1, 2}).control({0}), "is not a unitary matrix"},
        {QGate(GateType::P0, {2}, {}).control({0, 1}),
         "unroll_quantum_circuit: P0 on 3 qubits is a projector, not a unitary gate; it cannot be unrolled."},
        {QGate(GateType::P11, {1, 2}, {}).control({0}),
         "unroll_quantum_circuit: P11 on 3 qubits is a projector, not a unitary gate; it cannot be unrolled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The bad gate comes after a wide gate that is replaced first, so the failure happens
        // late.
        const std::vector<QGate> gates{Vantor3::X(2).control({0, 1}), Vantor3::H(0), c.bad, Vantor3::CZ(0, 2)};
        DAGQCircuit dag = built_dag(gates);
        // Removing the H leaves a gap in the ids, so the test can see that failing leaves them
        // unrenumbered.
        dag.remove_vertex(size_t{1});
        const auto edges_before = edge_multiset(dag);
        const auto text_before = full_text(dag.gate_list());
        const std::vector<int> ids_before = dag.nodes();
        // Stderr is captured to keep the messages printed by the failure out of the test output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(error_text([&] { Vantor3::unroll_quantum_circuit(dag); }), c.message);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(full_text(dag.gate_list()), text_before);
        EXPECT_EQ(dag.nodes(), ids_before);
        EXPECT_EQ(edge_multiset(dag), edges_before);
    }
}

// Random circuits of multi-controlled gates on 3 to 9 qubits, every kind of the dispatch drawn with
// random controls and targets.
TEST(UnrollDag, RandomMultiControlledCircuitsKeepTheUnitary) {
    // A fixed seed makes each random circuit the same on every run.
    std::mt19937_64 engine(2026);
    const std::vector<Row> rows = dispatch_rows();
    for (size_t n = 3; n <= 9; ++n) {
        SCOPED_TRACE(n);
        std::vector<QGate> circuit;
        bool up_to_phase = false;
        // Twelve gates per circuit, each from a random row of the dispatch.
        for (int g = 0; g < 12; ++g) {
            const Row& row = rows[std::uniform_int_distribution<size_t>(0, rows.size() - 1)(engine)];
            std::vector<size_t> order = range(0, n);
            std::shuffle(order.begin(), order.end(), engine);
            const std::vector<size_t> old_targets = row.gate.target_qubits();
            if (old_targets.size() > n) continue;
            // Move the row's targets onto the first qubits of the shuffle, the controls onto some of the rest.
            std::vector<size_t> targets(order.begin(), order.begin() + static_cast<long>(old_targets.size()));
            const size_t free = n - targets.size();
            // Between none and all of the free qubits become controls.
            const size_t c = std::uniform_int_distribution<size_t>(0, free)(engine);
            const std::vector<size_t> controls(order.begin() + static_cast<long>(targets.size()),
                                               order.begin() + static_cast<long>(targets.size() + c));
            // An oracle is rebuilt from its matrix on the new targets; other kinds from their type
            // and parameters.
            QGate gate = row.gate.gate_type() == GateType::ORACLE ? QGate(row.gate.oracle_matrix(), targets)
                                                                  : QGate(row.gate.gate_type(), targets, row.gate.parameters());
            gate = gate.control(controls).set_dagger(std::uniform_int_distribution<int>(0, 1)(engine) == 1);
            // A controlled Toffoli, or an uncontrolled oracle on three or more qubits, goes
            // through a whole-matrix decomposition, so one such gate makes the whole circuit
            // compared up to phase.
            up_to_phase = up_to_phase || (row.up_to_phase && !controls.empty()) ||
                          (gate.gate_type() == GateType::ORACLE && controls.empty() && gate.qubits_num() >= 3);
            circuit.push_back(gate);
        }
        const std::vector<QGate> gates = unrolled(circuit);
        EXPECT_LE(widest(gates), 2u);
        EXPECT_LT(up_to_phase ? phase_free_error(gates, circuit) : exact_error(gates, circuit), 1e-9);
    }
}

}  // namespace
