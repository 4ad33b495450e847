/*
 * Tests for the read-only analyses of `DAGQCircuit`: gate runs, two-qubit blocks, ASAP layers and
 * depth, edge and neighbour queries, front layer and longest path. Each DAG comes from
 * `built_dag`, and most checks compare against hand-traced expectations or an independent model.
 * `asap_levels` recomputes layers straight from the gate list. `longest_path_by_search` drives the
 * public `longest_path_dfs` step from every id to reproduce `longest_path`, tie order included.
 * `random_edge_dag` supplies hand-wired graphs whose predecessor lists come in arbitrary order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Support/DenseReference.h"
#include "Support/ProgramBuilders.h"
#include "Support/RandomStates.h"
#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/Support/DagFixtures.h"

namespace {

using namespace Vantor3;
using transpiler_test::built_dag;
using Ids = std::vector<int>;

// A measurement marker, printed as "Measure(0|)[0]"; like a barrier it cuts every wire, so it
// stands alone in the DAG.
const QGate kMeasure0 = QGate(GateType::Measure, {0}, {0.0});

TEST(DAGQCircuitAnalyses, RunsFollowSingleSuccessorChains) {
    // Three CNOTs on one pair form a single chain, so they come back as one run {0, 1, 2}.
    EXPECT_EQ(built_dag({CNOT(0, 1), CNOT(0, 1), CNOT(0, 1)}).collect_runs({GateType::CNOT}),
              (std::vector<Ids>{{0, 1, 2}}));
    // The H on qubit 1 sits between the second and third CNOT and breaks the chain: {0, 1} and
    // {3}.
    EXPECT_EQ(built_dag({CNOT(0, 1), CNOT(0, 1), H(1), CNOT(0, 1)}).collect_runs({GateType::CNOT}),
              (std::vector<Ids>{{0, 1}, {3}}));
    // With `true` the expected runs hold the one-qubit gates and skip the CNOT at id 2; with
    // `false` (next check) only the CNOTs at ids 1 and 2 are gathered.
    EXPECT_EQ(built_dag({H(0), X(0), CNOT(0, 1), Z(0)}).collect_runs(true), (std::vector<Ids>{{0, 1}, {3}}));
    EXPECT_EQ(built_dag({H(0), CNOT(0, 1), CNOT(0, 1), Z(0)}).collect_runs(false),
              (std::vector<Ids>{{1, 2}}));
}

// Each case lists the node ids expected in each block, in order, from `collect_2q_blocks`.
TEST(DAGQCircuitAnalyses, BlockEdgeCases) {
    struct Case {
        const char* name;
        std::vector<QGate> gates;
        std::vector<std::vector<size_t>> blocks;
    };
    const std::vector<Case> cases = {
        {"one-qubit gates join around the pair", {H(0), CNOT(0, 1), H(1), CNOT(0, 1), X(2)}, {{0, 1, 2, 3}}},
        {"consecutive pair gates", {CNOT(0, 1), CNOT(0, 1)}, {{0, 1}}},
        {"a shared qubit with another pair", {CNOT(0, 1), CNOT(1, 2)}, {{0}, {1}}},
        {"a measurement between", {CNOT(0, 1), kMeasure0, CNOT(0, 1)}, {{0}, {2}}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<size_t>> found;
        for (const Block2q& block : built_dag(c.gates).collect_2q_blocks()) {
            found.push_back(block.node_ids);
        }
        EXPECT_EQ(found, c.blocks) << c.name;
    }
    // For a controlled gate the block's qubit list puts the control (5) before the target (2).
    const auto blocks = built_dag({X(2).control(5)}).collect_2q_blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].qubits, (std::vector<size_t>{5, 2}));
}

// Each block is replaced by one oracle holding its product, and the circuit's full unitary must
// stay the same.
TEST(DAGQCircuitAnalyses, BlocksReplacedByTheirProductKeepTheUnitary) {
    std::mt19937_64 rng(23);
    for (int trial = 0; trial < 40; ++trial) {
        // Two to four qubits, so dense unitaries stay small.
        const size_t qubits = 2 + rng() % 3;
        const std::vector<QGate> gates = test_support::random_gates(rng, qubits, 30, {});
        DAGQCircuit dag = built_dag(gates);
        std::map<size_t, std::vector<QGate>> insertions;
        std::vector<size_t> replaced;
        for (const Block2q& block : dag.collect_2q_blocks()) {
            std::vector<QGate> members;
            size_t last_pair = 0;
            for (size_t position = 0; position < block.node_ids.size(); ++position) {
                const QGate& gate = dag.node_index[block.node_ids[position]]->gate;
                // Any predecessor that lies inside the block must appear earlier in `node_ids`, so
                // the ids are in dependency order and their product can be taken in list order.
                for (const DAGNode* predecessor : dag.node_index[block.node_ids[position]]->predecessors) {
                    const auto earlier =
                        std::find(block.node_ids.begin(), block.node_ids.end(), predecessor->id);
                    EXPECT_TRUE(earlier == block.node_ids.end() ||
                                earlier < block.node_ids.begin() + static_cast<std::ptrdiff_t>(position));
                }
                members.push_back(gate);
                if (gate.qubits_num() == 2) {
                    // The oracle is anchored after the block's last two-qubit node, which follows
                    // every member that touches both qubits.
                    last_pair = block.node_ids[position];
                }
            }
            const auto product = test_support::unitary(members, block.qubits);
            insertions[last_pair] = {QOracle(block.qubits, product)};
            replaced.insert(replaced.end(), block.node_ids.begin(), block.node_ids.end());
        }
        // Insertion comes before removal because `batch_insert` needs each anchor node to still
        // exist; removing first would make it throw "index out of range".
        dag.batch_insert(insertions);
        dag.remove_vertexs_need_build(replaced);
        // The largest entrywise gap between the edited and original unitaries must be under 1e-10.
        const double distance = (test_support::unitary(dag.gate_list(), test_support::all_qubits(qubits)) -
                                 test_support::unitary(gates, test_support::all_qubits(qubits)))
                                    .cwiseAbs()
                                    .maxCoeff();
        EXPECT_LT(distance, 1e-10) << "trial " << trial;
    }
}

// Levels of an as-soon-as-possible schedule, found apart from the DAG: a gate's level is one more than
// the latest level on its wires; markers and wide gates stand alone on level 1 and restart every wire.
std::vector<size_t> asap_levels(const std::vector<QGate>& gates) {
    std::vector<size_t> levels;
    std::map<size_t, size_t> wire;
    for (const QGate& gate : gates) {
        // Relies on the enum order: every type from BARRIER onward counts as a marker. Such gates,
        // and any gate on three or more qubits, get level 1 and wipe the wire table, so the next
        // gate on any wire starts over at level 1.
        if (gate.gate_type() >= GateType::BARRIER || gate.qubits_num() >= 3) {
            levels.push_back(1);
            wire.clear();
            continue;
        }
        size_t level = 1;
        for (const size_t q : gate.qubits()) {
            // A wire not seen since the last cut reads 0 from the map, giving level 1. Example:
            // H(0), H(1), CNOT(0,1) gives levels 1, 1, 2.
            level = std::max(level, wire[q] + 1);
        }
        for (const size_t q : gate.qubits()) {
            wire[q] = level;
        }
        levels.push_back(level);
    }
    return levels;
}

// `layers()` must place every id at its ASAP level, depth must equal the layer count, and the
// longest path must be an edge chain of that same length.
TEST(DAGQCircuitAnalyses, LayersAndDepthEqualAnAsapSchedule) {
    std::mt19937_64 rng(3);
    for (int trial = 0; trial < 50; ++trial) {
        const std::vector<QGate> gates =
            test_support::random_gates(rng, 3 + rng() % 4, 40, test_support::GateMix{true, true, false});
        const DAGQCircuit dag = built_dag(gates);
        const std::vector<size_t> levels = asap_levels(gates);
        const auto layers = dag.layers();
        ASSERT_EQ(dag.get_depth(), layers.size());
        ASSERT_EQ(layers.size(), *std::max_element(levels.begin(), levels.end()));
        for (size_t layer = 0; layer < layers.size(); ++layer) {
            for (const int id : layers[layer]) {
                // Layer index k holds exactly the gates of level k + 1.
                EXPECT_EQ(levels[static_cast<size_t>(id)], layer + 1);
            }
        }
        const Ids path = dag.longest_path();
        EXPECT_EQ(path.size(), layers.size());
        for (size_t k = 1; k < path.size(); ++k) {
            // Each consecutive pair on the path must be joined by an edge, checked through the
            // predecessors of the later node.
            const auto predecessors = dag.in_neighbors(static_cast<size_t>(path[k]));
            EXPECT_NE(std::find(predecessors.begin(), predecessors.end(), static_cast<size_t>(path[k - 1])),
                      predecessors.end());
        }
    }
}

TEST(DAGQCircuitAnalyses, SmallCases) {
    const DAGQCircuit three = built_dag({H(0), H(1), CNOT(0, 1)});
    EXPECT_EQ(three.layers(), (std::vector<Ids>{{0, 1}, {2}}));
    EXPECT_EQ(three.get_depth(), 2u);
    const DAGQCircuit measured = built_dag({H(0), H(1), CNOT(0, 1), kMeasure0});
    // The measurement (id 3) has no predecessor after the cut, so it lands in the first layer
    // beside the two H gates.
    EXPECT_EQ(measured.layers(), (std::vector<Ids>{{0, 1, 3}, {2}}));
    EXPECT_EQ(measured.get_depth(), 2u);
    EXPECT_EQ(DAGQCircuit().get_depth(), 0u);

    const DAGQCircuit chain = built_dag({H(0), CNOT(0, 1), X(1)});
    EXPECT_EQ(chain.edges(), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
    EXPECT_EQ(chain.longest_path(), (Ids{0, 1, 2}));
    // Edges come back as {from, to} pairs: node 1's single in-edge is from 0, its single out-edge
    // goes to 2.
    EXPECT_EQ(chain.in_edges(1), (std::vector<std::vector<size_t>>{{0, 1}}));
    EXPECT_EQ(chain.out_edges(1), (std::vector<std::vector<size_t>>{{1, 2}}));
    EXPECT_TRUE(DAGQCircuit().longest_path().empty());
    // Equal lengths: the path ending at the smaller id wins.
    EXPECT_EQ(built_dag({H(0), X(0), H(1), X(1)}).longest_path(), (Ids{0, 1}));

    // One list per wire up to the highest qubit used. Wire 1 exists but is empty because CNOT(0,2)
    // skips it.
    const auto wires = built_dag({CNOT(0, 2)}).to_qubits_dag();
    ASSERT_EQ(wires.size(), 3u);
    EXPECT_EQ(wires[0], std::list<int>{0});
    EXPECT_TRUE(wires[1].empty());
    EXPECT_EQ(wires[2], std::list<int>{0});

    const DAGQCircuit front = built_dag({H(0), CNOT(0, 1), BARRIER({3}), CNOT(1, 2), kMeasure0});
    // The front layer is the set of gates with no predecessor. The barrier cuts every wire, so
    // CNOT(1,2) and the measurement after it also have none.
    EXPECT_EQ(transpiler_test::full_text(front.get_initial_front_layer_gates()),
              (std::vector<std::string>{"H(0|)[]", "BARRIER(3|)[]", "CNOT(1,2|)[]", "Measure(0|)[0]"}));
    EXPECT_EQ(front.two_qubit_gate_nodes(), (Ids{1, 3}));
    EXPECT_EQ(front.two_qubit_gates().size(), 2u);
}

// What `longest_path` stands for: the exhaustive search from every id in ascending order, reversed.
Ids longest_path_by_search(DAGQCircuit& dag) {
    // One mark slot per gate, shared across all start ids.
    std::vector<int> marks(dag.get_num_gates(), 0);
    Ids best;
    for (size_t id = 0; id < dag.get_num_gates(); ++id) {
        Ids path;
        DAGQCircuit::longest_path_dfs(dag, static_cast<int>(id), marks, path, best);
        // The search step must hand `path` back as it found it.
        EXPECT_TRUE(path.empty());
    }
    // `best` is collected from the end node back along predecessors, so it is reversed into
    // start-to-end order.
    std::reverse(best.begin(), best.end());
    return best;
}

// Random edges between H nodes, each from a lower id to a higher one, made in shuffled order and some
// twice, so that predecessor lists come in every order and equally long paths abound.
DAGQCircuit random_edge_dag(std::mt19937_64& rng, size_t nodes, size_t edges) {
    DAGQCircuit dag;
    for (size_t i = 0; i < nodes; ++i) {
        dag.append_node(H(0));
    }
    for (size_t e = 0; e < edges; ++e) {
        // Ordering each pair from lower to higher id keeps the graph acyclic; a == b is skipped to
        // avoid self-loops. `build` is never called, so these are the only edges.
        const size_t a = rng() % nodes;
        const size_t b = rng() % nodes;
        if (a != b) {
            dag.add_edge(std::min(a, b), std::max(a, b));
        }
    }
    return dag;
}

TEST(DAGQCircuitAnalyses, LongestPathAgreesWithTheExhaustiveSearchTiesIncluded) {
    std::mt19937_64 rng(1312);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        DAGQCircuit dag =
            trial % 2 == 0 ? random_edge_dag(rng, 1 + rng() % 12, rng() % 30)
                           : built_dag(test_support::random_gates(rng, 3 + rng() % 3, 1 + rng() % 18,
                                                                  test_support::GateMix{true, true, false}));
        EXPECT_EQ(dag.longest_path(), longest_path_by_search(dag));
    }
}

TEST(DAGQCircuitAnalyses, LongestPathSearchStepFollowsPredecessorOrder) {
    // 3 -> 0 made before 2 -> 0: paths 0-3-1 and 0-2-1 are equally long, and 3 is listed first.
    DAGQCircuit dag;
    for (int i = 0; i < 4; ++i) {
        dag.append_node(H(0));
    }
    dag.add_edge(1, 3);
    dag.add_edge(1, 2);
    dag.add_edge(3, 0);
    dag.add_edge(2, 0);
    std::vector<int> marks;
    // A non-empty starting path shows that the step appends after what is already there and
    // restores it afterwards.
    Ids path{7};
    Ids best;
    DAGQCircuit::longest_path_dfs(dag, 0, marks, path, best);
    // Starting at 0 the walk runs through predecessors. Node 3 was added as a predecessor first,
    // so it wins the tie with 2.
    EXPECT_EQ(best, (Ids{7, 0, 3, 1}));
    EXPECT_EQ(path, (Ids{7}));
    EXPECT_EQ(marks, (std::vector<int>{0, 1}));  // only the start of every path is marked
    // `longest_path` gives the same path start-to-end, without the prefix.
    EXPECT_EQ(dag.longest_path(), (Ids{1, 3, 0}));

    // A chain far deeper than any call stack.
    DAGQCircuit chain;
    for (int i = 0; i < 200000; ++i) {
        chain.append_node(H(0));
    }
    // `build` joins the 200000 H(0) gates into one chain, so the walk from the last id has to
    // cover all of them.
    chain.build();
    path.clear();
    best.clear();
    DAGQCircuit::longest_path_dfs(chain, 199999, marks, path, best);
    EXPECT_EQ(best.size(), 200000u);

    // -1, one past the last id, and a far id are all refused with `std::out_of_range`.
    for (const int id : {-1, 4, 99}) {
        EXPECT_THROW(DAGQCircuit::longest_path_dfs(dag, id, marks, path, best), std::out_of_range) << id;
    }
    // After removal, id 2 is within range but empty, and the error names it.
    dag.remove_vertex(size_t{2});
    try {
        DAGQCircuit::longest_path_dfs(dag, 2, marks, path, best);
        FAIL() << "a removed node was searched";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "DAGQCircuit::longest_path_dfs: no node with id 2.");
    }
}

}  // namespace
