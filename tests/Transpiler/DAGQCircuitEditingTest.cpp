/*
 * Tests for the editing operations of `DAGQCircuit`: single and batch removal, insertion after a
 * node, edge edits, renumbering, and taking out the gate list. `expect_invariants` checks the
 * bookkeeping shared by `node_list`, `node_index` and `next_id` after every edit. Ids are never
 * reused by removal, so the tests compare edges by list position or shift ids down before
 * comparing with a fresh `built_dag` of the same gates.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ProgramBuilders.h"
#include "Support/RandomStates.h"
#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/Support/DagFixtures.h"

namespace {

using namespace Vantor3;
using transpiler_test::built_dag;
using transpiler_test::edge_multiset;
using transpiler_test::full_text;
using Edges = std::multiset<std::pair<int, int>>;

// Returns the message of a thrown `std::runtime_error`, or "no error" if the call returns; other
// exception types pass through.
std::string error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

// `node_index` has one slot per id ever issued. Each live node's slot points back at it, and the
// count of non-null slots equals the live node count, so every removed id holds nullptr.
void expect_invariants(const DAGQCircuit& dag) {
    ASSERT_EQ(dag.node_index.size(), dag.next_id);
    size_t present = 0;
    for (const DAGNode& node : dag.node_list) {
        ASSERT_LT(node.id, dag.next_id);
        ASSERT_EQ(dag.node_index[node.id], &node);
    }
    for (const DAGNode* entry : dag.node_index) {
        present += entry != nullptr ? 1 : 0;
    }
    EXPECT_EQ(present, dag.node_list.size());
}

TEST(DAGQCircuitEditing, RandomEditsKeepTheInvariantsAndEdgesOfAFreshBuild) {
    std::mt19937_64 rng(5);
    const test_support::GateMix mix{true, true, false};
    for (int trial = 0; trial < 30; ++trial) {
        DAGQCircuit dag = built_dag(test_support::random_gates(rng, 5, 20, mix));
        for (int step = 0; step < 12; ++step) {
            const std::vector<int> ids = dag.nodes();
            switch (rng() % 4) {
                case 0: {
                    std::map<size_t, std::vector<QGate>> insertions;
                    // Up to three random anchors; a repeated anchor overwrites its entry, and
                    // `rng() % 3` can give an empty insertion.
                    for (int k = 0; k < 3 && !ids.empty(); ++k) {
                        insertions[static_cast<size_t>(ids[rng() % ids.size()])] =
                            test_support::random_gates(rng, 5, rng() % 3, mix);
                    }
                    dag.batch_insert(insertions);
                    break;
                }
                case 1: {
                    std::vector<size_t> doomed;
                    for (int k = 0; k < 3 && !ids.empty(); ++k) {
                        // Picks may repeat; duplicate ids are accepted by
                        // `remove_vertexs_need_build`.
                        doomed.push_back(static_cast<size_t>(ids[rng() % ids.size()]));
                    }
                    dag.remove_vertexs_need_build(doomed);
                    break;
                }
                case 2:
                    dag.reallocate_index();
                    break;
                default:
                    dag.build();
                    break;
            }
            expect_invariants(dag);
        }
        dag.build();
        DAGQCircuit fresh = built_dag(dag.gate_list());
        // Ids differ after edits; compare edges by list position.
        std::map<int, int> position;
        int index = 0;
        for (const DAGNode& node : dag.node_list) {
            position[static_cast<int>(node.id)] = index++;
        }
        Edges by_position;
        for (const auto& [from, to] : dag.edges()) {
            by_position.insert({position[from], position[to]});
        }
        EXPECT_EQ(by_position, edge_multiset(fresh));
    }
}

// Removing one vertex must leave exactly the edges that rebuilding the shortened gate list gives.
TEST(DAGQCircuitEditing, RemoveVertexLeavesTheEdgesOfARebuild) {
    std::mt19937_64 rng(11);
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<QGate> gates = test_support::random_gates(rng, 4, 16, test_support::GateMix{});
        DAGQCircuit dag = built_dag(gates);
        const size_t victim = rng() % gates.size();
        dag.remove_vertex(victim);
        gates.erase(gates.begin() + static_cast<std::ptrdiff_t>(victim));
        Edges renumbered;
        for (auto [from, to] : dag.edges()) {
            renumbered.insert(
                {from - (from > static_cast<int>(victim)), to - (to > static_cast<int>(victim))});
        }
        EXPECT_EQ(renumbered, edge_multiset(built_dag(gates))) << "trial " << trial;
        EXPECT_EQ(dag.node_index[victim], nullptr);
    }
}

TEST(DAGQCircuitEditing, RemoveVertexReconnectsOnlyItsWires) {
    DAGQCircuit dag = built_dag({H(0), CNOT(0, 1), X(1), Z(0)});
    dag.remove_vertex(size_t{1});
    // H(0) is joined straight to Z(0) on wire 0. X(1) had only the CNOT before it, so it is left
    // with no predecessor.
    EXPECT_EQ(edge_multiset(dag), (Edges{{0, 3}}));
    EXPECT_EQ(dag.in_degree(2), 0u);
    // `next_id` stays at 4: removal does not renumber.
    EXPECT_EQ(dag.next_id, 4u);

    // Between two CNOTs already joined on the other wire no second edge appears.
    DAGQCircuit pair = built_dag({CNOT(0, 1), X(0), CNOT(0, 1)});
    // Edges were 0->1 and 1->2 on wire 0, plus 0->2 on wire 1. Rejoining wire 0 around X would
    // repeat 0->2, so it is not added again.
    pair.remove_vertex(size_t{1});
    EXPECT_EQ(edge_multiset(pair), (Edges{{0, 2}}));

    // A neighbour's wire that does not pass through the removed gate is not joined past its gates.
    DAGQCircuit apart = built_dag({CNOT(0, 2), H(2), CNOT(0, 1), CNOT(1, 2)});
    // Edges were 0->1, 0->2, 1->3 and 2->3. Node 2's wire 0 has nothing after it and its wire 1
    // has nothing before it, so nothing is rejoined.
    apart.remove_vertex(size_t{2});
    EXPECT_EQ(edge_multiset(apart), (Edges{{0, 1}, {1, 3}}));
}

TEST(DAGQCircuitEditing, EdgeListEdits) {
    DAGQCircuit dag = built_dag({H(0), H(1)});
    // Adding the same edge twice keeps two parallel entries on each side.
    dag.add_edge(size_t{0}, size_t{1});
    dag.add_edge(size_t{0}, size_t{1});
    EXPECT_EQ(dag.out_degree(0), 2u);
    EXPECT_EQ(dag.in_degree(1), 2u);
    // `remove_pre_node` drops one predecessor entry and leaves node 0's successor list untouched.
    dag.node_index[1]->remove_pre_node(0);
    EXPECT_EQ(dag.in_degree(1), 1u);
    EXPECT_EQ(dag.out_degree(0), 2u);
    // `remove_edge` here clears the remaining predecessor entry and both successor entries.
    dag.remove_edge(size_t{0}, size_t{1});
    EXPECT_EQ(dag.in_degree(1), 0u);
    EXPECT_EQ(dag.out_degree(0), 0u);
}

TEST(DAGQCircuitEditing, RemoveManyRefusesAnAbsentIdBeforeRemovingAny) {
    DAGQCircuit dag = built_dag({H(0), H(1), H(2), H(3), H(4), H(5), H(6), H(7)});
    // Duplicate ids are accepted and order does not matter.
    dag.remove_vertexs_need_build({7, 3, 3});
    EXPECT_EQ(dag.nodes(), (std::vector<int>{0, 1, 2, 4, 5, 6}));
    EXPECT_EQ(dag.node_index[3], nullptr);
    EXPECT_EQ(dag.node_index[7], nullptr);
    // Id 3 is already gone, so the whole call is refused; id 1 is still present afterwards, which
    // shows validation runs before any removal.
    EXPECT_EQ(error_of([&] {
                  dag.remove_vertexs_need_build({1, 3});
              }),
              "DAGQCircuit::remove_vertexs_need_build: vertex not found.");
    EXPECT_EQ(error_of([&] {
                  dag.remove_vertexs_need_build({1, 99});
              }),
              "DAGQCircuit::remove_vertexs_need_build: vertex not found.");
    EXPECT_EQ(dag.get_num_gates(), 6u);
}

TEST(DAGQCircuitEditing, InsertAfterTheNamedNode) {
    DAGQCircuit dag = built_dag({H(0), X(0)});
    dag.insert(1, {Y(0), Z(0)});
    EXPECT_EQ(dag.nodes(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(full_text(dag.gate_list()).back(), "Z(0|)[]");
    // An empty insertion changes nothing.
    dag.insert(0, {});
    EXPECT_EQ(dag.get_num_gates(), 4u);
    EXPECT_EQ(error_of([&] { dag.insert(9, {}); }), "DAGQCircuit::insert: index out of range");
}

TEST(DAGQCircuitEditing, BatchInsertHonoursKeysInAscendingOrderWhateverTheListOrder) {
    DAGQCircuit ordered;
    for (const size_t q : {0, 5, 1, 2}) {
        ordered.append_node(H(q));
    }
    // Give the nodes the ids 0, 5, 1, 2 in list order.
    std::vector<size_t> ids = {0, 5, 1, 2};
    // Slots 3 and 4 stay null, and `next_id` is raised to 6, to keep the invariants of
    // `expect_invariants`.
    ordered.node_index.assign(6, nullptr);
    ordered.next_id = 6;
    size_t k = 0;
    for (DAGNode& node : ordered.node_list) {
        node.id = ids[k++];
        ordered.node_index[node.id] = &node;
    }
    // Key 2 is processed before key 5 even though node 5 comes first in the list: Y and Z get ids
    // 6 and 7, then X gets 8. Each set lands right after its anchor's list position.
    ordered.batch_insert({{5, {X(5)}}, {2, {Y(2), Z(2)}}});
    EXPECT_EQ(ordered.nodes(), (std::vector<int>{0, 5, 8, 1, 2, 6, 7}));
    EXPECT_EQ(full_text(ordered.gate_list())[2], "X(5|)[]");
    EXPECT_EQ(full_text(ordered.gate_list())[5], "Y(2|)[]");
}

TEST(DAGQCircuitEditing, BatchInsertWithAMissingKeyLeavesTheDagUnchanged) {
    DAGQCircuit dag = built_dag({H(0), H(1)});
    const std::string circuit_name = dag.circuit().name();
    // Key 0 is valid, but missing key 7 aborts the whole batch: no gate is added, `next_id` is
    // unchanged, and the cached circuit is not replaced.
    EXPECT_EQ(error_of([&] {
                  dag.batch_insert({{0, {X(0)}}, {7, {X(1)}}});
              }),
              "DAGQCircuit::insert: index out of range");
    EXPECT_EQ(dag.get_num_gates(), 2u);
    EXPECT_EQ(dag.next_id, 2u);
    EXPECT_EQ(dag.circuit().name(), circuit_name);

    DAGQCircuit empty;
    EXPECT_EQ(error_of([&] {
                  empty.batch_insert({{0, {X(0)}}});
              }),
              "DAGQCircuit::insert: index out of range");
    // An empty map is accepted even on an empty DAG.
    empty.batch_insert({});
    EXPECT_EQ(empty.get_num_gates(), 0u);
}

TEST(DAGQCircuitEditing, ReallocateRenumbersInListOrderAndKeepsEdges) {
    DAGQCircuit dag = built_dag({H(0), CNOT(0, 1), X(1), Z(0)});
    dag.remove_vertex(size_t{0});
    const Edges before = edge_multiset(dag);
    // Renumbering follows list order, so every surviving id drops by the one removed in front of
    // it, and `next_id` becomes the node count.
    dag.reallocate_index();
    EXPECT_EQ(dag.nodes(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(dag.next_id, 3u);
    Edges shifted;
    for (const auto& [from, to] : before) {
        shifted.insert({from - 1, to - 1});
    }
    EXPECT_EQ(edge_multiset(dag), shifted);
}

TEST(DAGQCircuitEditing, TakeGateListAndRemoveBack) {
    DAGQCircuit dag = built_dag({H(0), X(1), CNOT(0, 1)});
    // Removing the last node also removes its edge from H(0), frees its slot and keeps `next_id`
    // at 3.
    dag.remove_back();
    EXPECT_EQ(dag.next_id, 3u);
    EXPECT_EQ(dag.node_index[2], nullptr);
    EXPECT_EQ(dag.out_degree(0), 0u);
    // Taking the gate list empties the DAG and resets `next_id` to 0.
    EXPECT_EQ(full_text(dag.take_gate_list()), (std::vector<std::string>{"H(0|)[]", "X(1|)[]"}));
    EXPECT_EQ(dag.get_num_gates(), 0u);
    EXPECT_EQ(dag.next_id, 0u);
    // `remove_back` on an empty DAG does nothing.
    dag.remove_back();
    EXPECT_EQ(dag.get_num_gates(), 0u);
}

}  // namespace
