/*
 * Checks LayoutPass and the SabrePreLayout search. The pass runs on a DAG against a
 * TranspilationParameter and writes dag.mapping and dag.layout_complete. The tests cover when that
 * mapping is filled and marked complete, when it stays empty, how barriers count as interactions,
 * when the fidelity method is taken, and that a complete layout routes with no swaps. The
 * SabrePreLayout tests drive the search directly: its bound, the extra edges it adds between
 * distant nodes, which interactions a layout places apart, and find_layout over base, kept and
 * candidate edges.
 */
#include <gtest/gtest.h>

#include <random>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ErrorCapture.h"
#include "Support/ProgramBuilders.h"
#include "Support/RandomStates.h"
#include "Transpiler/LayoutPass.h"
#include "Transpiler/RoutingPass.h"
#include "Transpiler/Support/DagFixtures.h"
#include "Transpiler/Support/RoutedCircuitChecker.h"

namespace {

using namespace Vantor3;
using Edges = std::vector<std::vector<int>>;
using Mapping = std::unordered_map<int, int>;

TranspilationParameter parameter(const Edges& edges, const std::string& layout_method = "default",
                                 const BackendFidelityProfile& profile = {}) {
    // The chosen layout method goes in the third slot and the profile is passed as calibration.
    TranspilationParameter param(edges, "default", layout_method, "default", "default", "default", "default",
                                 1, {}, profile);
    // A step budget gives the same answer on every machine, however loaded.
    param.coupling_graph.embedding_budget = EmbeddingBudget{std::nullopt, 100000};
    return param;
}

// Builds a DAG from the gates and runs the default LayoutPass on it, returning the DAG with
// whatever mapping and flag the pass set.
DAGQCircuit laid_out(const std::vector<QGate>& gates, const TranspilationParameter& param) {
    DAGQCircuit dag = transpiler_test::built_dag(gates);
    LayoutPass("default", 1).operate(dag, param);
    return dag;
}

// A measurement of qubit 2 written as a gate, used to touch a qubit with no two-qubit gate.
const QGate kMeasure2 = QGate(GateType::Measure, {2}, {0.0});

TEST(LayoutPass, EmbeddableCircuitGetsACompleteLayout) {
    const DAGQCircuit dag = laid_out({CNOT(0, 1), CNOT(1, 2), H(0)}, parameter({{3, 4}, {4, 5}, {5, 6}}));
    EXPECT_TRUE(dag.layout_complete);
    ASSERT_EQ(dag.mapping.size(), 3u);
    for (const auto& [logical, physical] : dag.mapping) {
        EXPECT_GE(physical, 3);
    }
}

TEST(LayoutPass, CasesThatLeaveTheMappingEmpty) {
    struct Case {
        const char* name;
        std::vector<QGate> gates;
        Edges edges;
    };
    // Each case must leave the mapping empty and the flag false: a qubit with no two-qubit gate,
    // no two-qubit gate at all, an interaction graph the chip cannot hold, and a chip with no
    // edges.
    const std::vector<Case> cases = {
        {"a qubit only one-qubit gates touch", {CNOT(0, 1), kMeasure2}, {{0, 1}, {1, 2}}},
        {"one-qubit gates only", {H(0), X(1)}, {{0, 1}}},
        {"a triangle on a line", {CNOT(0, 1), CNOT(1, 2), CNOT(2, 0)}, {{0, 1}, {1, 2}, {2, 3}}},
        {"no coupling edges", {CNOT(0, 1)}, {}},
    };
    for (const Case& c : cases) {
        const DAGQCircuit dag = laid_out(c.gates, parameter(c.edges));
        EXPECT_TRUE(dag.mapping.empty()) << c.name;
        EXPECT_FALSE(dag.layout_complete) << c.name;
    }
}

TEST(LayoutPass, AnExistingMappingStays) {
    DAGQCircuit dag = transpiler_test::built_dag({CNOT(0, 1)});
    dag.mapping = {{0, 5}};
    // A mapping already on the DAG is neither replaced nor marked complete.
    LayoutPass("default", 1).operate(dag, parameter({{0, 1}}));
    EXPECT_EQ(dag.mapping, (Mapping{{0, 5}}));
    EXPECT_FALSE(dag.layout_complete);
}

TEST(LayoutPass, TwoQubitBarriersInteractWiderOnesDoNot) {
    // A two-qubit barrier joins 0 and 2, making a triangle that a line cannot hold.
    EXPECT_TRUE(
        laid_out({CNOT(0, 1), CNOT(1, 2), BARRIER({0, 2})}, parameter({{0, 1}, {1, 2}})).mapping.empty());
    // A three-qubit barrier adds no interaction, so the chain still embeds and the layout is
    // complete.
    EXPECT_TRUE(
        laid_out({CNOT(0, 1), CNOT(1, 2), BARRIER({0, 1, 2})}, parameter({{0, 1}, {1, 2}})).layout_complete);
}

TEST(LayoutPass, FidelityLayoutIsTakenOnlyWithCalibrationAndNeverMarkedComplete) {
    BackendFidelityProfile profile;
    profile.two_qubit_errors = {{{2, 3}, 0.01}, {{0, 1}, 0.2}, {{1, 2}, 0.1}};
    const Edges line = {{0, 1}, {1, 2}, {2, 3}};
    const DAGQCircuit fidelity = laid_out({CNOT(0, 1)}, parameter(line, "fidelity", profile));
    // Pair (2, 3) has the lowest error at 0.01, so the single CNOT goes there; a fidelity layout
    // leaves the complete flag unset.
    EXPECT_EQ(fidelity.mapping, (Mapping{{0, 2}, {1, 3}}));
    EXPECT_FALSE(fidelity.layout_complete);

    // Without calibration, or with calibration under another method, the default embedding runs
    // and marks the layout complete.
    const DAGQCircuit uncalibrated = laid_out({CNOT(0, 1)}, parameter(line, "fidelity"));
    EXPECT_TRUE(uncalibrated.layout_complete);
    const DAGQCircuit other_method = laid_out({CNOT(0, 1)}, parameter(line, "default", profile));
    EXPECT_TRUE(other_method.layout_complete);

    // The QCircuit overload returns a DAG with an empty mapping and no complete flag, even for a
    // CNOT that the DAG form lays out.
    const DAGQCircuit circuit_form =
        LayoutPass("default", 1).operate(QCircuit() << CNOT(0, 1), parameter(line));
    EXPECT_TRUE(circuit_form.mapping.empty());
    EXPECT_FALSE(circuit_form.layout_complete);
}

TEST(LayoutPass, ACompleteLayoutRoutesWithoutSwaps) {
    std::mt19937_64 rng(47);
    const Edges grid = generate_topology(9, "square");
    const TranspilationParameter param = parameter(grid);
    int complete = 0;
    for (int trial = 0; trial < 40; ++trial) {
        // A random walk on the grid's qubits gives interaction graphs that embed.
        std::vector<QGate> gates;
        size_t at = rng() % 16;
        for (int step = 0; step < 8; ++step) {
            // Each step puts a random two-qubit gate on the current qubit and a random grid
            // neighbour, then a random one-qubit gate on that neighbour.
            const auto& neighbours = param.coupling_graph.adjacency[at];
            const size_t next = static_cast<size_t>(neighbours[rng() % neighbours.size()]);
            gates.push_back(test_support::random_two_qubit(rng, at, next));
            gates.push_back(test_support::random_one_qubit(rng, next));
            at = next;
        }
        // Any SWAP the generator drew is dropped from the list that both the layout and the
        // checker receive.
        std::erase_if(gates, [](const QGate& gate) { return gate.gate_type() == GateType::SWAP; });
        DAGQCircuit dag = laid_out(gates, param);
        // Only complete layouts are routed, and more than 30 of the 40 trials must give one.
        if (!dag.layout_complete) {
            continue;
        }
        ++complete;
        RoutingPass("default", 1).operate(dag, param);
        // The checker replays the original gates against the routed list and the mapping on the
        // grid; a complete layout must need no swap.
        const auto check = transpiler_test::check_routed(gates, dag.gate_list(), dag.mapping, grid);
        EXPECT_EQ(check.swaps, 0u);
    }
    EXPECT_GT(complete, 30);
}

TEST(SabrePreLayout, SearchBoundsAndExtraEdges) {
    const TranspilationParameter line = parameter({{0, 1}, {1, 2}, {2, 3}});
    DAGQCircuit triangle = transpiler_test::built_dag({CNOT(0, 1), CNOT(1, 2), CNOT(2, 0)});
    // With 0 or 1 as the bound, the triangle finds no place on the four-node line; with 3 it gets
    // a full three-qubit layout.
    EXPECT_TRUE((SabrePreLayout{line.coupling_graph, 0, false}.run(triangle).empty()));
    EXPECT_TRUE((SabrePreLayout{line.coupling_graph, 1, false}.run(triangle).empty()));
    // Joining qubits two hops apart makes room for the triangle.
    SabrePreLayout widened{line.coupling_graph, 3, false};
    const Mapping layout = widened.run(triangle);
    EXPECT_EQ(layout.size(), 3u);
    // Extra edges for 2 join nodes two hops apart, adding 0-2 and 1-3 to the line; for 1 the
    // adjacency is just the line's own.
    const DAG extra = widened.add_extra_edges(2);
    EXPECT_EQ(extra.adjacency, (Edges{{1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2}}));
    EXPECT_EQ(widened.add_extra_edges(1).adjacency, (Edges{{1}, {0, 2}, {1, 3}, {2}}));
    // A line holds two of the triangle's three edges: the widened layout uses exactly one extra edge.
    const std::vector<std::set<int>> graph{{1, 2}, {0, 2}, {0, 1}};
    const auto used = widened.get_extra_edges_used(graph, layout);
    ASSERT_EQ(used.size(), 1u);
    const auto [a, b] = *used.begin();
    EXPECT_EQ(line.coupling_graph.distance_matrix[layout.at(a)][layout.at(b)], 2);
}

TEST(SabrePreLayout, ExtraEdgesUsedAreTheInteractionsPlacedApart) {
    const TranspilationParameter line = parameter({{0, 1}, {1, 2}, {2, 3}});
    const SabrePreLayout pre{line.coupling_graph, 2, false};
    const std::vector<std::set<int>> triangle{{1, 2}, {0, 2}, {0, 1}};
    using Pairs = std::set<std::pair<int, int>>;
    // Layout 0, 1, 2 leaves logical 0 and 2 on physical 0 and 2, two hops apart, while the other
    // pairs are adjacent.
    EXPECT_EQ(pre.get_extra_edges_used(triangle, {{0, 0}, {1, 1}, {2, 2}}), (Pairs{{0, 2}}));
    // Here logical 0 and 1 sit on physical 1 and 3, and the other two pairs are adjacent.
    EXPECT_EQ(pre.get_extra_edges_used(triangle, {{0, 1}, {1, 3}, {2, 2}}), (Pairs{{0, 1}}));
    // Every non-adjacent pair counts, not only two-hop ones: (0, 1) on physical 0 and 3 is three
    // hops apart, and (1, 2) on 3 and 1 is two; each pair lists the smaller logical qubit first.
    EXPECT_EQ(pre.get_extra_edges_used(triangle, {{0, 0}, {1, 3}, {2, 1}}), (Pairs{{0, 1}, {1, 2}}));
    // Qubits without interactions need no place.
    EXPECT_TRUE(pre.get_extra_edges_used({{}, {2}, {1}}, {{1, 0}, {2, 1}}).empty());

    // An interacting qubit missing from the layout, or one placed on a node the graph lacks,
    // throws invalid_argument naming the qubits.
    EXPECT_EQ(
        test_support::error_text<std::invalid_argument>([&] {
            pre.get_extra_edges_used(triangle, {{0, 0}, {1, 1}});
        }),
        "SabrePreLayout.get_extra_edges_used: layout has no place for interacting qubit. logical_qubit=2.");
    EXPECT_EQ(
        test_support::error_text<std::invalid_argument>([&] {
            pre.get_extra_edges_used(triangle, {{0, 0}, {1, 1}, {2, 4}});
        }),
        "SabrePreLayout.get_extra_edges_used: layout places a qubit off the coupling graph. logical_qubit=2, "
        "physical_qubit=4.");
}

TEST(SabrePreLayout, FindLayoutSearchesBaseKeptAndCandidateEdges) {
    const TranspilationParameter line = parameter({{0, 1}, {1, 2}, {2, 3}});
    const SabrePreLayout pre{line.coupling_graph, 2, false};
    const std::vector<std::set<int>> triangle{{1, 2}, {0, 2}, {0, 1}};
    // Every coupling edge in both directions, as the adjacency lists give them.
    std::vector<std::pair<int, int>> base;
    for (size_t node = 0; node < line.coupling_graph.adjacency.size(); ++node) {
        for (const int neighbour : line.coupling_graph.adjacency[node]) {
            base.emplace_back(static_cast<int>(node), neighbour);
        }
    }
    using Pairs = std::set<std::pair<int, int>>;
    // The plain line alone cannot hold the triangle.
    EXPECT_FALSE(pre.find_layout(triangle, base, {}, {}).has_value());
    const struct {
        Pairs kept;
        Pairs candidates;
    } searches[] = {{{{0, 2}}, {}}, {{}, {{1, 3}}}, {{{3, 0}}, {{0, 2}}}};
    for (const auto& search : searches) {
        const auto layout = pre.find_layout(triangle, base, search.kept, search.candidates);
        ASSERT_TRUE(layout.has_value());
        ASSERT_EQ(layout->size(), 3u);
        Pairs allowed(base.begin(), base.end());
        allowed.insert(search.kept.begin(), search.kept.end());
        allowed.insert(search.candidates.begin(), search.candidates.end());
        // Every triangle edge must land on a base, kept or candidate pair, in either direction.
        for (const auto& [p, q] : Pairs{{0, 1}, {0, 2}, {1, 2}}) {
            const int x = layout->at(p);
            const int y = layout->at(q);
            EXPECT_TRUE(allowed.count({x, y}) + allowed.count({y, x}) > 0) << p << "-" << q;
        }
    }
    // A kept edge that names a negative qubit throws invalid_argument.
    EXPECT_THROW(pre.find_layout(triangle, base, {{-1, 2}}, {}), std::invalid_argument);
}

}  // namespace
