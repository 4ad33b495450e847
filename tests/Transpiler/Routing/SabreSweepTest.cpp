/*
 * Calls RoutingPass's sabre_mapping sweep and its scoring helpers directly, with no full pass run.
 * Sweep holds the gates, circuit qubits, spare ids, coupling graph and method. It derives per-gate
 * qubit lists, records of the two-qubit gates and the set of one-qubit gate indices, then layers
 * the records with get_q2_gates_layers_list. The sweep fills the caller's mapping in place and
 * returns the routed DAG. Later tests pin the values returned by candidate listing, the three cost
 * functions, decay reset, the extended set, dijkstra, the predecessor map and remap_qgate.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/RoutingPass.h"
#include "Transpiler/Support/DagFixtures.h"
#include "Transpiler/TranspilationParameter.h"

namespace {

using namespace Vantor3;
using transpiler_test::full_text;
using Mapping = std::unordered_map<int, int>;
using Texts = std::vector<std::string>;

DAG coupling(const std::vector<std::vector<int>>& edges) {
    // Only the coupling graph derived from the edges is used, so every other argument is left
    // empty.
    return TranspilationParameter(edges, "", "", "", "", "", "", 1, {}, {}).coupling_graph;
}

// One emitting or layout-only sweep over the gates with the routing pass's tables.
struct Sweep {
    std::vector<QGate> gates;
    std::vector<size_t> circuit_qubits;
    std::vector<size_t> spare_ids;
    DAG graph;
    std::string method = "default";

    // The mapping is updated in place. The stop flag starts at stopped, which sets a stop request
    // before the sweep begins, and layout_only is passed through to the sweep.
    DAGQCircuit run(Mapping& mapping, bool layout_only = false, bool stopped = false) const {
        const RoutingPass pass("default", 1);
        std::vector<std::vector<size_t>> gate_qubits;
        std::vector<std::vector<size_t>> records;
        std::set<size_t> singles;
        for (size_t l = 0; l < gates.size(); ++l) {
            gate_qubits.push_back(gates[l].qubits());
            if (gates[l].qubits_num() == 2) {
                // A record is {first qubit, second qubit, gate index}; every other gate index goes
                // to singles.
                records.push_back({gate_qubits[l][0], gate_qubits[l][1], l});
            } else {
                singles.insert(l);
            }
        }
        std::atomic<bool> stop{stopped};
        return pass.sabre_mapping(gates, gate_qubits, circuit_qubits, spare_ids,
                                  pass.get_q2_gates_layers_list(records), singles, graph, mapping, stop,
                                  method, layout_only);
    }
};

TEST(SabreSweep, OneSwapBringsTheCnotTogether) {
    // Logical 0 and 2 sit on physical 0 and 2 of a three-node line, and spare id 1 fills physical
    // 1; one SWAP brings logical 2 next to 0.
    const Sweep sweep{{CNOT(0, 2)}, {0, 2}, {1}, coupling({{0, 1}, {1, 2}})};
    Mapping mapping{{0, 0}, {2, 2}};
    const DAGQCircuit routed = sweep.run(mapping);
    EXPECT_EQ(full_text(routed.gate_list()), (Texts{"SWAP(2,1|)[]", "CNOT(0,1|)[]"}));
    EXPECT_EQ(mapping, (Mapping{{0, 0}, {1, 2}, {2, 1}}));
}

TEST(SabreSweep, ASpentBudgetWithdrawsItsSwapsAndWalksTheShortestPath) {
    // Trace: spares 1 and 2 fill physical 1 and 2. SWAP(3,2), SWAP(2,1) and SWAP(0,1) carry
    // logical 3 to physical 0 and logical 0 to physical 1. This gives the final mapping {0:1, 1:2,
    // 2:3, 3:0}, so CNOT(0,3) becomes CNOT(1,0).
    const Sweep sweep{{CNOT(0, 3)}, {0, 3}, {1, 2}, coupling({{0, 1}, {1, 2}, {2, 3}})};
    Mapping mapping{{0, 0}, {3, 3}};
    const DAGQCircuit routed = sweep.run(mapping);
    EXPECT_EQ(full_text(routed.gate_list()),
              (Texts{"SWAP(3,2|)[]", "SWAP(2,1|)[]", "SWAP(0,1|)[]", "CNOT(1,0|)[]"}));
    EXPECT_EQ(routed.nodes(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(mapping, (Mapping{{0, 1}, {1, 2}, {2, 3}, {3, 0}}));
}

TEST(SabreSweep, OneQubitGatesWaitForTheirNextPairGate) {
    // H and X wait until the CNOT is emitted and come out before it, and Z comes after it. The
    // Measure keeps its parameter 4 on physical 1.
    const Sweep sweep{{H(0), X(0), CNOT(0, 1), Z(0), QGate(GateType::Measure, {1}, {4.0})},
                      {0, 1},
                      {2},
                      coupling({{0, 1}, {1, 2}})};
    Mapping mapping{{0, 2}, {1, 1}};
    EXPECT_EQ(full_text(sweep.run(mapping).gate_list()),
              (Texts{"H(2|)[]", "X(2|)[]", "CNOT(2,1|)[]", "Z(2|)[]", "Measure(1|)[4]"}));
}

TEST(SabreSweep, WithoutPairGatesEverythingIsEmittedInOrderFromTheStartMapping) {
    const Sweep sweep{{H(1), X(0), Y(1)}, {0, 1}, {2}, coupling({{0, 1}, {1, 2}})};
    Mapping mapping{{0, 1}, {1, 0}};
    // With no pair gate to route, the preset stop has no effect: all gates come out in order under
    // the start mapping, and spare 2 fills physical 2.
    EXPECT_EQ(full_text(sweep.run(mapping, false, true).gate_list()),
              (Texts{"H(0|)[]", "X(1|)[]", "Y(0|)[]"}));
    EXPECT_EQ(mapping, (Mapping{{0, 1}, {1, 0}, {2, 2}}));
}

TEST(SabreSweep, AStopRequestLeavesTheCompletedStartMapping) {
    const Sweep sweep{{CNOT(0, 2)}, {0, 2}, {1}, coupling({{0, 1}, {1, 2}})};
    Mapping mapping{{0, 0}, {2, 2}};
    // With a pair gate pending, a preset stop emits nothing, yet the mapping is still completed
    // with spare 1 on physical 1.
    EXPECT_EQ(sweep.run(mapping, false, true).get_num_gates(), 0u);
    EXPECT_EQ(mapping, (Mapping{{0, 0}, {1, 1}, {2, 2}}));
}

TEST(SabreSweep, LayoutOnlyEmitsNothingAndKeepsItsSwapsInTheMapping) {
    const Sweep sweep{{CNOT(0, 2)}, {0, 2}, {1}, coupling({{0, 1}, {1, 2}})};
    Mapping mapping{{0, 0}, {2, 2}};
    // No gates come out, but the mapping already holds the SWAP: logical 2 on physical 1 and
    // logical 1 on physical 2.
    EXPECT_EQ(sweep.run(mapping, true).get_num_gates(), 0u);
    EXPECT_EQ(mapping, (Mapping{{0, 0}, {1, 2}, {2, 1}}));
}

TEST(SabreSweep, AMappedIdleQubitKeepsItsPlaceWhenItsIdIsSpare) {
    // Logical 2 is both mapped and a spare id; it keeps physical 2, and the only other spare, 3,
    // takes physical 3.
    const Sweep sweep{{CNOT(0, 1)}, {0, 1}, {2, 3}, coupling({{0, 1}, {1, 2}, {2, 3}})};
    Mapping mapping{{0, 0}, {1, 1}, {2, 2}};
    sweep.run(mapping);
    EXPECT_EQ(mapping, (Mapping{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
}

TEST(SabreSweep, UnroutableInputIsRefused) {
    // The mapping is taken by value because run updates it in place.
    const auto error = [](const Sweep& sweep, Mapping mapping) {
        try {
            sweep.run(mapping);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // The graph has two separate components, so each case reaches a different check: no path, a
    // node off the graph, two qubits on one node, and a circuit qubit with no place.
    const Sweep apart{{CNOT(0, 1)}, {0, 1}, {}, coupling({{0, 1}, {2, 3}})};
    EXPECT_EQ(error(apart, {{0, 0}, {1, 3}}),
              "RoutingPass: two-qubit gate joins physical qubits without a path between them. gate_index=0, "
              "physical_qubits=(0,3).");
    EXPECT_EQ(
        error(apart, {{0, 0}, {1, 7}}),
        "RoutingPass: mapping places a qubit off the coupling graph. logical_qubit=1, physical_qubit=7.");
    EXPECT_EQ(error(apart, {{0, 2}, {1, 2}}),
              "RoutingPass: mapping is not one-to-one. physical_qubit=2 holds logical qubits 0 and 1.");
    EXPECT_EQ(error(apart, {{0, 2}}),
              "RoutingPass: mapping has no place for circuit qubit. logical_qubit=1.");
}

TEST(SwapScoring, CandidatesAndCosts) {
    const RoutingPass pass("default", 1);
    const DAG line = coupling({{0, 1}, {1, 2}});
    std::vector<ScoredSWAP> candidates;
    pass.get_gate_swap_candidate_list({2, -1, 0}, line.adjacency, candidates);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(std::make_pair(candidates[0].p, candidates[0].q), std::make_pair(2, 1));
    EXPECT_EQ(std::make_pair(candidates[1].p, candidates[1].q), std::make_pair(0, 1));
    EXPECT_EQ(candidates[0].score, 2147483647.0);
    const std::vector<double> flat(3, 1.0);
    // Both moves cost -1.0 under flat decay, and lowering qubit 2's decay to 0.999 leaves the
    // first one at -1.0.
    EXPECT_EQ(pass.basic_cost_function(2, 1, line.distance_matrix, {2, -1, 0}, flat), -1.0);
    EXPECT_EQ(pass.basic_cost_function(0, 1, line.distance_matrix, {2, -1, 0}, flat), -1.0);
    EXPECT_EQ(pass.basic_cost_function(2, 1, line.distance_matrix, {2, -1, 0}, {1.0, 1.0, 0.999}), -1.0);

    std::vector<double> decay{0.5, 2.0};
    pass.reset_qubit_decay(decay);
    EXPECT_EQ(decay, (std::vector<double>{1.0, 1.0}));

    // No further two-qubit gates: no seed, and the look-ahead score is the new front sum per front gate.
    std::vector<std::vector<int>> extended(3);
    // Empty chains give no seed, so the returned pair is (0,0); with decay 2 on qubit 1 the
    // look-ahead score of 1.0 becomes 2.0.
    EXPECT_EQ(
        pass.get_extended_set({{}, {}, {}}, {0, 1, 2}, {2, -1, 0}, line.distance_matrix, extended, {0, 1, 2}),
        std::make_pair(0, 0));
    EXPECT_EQ(pass.lookahead_cost_function(2, 1, 1, 0, 2, 0, line.distance_matrix, {2, -1, 0}, extended),
              1.0);
    EXPECT_EQ(
        pass.decay_cost_function(2, 1, 1, 0, 2, 0, line.distance_matrix, {2, -1, 0}, extended, {1, 2, 1}),
        2.0);
}

TEST(SwapScoring, ExtendedSetStopsAfterTheCycleThatPassesNineteen) {
    const RoutingPass pass("default", 1);
    const DAG line = coupling({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
    // Seeds 0 and 1 (a front pair on physical 0 and 1), each with eleven upcoming gates with qubit 5.
    QubitChains chains(6);
    for (int g = 0; g < 11; ++g) {
        chains[0].emplace_back(g, 5);
        chains[1].emplace_back(100 + g, 5);
        chains[5].emplace_back(g, 0);
    }
    std::vector<std::vector<int>> extended(6);
    // Eleven gates wait on each seed, so a count of 20 rather than 22 shows the walk stopped
    // before using them all.
    const auto [halved, count] = pass.get_extended_set(chains, {0, 1, 2, 3, 4, 5}, {1, 0, -1, -1, -1, -1},
                                                       line.distance_matrix, extended, {0, 1, 2, 3, 4, 5});
    EXPECT_EQ(count, 20);
    // Ten entries of distance 5 and ten of distance 4, halved and truncated.
    EXPECT_EQ(halved, 45);
    EXPECT_EQ(extended[5].size(), 20u);
}

TEST(RoutingHelpers, ShortestPathsPredecessorsAndRenumbering) {
    const DAG grid = coupling({{0, 1}, {0, 2}, {1, 3}, {2, 3}});
    // Paths include both ends. On the four-node cycle, both directions go through node 1, and a
    // target of -1 or one in another component gives an empty path.
    EXPECT_EQ(dijkstra(grid.distance_matrix, 3, 0), (std::vector<int>{3, 1, 0}));
    EXPECT_EQ(dijkstra(grid.distance_matrix, 0, 3), (std::vector<int>{0, 1, 3}));
    EXPECT_TRUE(dijkstra(grid.distance_matrix, 0, -1).empty());
    EXPECT_TRUE(dijkstra(coupling({{0, 1}, {2, 3}}).distance_matrix, 0, 3).empty());

    // Each two-qubit gate collects the one-qubit gates that came before it on its qubits: gate 3
    // collects 0 and 2 from qubit 0, then 1 from qubit 1. Gate 6 has no later pair gate, and gate
    // 7 has no qubits.
    EXPECT_EQ(get_precessor_single_gates_map({{0}, {1}, {0}, {0, 1}, {1}, {1, 2}, {2}, {}}),
              (std::vector<std::vector<size_t>>{{}, {}, {}, {0, 2, 1}, {}, {4}, {}, {}}));

    const QGate controlled = RX(2, 0.5).control(4).dagger();
    // Qubit i becomes table[i] for targets and controls alike, and the dagger mark stays; qubit 6
    // lies past the end of {3, 0} and is kept as it is.
    EXPECT_EQ(full_text(remap_qgate(controlled, {9, 8, 7, 6, 5})), "RX(7|5)[0.5]+");
    EXPECT_EQ(full_text(remap_qgate(CNOT(1, 6), {3, 0})), "CNOT(0,6|)[]");
}

}  // namespace
