/*
 * Checks merge_q1_gate in its DAG and list forms. Runs of one-qubit unitaries on a qubit become
 * one U4 gate; in the DAG form a run vanishes when its product is the identity up to phase.
 * Measurements, timing and other non-unitary gates end runs and stay in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/Assertions.h"
#include "Support/ErrorCapture.h"
#include "Support/DenseReference.h"
#include "Transpiler/Optimization/OptimizationOracle.h"
#include "Transpiler/OptimizationPass.h"
#include "Transpiler/Support/DagFixtures.h"

namespace {

using optimization_oracle::types_of;
using transpiler_test::built_dag;
using transpiler_test::full_text;
using Vantor3::DAGQCircuit;
using Vantor3::GateType;
using Vantor3::OptimizationPass;
using Vantor3::QGate;

const OptimizationPass kPass("pre", 1);

// Measure keeps the classical bit as its only parameter.
QGate measure(size_t qubit, size_t bit) { return QGate(GateType::Measure, {qubit}, {static_cast<double>(bit)}); }

std::vector<QGate> merged_dag(const std::vector<QGate>& gates) {
    DAGQCircuit dag = built_dag(gates);
    kPass.merge_q1_gate(dag);
    // The DAG form leaves no edges, and node_index maps every id below the gate count to a node
    // carrying that id.
    EXPECT_TRUE(dag.edges().empty());
    for (size_t id = 0; id < dag.get_num_gates(); ++id) {
        EXPECT_EQ(dag.node_index.at(id)->id, id);
    }
    return dag.gate_list();
}

TEST(MergeOneQubitRuns, IdentityRunsVanish) {
    EXPECT_TRUE(merged_dag({Vantor3::H(0), Vantor3::H(0)}).empty());
    EXPECT_TRUE(merged_dag({Vantor3::T(3), Vantor3::T(3).dagger()}).empty());
    // X Y Z is i times the identity, so a run equal to the identity only up to phase also
    // vanishes.
    EXPECT_TRUE(merged_dag({Vantor3::X(1), Vantor3::Y(1), Vantor3::Z(1)}).empty());
}

TEST(MergeOneQubitRuns, ALoneGateBecomesAU4OfTheSameMatrix) {
    const std::vector<QGate> merged = merged_dag({Vantor3::H(2)});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].gate_type(), GateType::U4);
    EXPECT_EQ(merged[0].target_qubits(), std::vector<size_t>{2});
    // A single gate is still rewritten, as a U4 whose matrix matches H to 1e-15, phase included.
    EXPECT_TRUE(test_support::matrices_near(merged[0].matrix(true), test_support::hadamard(), 1e-15));
}

TEST(MergeOneQubitRuns, RunsStandBeforeTheGateThatEndsThemAndOpenRunsComeLastInQubitOrder) {
    const std::vector<QGate> gates = {Vantor3::RX(2, 0.3), Vantor3::H(0),      Vantor3::T(0),
                                      Vantor3::CNOT(0, 1), Vantor3::S(1),      Vantor3::RY(0, 0.2),
                                      measure(1, 0),       Vantor3::RZ(1, 0.9), Vantor3::X(0)};
    // Trace: on qubit 0, H T ends at the CNOT and its U4 comes just before it; qubit 1 has nothing
    // there yet. After the CNOT, S on qubit 1 ends at the measure. RY X on qubit 0, RZ on qubit 1
    // and the lone RX on qubit 2 never end, so their U4s come last, in qubit order 0, 1, 2.
    const std::vector<QGate> merged = merged_dag(gates);
    EXPECT_EQ(types_of(merged), (std::vector<GateType>{GateType::U4, GateType::CNOT, GateType::U4, GateType::Measure,
                                                       GateType::U4, GateType::U4, GateType::U4}));
    std::vector<size_t> u4_qubits;
    for (const QGate& gate : merged) {
        if (gate.gate_type() == GateType::U4) {
            u4_qubits.push_back(gate.target_qubits().at(0));
        }
    }
    EXPECT_EQ(u4_qubits, (std::vector<size_t>{0, 1, 0, 1, 2}));
    const std::vector<QGate> without_measure = {gates[0], gates[1], gates[2], gates[3], gates[4],
                                                gates[5], gates[7], gates[8]};
    std::vector<QGate> merged_unitary;
    for (const QGate& gate : merged) {
        if (gate.gate_type() != GateType::Measure) {
            merged_unitary.push_back(gate);
        }
    }
    EXPECT_TRUE(optimization_oracle::same_up_to_phase(without_measure, merged_unitary, 3, 1e-13));
}

TEST(MergeOneQubitRuns, NonUnitaryAndTimingGatesEndRunsAndStay) {
    const QGate barrier(GateType::BARRIER, {0}, {});
    const QGate echo(GateType::ECHO, {0}, {0.5});
    const QGate idle(GateType::IDLE, {0}, {3});
    const QGate p0(GateType::P0, {0}, {});
    for (const QGate& stop : {barrier, echo, idle, p0}) {
        // Without the stop, H H would vanish. A U4 on each side shows that the stop splits the run
        // and survives in place.
        const std::vector<QGate> merged = merged_dag({Vantor3::H(0), stop, Vantor3::H(0)});
        EXPECT_EQ(types_of(merged), (std::vector<GateType>{GateType::U4, stop.gate_type(), GateType::U4}))
            << stop.name();
    }
    const QGate p11(GateType::P11, {0, 1}, {});
    // A two-qubit non-unitary gate ends the run on qubit 1 in the same way.
    EXPECT_EQ(types_of(merged_dag({Vantor3::X(1), p11, Vantor3::X(1)})),
              (std::vector<GateType>{GateType::U4, GateType::P11, GateType::U4}));
}

TEST(MergeOneQubitRuns, EmptyDagIsNotTouchedAndTheMeasureRecordStays) {
    DAGQCircuit empty;
    empty.mapping = {{0, 3}};
    kPass.merge_q1_gate(empty);
    EXPECT_EQ(empty.get_num_gates(), 0u);

    DAGQCircuit dag = built_dag({Vantor3::H(0), measure(0, 2)});
    dag.measure_record = {measure(0, 2)};
    dag.mapping = {{0, 4}};
    dag.layout_complete = true;
    // Merging rewrites only gates: the measure record, the mapping and the layout flag come
    // through as they were.
    kPass.merge_q1_gate(dag);
    EXPECT_EQ(full_text(dag.measure_record), full_text(std::vector<QGate>{measure(0, 2)}));
    EXPECT_EQ(dag.mapping.at(0), 4);
    EXPECT_TRUE(dag.layout_complete);
}

TEST(MergeOneQubitRuns, AGateWithoutAMatrixLeavesTheDagAsItWas) {
    // A rotation without its angle has no matrix; the merge fails before anything is replaced.
    DAGQCircuit dag = built_dag({Vantor3::H(0), QGate(GateType::RX, {0}, {}), Vantor3::CNOT(0, 1)});
    const auto gates = full_text(dag.gate_list());
    const auto edges = transpiler_test::edge_multiset(dag);
    testing::internal::CaptureStderr();
    // Stderr is captured and discarded around the throwing call; afterwards the gates and the
    // edges must match their snapshots.
    EXPECT_ANY_THROW(kPass.merge_q1_gate(dag));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(full_text(dag.gate_list()), gates);
    EXPECT_EQ(transpiler_test::edge_multiset(dag), edges);
}

TEST(MergeOneQubitRunsList, EveryRunBecomesAU4EvenAnIdentityProduct) {
    std::vector<QGate> gates = {Vantor3::H(0), Vantor3::H(0), Vantor3::CNOT(0, 1), Vantor3::T(1)};
    // Unlike the DAG form, the list form keeps an identity product: H H becomes a U4 within 1e-15
    // of the identity, and the lone T becomes a second U4. The input list keeps its four gates.
    const std::vector<QGate> merged = kPass.merge_q1_gate(gates, 1);
    EXPECT_EQ(types_of(merged), (std::vector<GateType>{GateType::U4, GateType::CNOT, GateType::U4}));
    EXPECT_LT(Vantor3::Utils::matrix_distance_squared(merged[0].matrix(true), test_support::identity(1)).first,
              1e-15);
    EXPECT_EQ(gates.size(), 4u);
}

TEST(MergeOneQubitRunsList, RefusesAQubitAboveTheGivenLargestIndex) {
    std::vector<QGate> gates = {Vantor3::H(0), Vantor3::X(3)};
    // A gate on qubit 3 with a largest index of 2 throws; with 3 allowed, H and X on separate
    // qubits give two gates.
    EXPECT_THROW_WITH(kPass.merge_q1_gate(gates, 2), std::runtime_error,
                      "OptimizationPass::merge_q1_gate: gate on qubit 3 exceeds the largest qubit index 2.");
    EXPECT_EQ(kPass.merge_q1_gate(gates, 3).size(), 2u);
}

}  // namespace
