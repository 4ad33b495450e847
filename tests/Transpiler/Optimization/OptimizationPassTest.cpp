/*
 * Checks OptimizationPass end to end on DAG circuits. It covers how the pass name sets is_pre and
 * that the QCircuit overload throws. It checks that level 0 changes nothing and that levels
 * outside 0 to 2 throw before any change. It checks that level 1 cancels CNOT pairs and merges
 * one-qubit runs into U4 gates. Level 2 resynthesis is shown to depend on built edges, on layout
 * and mapping state for "post", and to stop at a fixpoint. Gates are compared as full_text
 * strings, edges through edge_multiset, and unitaries through
 * optimization_oracle::same_up_to_phase.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/Assertions.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Optimization/OptimizationOracle.h"
#include "Transpiler/OptimizationPass.h"
#include "Transpiler/Support/DagFixtures.h"

namespace {

using transpiler_test::built_dag;
using transpiler_test::edge_multiset;
using transpiler_test::full_text;
using Vantor3::DAGQCircuit;
using Vantor3::GateType;
using Vantor3::OptimizationPass;
using Vantor3::QGate;
using Vantor3::TranspilationParameter;

// The level is the eighth constructor argument; every other setting is "default" or an empty list,
// so there are no coupling edges.
TranspilationParameter at_level(int level) {
    return TranspilationParameter({}, "default", "default", "default", "default", "default", "default", level, {},
                                  {});
}

// Only appends nodes and never adds edges, so the resynthesis tests can see each two-qubit gate
// with no neighbours.
DAGQCircuit unbuilt_dag(const std::vector<QGate>& gates) {
    DAGQCircuit dag;
    for (const QGate& gate : gates) {
        dag.append_node(gate);
    }
    return dag;
}

// Built, these two gates share one edge and multiply to the identity, so any pass that cancels
// them leaves zero gates.
const std::vector<QGate> kCancellingPair = {Vantor3::CNOT(0, 1), Vantor3::CNOT(0, 1)};

TEST(OptimizationPass, OnlyTheExactNamePreMarksThePassBeforeLayout) {
    // Matching is exact: a capital letter or a trailing space gives false, and name() returns the
    // string unchanged in every case.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"pre", true}, {"post", false}, {"Pre", false}, {"", false}, {"pre ", false}};
    for (const auto& [name, pre] : cases) {
        EXPECT_EQ(OptimizationPass(name, 1).is_pre, pre) << name;
        EXPECT_EQ(OptimizationPass(name, 1).name(), name);
    }
}

TEST(OptimizationPass, CircuitFormIsRefused) {
    EXPECT_THROW_WITH(OptimizationPass("pre", 1).operate(Vantor3::QCircuit(), at_level(1)), std::runtime_error,
                      "OptimizationPass::operate(const QCircuit& circuit, const TranspilationParameter& param) is "
                      "an unimplemented function");
}

TEST(OptimizationPass, LevelZeroLeavesTheDagAlone) {
    // A level-1 run would cancel both the H pair and the CNOT pair, so unchanged gates and edges
    // after level 0 show that it does nothing.
    DAGQCircuit dag = built_dag({Vantor3::H(0), Vantor3::H(0), Vantor3::CNOT(0, 1), Vantor3::CNOT(0, 1)});
    const auto gates = full_text(dag.gate_list());
    const auto edges = edge_multiset(dag);
    OptimizationPass("pre", 1).operate(dag, at_level(0));
    EXPECT_EQ(full_text(dag.gate_list()), gates);
    EXPECT_EQ(edge_multiset(dag), edges);
}

TEST(OptimizationPass, OtherLevelsAreRefusedBeforeAnyChange) {
    // The cancelling pair starts with 2 gates and 1 edge, so finding both counts unchanged after
    // the throw shows the level is checked before any reduction, for both names.
    for (const int level : {-1, 3, 17}) {
        for (const std::string name : {"pre", "post"}) {
            DAGQCircuit dag = built_dag(kCancellingPair);
            EXPECT_THROW_WITH(OptimizationPass(name, 1).operate(dag, at_level(level)), std::runtime_error,
                              "optimization_level only supports 0,1,2");
            EXPECT_EQ(dag.get_num_gates(), 2u);
            EXPECT_EQ(dag.edges().size(), 1u);
        }
    }
}

TEST(OptimizationPass, LevelOneCancelsCnotPairsAndMergesOneQubitRuns) {
    const std::vector<QGate> gates = {Vantor3::H(0),       Vantor3::CNOT(0, 1), Vantor3::CNOT(0, 1),
                                      Vantor3::T(1),       Vantor3::RX(0, 0.4), Vantor3::CNOT(1, 2),
                                      Vantor3::RZ(2, 0.1)};
    for (const std::string name : {"pre", "post"}) {
        DAGQCircuit dag = built_dag(gates);
        OptimizationPass(name, 1).operate(dag, at_level(1));
        const std::vector<QGate> after = dag.gate_list();
        // H and RX on 0 become one U4; T on 1 one U4 before the CNOT; RZ on 2 one U4 at the end.
        ASSERT_EQ(after.size(), 4u);
        EXPECT_EQ(after[0].gate_type(), GateType::U4);
        EXPECT_EQ(after[1].gate_type(), GateType::CNOT);
        EXPECT_EQ(after[2].gate_type(), GateType::U4);
        EXPECT_EQ(after[3].gate_type(), GateType::U4);
        // Three qubits and a 1e-12 tolerance: the U4 merges must keep the circuit's unitary up to
        // a global phase.
        EXPECT_TRUE(optimization_oracle::same_up_to_phase(gates, after, 3, 1e-12));
    }
}

TEST(OptimizationPass, PreResynthesisStartsFromTheEdgesItFinds) {
    // Without edges every two-qubit gate is a block of its own, so nothing qualifies and nothing is built.
    DAGQCircuit dag = unbuilt_dag(kCancellingPair);
    OptimizationPass("pre", 1).operate(dag, at_level(2));
    EXPECT_EQ(dag.get_num_gates(), 2u);
    EXPECT_TRUE(dag.edges().empty());

    // With the edge built, the two CNOTs form one block whose product is the identity, so level 2
    // removes both.
    DAGQCircuit built = built_dag(kCancellingPair);
    OptimizationPass("pre", 1).operate(built, at_level(2));
    EXPECT_EQ(built.get_num_gates(), 0u);
}

TEST(OptimizationPass, PostResynthesisRebuildsUnlessTheLayoutIsCompleteWithoutMapping) {
    struct Case {
        bool layout_complete;
        bool mapped;
        size_t gates_after;
    };
    // Only a complete layout with an empty mapping leaves both unbuilt gates and no edges; every
    // other case ends with zero gates.
    for (const Case& c : {Case{true, false, 2}, Case{false, false, 0}, Case{true, true, 0}, Case{false, true, 0}}) {
        DAGQCircuit dag = unbuilt_dag(kCancellingPair);
        dag.layout_complete = c.layout_complete;
        if (c.mapped) {
            dag.mapping = {{0, 0}, {1, 1}};
        }
        OptimizationPass("post", 1).operate(dag, at_level(2));
        EXPECT_EQ(dag.get_num_gates(), c.gates_after) << c.layout_complete << c.mapped;
        if (c.gates_after != 0) {
            EXPECT_TRUE(dag.edges().empty());
        }
    }
}

TEST(OptimizationPass, LevelTwoStopsAtAFixpoint) {
    // Seed 5 fixes the 80-gate, 4-qubit random circuit. After level 2, one more unitary_synthesis
    // call must report no change and leave the text as it was.
    std::mt19937_64 rng(5);
    const std::vector<QGate> gates = optimization_oracle::random_circuit(4, 80, rng);
    DAGQCircuit dag = built_dag(gates);
    const OptimizationPass pass("pre", 1);
    pass.operate(dag, at_level(2));
    const auto after = full_text(dag.gate_list());
    EXPECT_FALSE(pass.unitary_synthesis(dag));
    EXPECT_EQ(full_text(dag.gate_list()), after);
    EXPECT_TRUE(optimization_oracle::same_up_to_phase(gates, dag.gate_list(), 4, 1e-6));
}

}  // namespace
