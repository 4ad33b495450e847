/*
 * Runs the peephole reductions of OptimizationPass one at a time on freshly built DAGs: remove_cx,
 * remove_h and the three rotation merges. Each case compares the surviving gate texts with the
 * expected ones. It also checks that the edges left behind equal those a fresh build of the
 * survivors would give, matching nodes by position so differing ids do not matter. The cases show
 * that one call cancels only adjacent pairs, so nested pairs need a second call. They also show
 * that gates with extra controls never take part, and that merged rotations keep the unitary up to
 * phase.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Support/ErrorCapture.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/Optimization/OptimizationOracle.h"
#include "Transpiler/OptimizationPass.h"
#include "Transpiler/Support/DagFixtures.h"

namespace {

using transpiler_test::built_dag;
using transpiler_test::full_text;
using Vantor3::CNOT;
using Vantor3::DAGQCircuit;
using Vantor3::GateType;
using Vantor3::OptimizationPass;
using Vantor3::QGate;

// The reductions are const member functions, so every test calls them on this one shared pass.
const OptimizationPass kPass("post", 1);

// The gates left after the reduction, and whether the DAG's edges are those a fresh build would make.
struct Reduced {
    std::vector<std::string> gates;
    bool edges_consistent;
};

// The edges as pairs of positions in node order, so that DAGs with different ids compare.
std::multiset<std::pair<size_t, size_t>> positional_edges(const DAGQCircuit& dag) {
    // Maps each node id to its index in node_list order, as position.size() grows by one with each
    // emplace; for example, ids 7, 3 and 9 become 0, 1 and 2.
    std::map<int, size_t> position;
    for (const Vantor3::DAGNode& node : dag.node_list) {
        position.emplace(static_cast<int>(node.id), position.size());
    }
    std::multiset<std::pair<size_t, size_t>> edges;
    for (const auto& [from, to] : dag.edges()) {
        // at() throws if an edge names an id that has no node in node_list.
        edges.insert({position.at(from), position.at(to)});
    }
    return edges;
}

template <typename Reduction>
Reduced reduce(const std::vector<QGate>& gates, Reduction reduction) {
    DAGQCircuit dag = built_dag(gates);
    reduction(dag);
    // Rebuilding a DAG from the surviving gate list gives the edges a consistent reduction must
    // leave, so the flag is false whenever the reduction left stale or missing edges.
    return {full_text(dag.gate_list()), positional_edges(dag) == positional_edges(built_dag(dag.gate_list()))};
}

std::vector<std::string> texts(const std::vector<QGate>& gates) { return full_text(gates); }

TEST(RemoveCx, CancelsDirectlyConsecutiveIdenticalCnotsInPairs) {
    const auto remove_cx = [](DAGQCircuit& dag) { kPass.remove_cx(dag); };
    struct Case {
        std::vector<QGate> gates;
        std::vector<QGate> left;
    };
    // Three identical CNOTs leave one, and four leave none. Swapped control and target do not
    // cancel, and an X on the target between two CNOTs blocks the pair.
    const std::vector<Case> cases = {
        {{CNOT(0, 1), CNOT(0, 1), CNOT(0, 1)}, {CNOT(0, 1)}},
        {{CNOT(0, 1), CNOT(0, 1), CNOT(0, 1), CNOT(0, 1)}, {}},
        {{CNOT(0, 1), CNOT(1, 0)}, {CNOT(0, 1), CNOT(1, 0)}},
        {{CNOT(0, 1), CNOT(0, 1), CNOT(1, 0), CNOT(1, 0)}, {}},
        {{CNOT(0, 1), Vantor3::X(1), CNOT(0, 1)}, {CNOT(0, 1), Vantor3::X(1), CNOT(0, 1)}},
        // A daggered CNOT is a CNOT.
        {{CNOT(2, 1), CNOT(2, 1).dagger(), Vantor3::H(2)}, {Vantor3::H(2)}},
        // One pass: the outer pair meets only once the inner pair is gone.
        {{CNOT(1, 2), CNOT(0, 1), CNOT(0, 1), CNOT(1, 2)}, {CNOT(1, 2), CNOT(1, 2)}},
    };
    for (const Case& c : cases) {
        const Reduced reduced = reduce(c.gates, remove_cx);
        EXPECT_EQ(reduced.gates, texts(c.left)) << testing::PrintToString(texts(c.gates));
        EXPECT_TRUE(reduced.edges_consistent);
    }
}

TEST(RemoveCx, EdgesStayBuiltSoASecondPassFindsTheOuterPair) {
    // The first call removes the inner CNOT(0,1) pair, which makes the two CNOT(1,2) adjacent; the
    // second call cancels them and leaves only H(1).
    DAGQCircuit dag = built_dag({CNOT(1, 2), CNOT(0, 1), CNOT(0, 1), CNOT(1, 2), Vantor3::H(1)});
    kPass.remove_cx(dag);
    kPass.remove_cx(dag);
    EXPECT_EQ(full_text(dag.gate_list()), texts({Vantor3::H(1)}));
}

TEST(RemoveCx, KeepsCnotsThatOnlyShareTheirQubitsWithExtraControls) {
    // Gates of three qubits have no edges, so they never join a run.
    const QGate controlled = CNOT(0, 1).control(2);
    const Reduced reduced = reduce({controlled, controlled}, [](DAGQCircuit& dag) { kPass.remove_cx(dag); });
    EXPECT_EQ(reduced.gates.size(), 2u);
}

TEST(RemoveH, CancelsHadamardsOnOneWireButNotControlledOnes) {
    const auto remove_h = [](DAGQCircuit& dag) { kPass.remove_h(dag); };
    const QGate ch = Vantor3::H(0).control(1);
    struct Case {
        std::vector<QGate> gates;
        std::vector<QGate> left;
    };
    // Three H leave one, and H with its dagger cancel. A controlled H between two H blocks them,
    // controlled H pairs themselves stay, and a T between two H blocks them.
    const std::vector<Case> cases = {
        {{Vantor3::H(0), Vantor3::H(0), Vantor3::H(0)}, {Vantor3::H(0)}},
        {{Vantor3::H(0), Vantor3::H(0).dagger()}, {}},
        {{Vantor3::H(0), ch, Vantor3::H(0)}, {Vantor3::H(0), ch, Vantor3::H(0)}},
        {{ch, ch}, {ch, ch}},
        {{Vantor3::H(0), Vantor3::T(0), Vantor3::H(0)}, {Vantor3::H(0), Vantor3::T(0), Vantor3::H(0)}},
    };
    for (const Case& c : cases) {
        const Reduced reduced = reduce(c.gates, remove_h);
        EXPECT_EQ(reduced.gates, texts(c.left)) << testing::PrintToString(texts(c.gates));
        EXPECT_TRUE(reduced.edges_consistent);
    }
}

TEST(MergeRotations, FoldsConsecutiveRotationsIntoTheFirst) {
    // The three RX on qubit 1 fold into the first one, with angle 0.1 + 0.2 + 0.3; the H before
    // them and the CNOT after them stay.
    DAGQCircuit dag = built_dag({Vantor3::H(1), Vantor3::RX(1, 0.1), Vantor3::RX(1, 0.2), Vantor3::RX(1, 0.3),
                                 Vantor3::CNOT(1, 0)});
    kPass.merge_rx(dag);
    const std::vector<QGate> gates = dag.gate_list();
    ASSERT_EQ(gates.size(), 3u);
    EXPECT_EQ(gates[1].gate_type(), GateType::RX);
    EXPECT_EQ(gates[1].target_qubits(), std::vector<size_t>{1});
    EXPECT_DOUBLE_EQ(gates[1].parameters().at(0), 0.1 + 0.2 + 0.3);
    // The lookup through node_index[1] must still give an RX after the fold.
    EXPECT_EQ(dag.node_index[1]->gate.gate_type(), GateType::RX);
}

TEST(MergeRotations, EveryKindKeepsTheUnitaryWithDaggersAndControlsAround) {
    using Maker = QGate (*)(size_t, double);
    struct Kind {
        Maker make;
        // A pointer to a const member lets one loop drive merge_rx, merge_ry and merge_rz through
        // (kPass.*kind.merge).
        void (OptimizationPass::*merge)(DAGQCircuit&) const;
    };
    const std::vector<Kind> kinds = {{Vantor3::RX, &OptimizationPass::merge_rx},
                                     {Vantor3::RY, &OptimizationPass::merge_ry},
                                     {Vantor3::RZ, &OptimizationPass::merge_rz}};
    for (const Kind& kind : kinds) {
        const std::vector<QGate> gates = {kind.make(0, 0.7),
                                          kind.make(0, 0.4).dagger(),
                                          kind.make(0, -1.3),
                                          kind.make(0, 0.5).control(1),
                                          kind.make(0, 0.9).control(1),
                                          kind.make(0, 0.25).dagger(),
                                          kind.make(0, 0.6)};
        DAGQCircuit dag = built_dag(gates);
        (kPass.*kind.merge)(dag);
        const std::vector<QGate> merged = dag.gate_list();
        // Three folded into one, the controlled pair kept, the last two folded into one.
        EXPECT_EQ(merged.size(), 4u);
        // Two qubits, because of the control on qubit 1, and a 1e-14 tolerance: folding daggered
        // and negative angles must keep the unitary.
        EXPECT_TRUE(optimization_oracle::same_up_to_phase(gates, merged, 2, 1e-14));
    }
}

}  // namespace
