/*
 * Routes DAG circuits with RoutingPass on coupling graphs and checks the results. QFT and random
 * circuits are routed on line, square and heavy-hexagon fixtures with each method, then checked by
 * check_routed. Other tests check identical output across repeated and threaded runs, and the
 * cases of an empty topology, a complete layout, one-qubit-only circuits and an empty circuit.
 * Barrier order is checked by replaying SWAP gates back to logical gates. Unroutable input must
 * throw the exact message and leave the DAG and mapping as given. The helpers build the parameter
 * and the DAG and capture errors, and each test runs a fresh RoutingPass("default", 1).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <thread>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ProgramBuilders.h"
#include "Support/RandomStates.h"
#include "Transpiler/RoutingPass.h"
#include "Transpiler/Support/CouplingFixtures.h"
#include "Transpiler/Support/DagFixtures.h"
#include "Transpiler/Support/RoutedCircuitChecker.h"

namespace {

using namespace Vantor3;
using transpiler_test::full_text;
using Edges = std::vector<std::vector<int>>;
using Mapping = std::unordered_map<int, int>;
using Texts = std::vector<std::string>;

// The edges are the first constructor argument and the routing method the fourth; the level is
// fixed at 1.
TranspilationParameter parameter(const Edges& edges, const std::string& method = "default") {
    return TranspilationParameter(edges, "default", "default", method, "default", "default", "default", 1, {},
                                  {});
}

// An empty mapping lets the pass choose the start placement; a given one is routed from, and
// complete marks the layout as final.
DAGQCircuit dag_of(const std::vector<QGate>& gates, const Mapping& mapping = {}, bool complete = false) {
    DAGQCircuit dag = transpiler_test::built_dag(gates);
    dag.mapping = mapping;
    dag.layout_complete = complete;
    return dag;
}

// Returns the thrown message, or "no error" so that a comparison with the expected message fails
// visibly. On a throw it also checks that the gates and mapping are unchanged.
std::string error_of(const std::vector<QGate>& gates, const Edges& edges, const Mapping& mapping = {},
                     bool complete = false) {
    DAGQCircuit dag = dag_of(gates, mapping, complete);
    const std::vector<std::string> before = full_text(dag.gate_list());
    try {
        RoutingPass("default", 1).operate(dag, parameter(edges));
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(full_text(dag.gate_list()), before) << "a refused call changed the DAG";
        EXPECT_EQ(dag.mapping, mapping);
        return e.what();
    }
    return "no error";
}

using transpiler_test::kHeavyHexagon;

// For each target: an H, then a CP from every higher qubit with angle pi/2^(control-target). For
// n=3 this gives H(0), CP(1,0,pi/2), CP(2,0,pi/4), H(1), CP(2,1,pi/2), H(2). Every pair interacts,
// so a line needs SWAP gates.
std::vector<QGate> qft(size_t n) {
    std::vector<QGate> gates;
    for (size_t target = 0; target < n; ++target) {
        gates.push_back(H(target));
        for (size_t control = target + 1; control < n; ++control) {
            gates.push_back(
                CP(control, target, std::numbers::pi / static_cast<double>(size_t{1} << (control - target))));
        }
    }
    return gates;
}

// Random one- and two-qubit gates on qubits below n, without SWAP gates of their own.
std::vector<QGate> random_two_local(std::mt19937_64& rng, size_t n, size_t count) {
    std::vector<QGate> gates;
    // About one draw in three gives a one-qubit gate. A drawn SWAP is dropped and drawn again, so
    // every SWAP in the routed output is one the pass added.
    while (gates.size() < count) {
        if (rng() % 3 == 0) {
            gates.push_back(test_support::random_one_qubit(rng, rng() % n));
            continue;
        }
        const auto pair = test_support::distinct_qubits(rng, n, 2);
        QGate gate = test_support::random_two_qubit(rng, pair[0], pair[1]);
        if (gate.gate_type() != GateType::SWAP) {
            gates.push_back(gate);
        }
    }
    return gates;
}

transpiler_test::RoutedCheck route_and_check(const std::vector<QGate>& gates, const Edges& edges,
                                             const std::string& method, const Mapping& start = {}) {
    DAGQCircuit dag = dag_of(gates, start);
    RoutingPass("default", 1).operate(dag, parameter(edges, method));
    return transpiler_test::check_routed(gates, dag.gate_list(), dag.mapping, edges);
}

TEST(RoutingPass, QftOfTenQubitsRoutesOnEveryFixture) {
    for (const Edges& edges :
         {generate_topology(10, "linear"), generate_topology(9, "square"), kHeavyHexagon}) {
        for (const char* method : {"default", "lookahead", "decay"}) {
            const auto check = route_and_check(qft(10), edges, method);
            EXPECT_GT(check.swaps, 0u) << method;
        }
    }
    EXPECT_TRUE(route_and_check(qft(10), generate_topology(10, "linear"), "decay").dense_checked);
}

TEST(RoutingPass, RandomTwoLocalCircuitsRouteOnEveryFixture) {
    std::mt19937_64 rng(41);
    const Edges line = generate_topology(10, "linear");
    const Edges grid = generate_topology(9, "square");
    const char* methods[] = {"default", "lookahead", "decay"};
    size_t dense = 0;
    // 200 trials on three graphs make 600 routes, with n from 4 to 10, the method cycling with
    // trial % 3, and a caller placement on every fourth trial; more than half must pass the dense
    // check.
    for (int trial = 0; trial < 200; ++trial) {
        const size_t n = 4 + rng() % 7;
        const std::vector<QGate> gates = random_two_local(rng, n, 24);
        for (const Edges* edges : {&line, &grid, &kHeavyHexagon}) {
            Mapping start;
            if (trial % 4 == 0) {
                // A caller's start placement: a random one-to-one choice on the first n path nodes.
                const auto path = parameter(*edges).coupling_graph.topology_path;
                const auto order = test_support::distinct_qubits(rng, n, n);
                for (size_t q = 0; q < n; ++q) {
                    // order holds n distinct indices, so logical q gets its own node from
                    // topology_path and the placement is one-to-one.
                    start[static_cast<int>(q)] = static_cast<int>(path[order[q]]);
                }
            }
            dense += route_and_check(gates, *edges, methods[trial % 3], start).dense_checked ? 1 : 0;
        }
    }
    EXPECT_GT(dense, 300u);
}

TEST(RoutingPass, SameInputSameOutputOnRepeatedAndConcurrentRuns) {
    std::mt19937_64 rng(43);
    const std::vector<QGate> gates = random_two_local(rng, 9, 80);
    // Each run builds its own DAG and pass, so repeated and threaded runs share only the read-only
    // gate list.
    const auto run = [&] {
        DAGQCircuit dag = dag_of(gates);
        RoutingPass("default", 1).operate(dag, parameter(kHeavyHexagon, "decay"));
        return std::make_pair(full_text(dag.gate_list()), dag.mapping);
    };
    const auto first = run();
    for (int repeat = 0; repeat < 50; ++repeat) {
        ASSERT_EQ(run(), first);
    }
    std::vector<std::thread> threads;
    // remove_const_t is needed because first is a const auto and the slots must be assigned.
    std::vector<std::remove_const_t<decltype(first)>> results(8);
    for (size_t t = 0; t < results.size(); ++t) {
        // Each thread writes only slot t, so no locking is needed, and join comes before any
        // result is read.
        threads.emplace_back([&, t] { results[t] = run(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& result : results) {
        EXPECT_EQ(result, first);
    }
}

TEST(RoutingPass, EmptyTopologyLeavesTheDagAlone) {
    DAGQCircuit dag = dag_of({CNOT(0, 5)}, {{0, 9}});
    RoutingPass pass("default", 1);
    // With topology_is_empty set, the edges in the parameter are ignored: CNOT(0,5) and the
    // mapping 0→9 come back as given, though 9 is not on the graph.
    pass.topology_is_empty = true;
    pass.operate(dag, parameter({{0, 1}}));
    EXPECT_EQ(full_text(dag.gate_list()), (Texts{"CNOT(0,5|)[]"}));
    EXPECT_EQ(dag.mapping, (Mapping{{0, 9}}));
}

TEST(RoutingPass, CompleteLayoutOnlyRenames) {
    // With a complete layout, gates are renamed through the mapping with no SWAP. Barrier qubits 8
    // and 6 have no place and are dropped, so BARRIER({6}) ends up empty. H(5) adds the entry 5→7
    // to the mapping.
    DAGQCircuit dag =
        dag_of({H(0), BARRIER({0, 1, 8}), CNOT(0, 1), H(5), BARRIER({6})}, {{0, 2}, {1, 1}}, true);
    RoutingPass("default", 1).operate(dag, parameter({{1, 2}, {2, 3}, {3, 7}}));
    EXPECT_EQ(full_text(dag.gate_list()),
              (Texts{"H(2|)[]", "BARRIER(2,1|)[]", "CNOT(2,1|)[]", "H(7|)[]", "BARRIER(|)[]"}));
    EXPECT_EQ(dag.mapping, (Mapping{{0, 2}, {1, 1}, {5, 7}}));
    EXPECT_TRUE(dag.layout_complete);
}

TEST(RoutingPass, OneQubitCircuitsAndBarriersAndEmptyLists) {
    // One-qubit gates and barriers never need a SWAP, so gates come back unchanged. The mapping is
    // filled as the identity over all three nodes, even for an empty circuit.
    DAGQCircuit singles = dag_of({H(1), X(0), BARRIER({0, 1}), Y(1)});
    RoutingPass("default", 1).operate(singles, parameter({{0, 1}, {1, 2}}));
    EXPECT_EQ(full_text(singles.gate_list()), (Texts{"H(1|)[]", "X(0|)[]", "BARRIER(0,1|)[]", "Y(1|)[]"}));
    EXPECT_EQ(singles.mapping, (Mapping{{0, 0}, {1, 1}, {2, 2}}));

    DAGQCircuit empty;
    RoutingPass("default", 1).operate(empty, parameter({{0, 1}, {1, 2}}));
    EXPECT_EQ(empty.get_num_gates(), 0u);
    EXPECT_EQ(empty.mapping, (Mapping{{0, 0}, {1, 1}, {2, 2}}));
}

// Replays the routed gates from the start mapping through their SWAP gates: every other gate as the
// logical gate it stands for, a barrier as the logical qubits it covers.
std::vector<std::string> logical_texts(const std::vector<QGate>& routed, const Mapping& start) {
    // occupant maps physical to logical from the start mapping; a SWAP exchanges two occupants and
    // produces no text. For example, with start {0:0, 1:1}, SWAP(0,1) followed by CNOT(0,1)
    // replays as CNOT(1,0).
    std::map<size_t, size_t> occupant;
    for (const auto& [logical, physical] : start) {
        occupant[static_cast<size_t>(physical)] = static_cast<size_t>(logical);
    }
    std::vector<std::string> texts;
    for (const QGate& gate : routed) {
        const std::vector<size_t> physical = gate.qubits();
        if (gate.gate_type() == GateType::SWAP) {
            std::swap(occupant[physical[0]], occupant[physical[1]]);
            continue;
        }
        std::vector<int> positions;
        for (const size_t p : physical) {
            const size_t logical = occupant.at(p);
            // positions is indexed by physical qubit and holds the logical one, with -1 in unused
            // slots, which is the table remap_qgate reads.
            positions.resize(std::max(positions.size(), p + 1), -1);
            positions[p] = static_cast<int>(logical);
        }
        if (gate.gate_type() == GateType::BARRIER) {
            // A sorted set gives the barrier's logical qubits in one order, whatever physical
            // order routing left them in.
            std::set<size_t> covered;
            for (const size_t p : physical) {
                covered.insert(occupant.at(p));
            }
            texts.push_back(full_text(BARRIER(std::vector<size_t>(covered.begin(), covered.end()))));
        } else {
            texts.push_back(full_text(remap_qgate(gate, positions)));
        }
    }
    return texts;
}

// A barrier orders the gates on its qubits: routing may move qubits around it but never a gate across
// it, and the barrier lands on where its qubits are at that point.
TEST(RoutingPass, RoutedBarriersStayBetweenTheirGates) {
    const std::vector<QGate> gates = {CNOT(0, 3), H(1),         BARRIER({0, 1, 3}), H(0),
                                      CNOT(3, 0), BARRIER({2}), CNOT(1, 2),         X(3)};
    const Texts expected = {"CNOT(0,3|)[]", "H(1|)[]",       "BARRIER(0,1,3|)[]", "H(0|)[]",
                            "CNOT(3,0|)[]", "BARRIER(2|)[]", "CNOT(1,2|)[]",      "X(3|)[]"};
    const Edges line = {{0, 1}, {1, 2}, {2, 3}};
    const Mapping start = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    DAGQCircuit given = dag_of(gates, start);
    RoutingPass("default", 1).operate(given, parameter(line));
    const std::vector<QGate> routed = given.gate_list();
    // At least one SWAP must be inserted, or the test would not exercise moving qubits around the
    // barriers.
    EXPECT_GT(std::count_if(routed.begin(), routed.end(),
                            [](const QGate& gate) { return gate.gate_type() == GateType::SWAP; }),
              0);
    EXPECT_EQ(logical_texts(routed, start), expected);

    // Without a mapping the winning trial's start placement is not reported: the final mapping, replayed
    // backwards through the SWAP gates, gives it.
    DAGQCircuit free = dag_of(gates);
    RoutingPass("default", 1).operate(free, parameter(line));
    Mapping placement = free.mapping;
    const std::vector<QGate> free_routed = free.gate_list();
    std::map<int, int> occupant;
    for (const auto& [logical, physical] : placement) {
        occupant[physical] = logical;
    }
    // Applying the SWAP gates in reverse order to the final occupants undoes them, which leaves
    // the occupants at the start.
    for (auto gate = free_routed.rbegin(); gate != free_routed.rend(); ++gate) {
        if (gate->gate_type() == GateType::SWAP) {
            const std::vector<size_t> q = gate->qubits();
            std::swap(occupant[static_cast<int>(q[0])], occupant[static_cast<int>(q[1])]);
        }
    }
    placement.clear();
    // Inverting occupant turns physical-to-logical back into the logical-to-physical mapping that
    // logical_texts expects.
    for (const auto& [physical, logical] : occupant) {
        placement[logical] = physical;
    }
    EXPECT_EQ(logical_texts(free_routed, placement), expected);
}

TEST(RoutingPass, Refusals) {
    // Every refusal below goes through error_of, which also checks that the DAG and mapping were
    // left untouched. The second case, with the Toffoli after a CNOT, reaches the arity check of
    // the reverse pass.
    const QGate toffoli(GateType::TOFFOLI, {0, 1, 2}, {});
    EXPECT_EQ(error_of({toffoli}, {{0, 1}, {1, 2}}),
              "RoutingPass: unsupported gate arity. gate_index=0, qubits_num=3; supported arity is 1 or 2.");
    EXPECT_EQ(
        error_of({CNOT(0, 1), toffoli}, {{0, 1}, {1, 2}}),
        "RoutingPass: unsupported gate arity in reverse pass. gate_index=0, qubits_num=3; supported arity is "
        "1 or 2.");
    EXPECT_EQ(error_of({H(0), H(1), H(2), H(3)}, {{0, 1}, {1, 2}, {5, 6}}),
              "RoutingPass: circuit uses more qubits than topology path supports. circuit_qubits_size=4, "
              "topology_path_size=3.");
    EXPECT_EQ(error_of({CNOT(0, 1)}, {{0, 1}, {2, 3}}, {{0, 0}, {1, 3}}),
              "RoutingPass: two-qubit gate joins physical qubits without a path between them. gate_index=0, "
              "physical_qubits=(0,3).");
    EXPECT_EQ(error_of({CNOT(0, 1)}, {{0, 1}}, {{0, 0}, {1, 0}}, true),
              "RoutingPass: mapping is not one-to-one. physical_qubit=0 holds logical qubits 0 and 1.");
    EXPECT_EQ(
        error_of({CNOT(0, 1)}, {{0, 1}}, {{0, 0}, {1, 4}}),
        "RoutingPass: mapping places a qubit off the coupling graph. logical_qubit=1, physical_qubit=4.");
    EXPECT_EQ(error_of({CNOT(0, 1), H(2)}, {{0, 1}}, {{0, 0}, {1, 1}}, true),
              "RoutingPass: no free physical qubit for logical qubit 2.");
    try {
        // The QCircuit overload always throws, and no result is expected from it.
        RoutingPass("default", 1).operate(QCircuit(), parameter({{0, 1}}));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(
            e.what(),
            "RoutingPass::operate(const QCircuit& circuit, const TranspilationParameter& param): this "
            "function is deprecated");
    }
}

TEST(RoutingPass, AGivenStartMappingIsRoutedFromWithoutTrials) {
    // A given mapping is routed from directly: one SWAP moves logical 2 to physical 1, next to
    // logical 0, and the free physical 2 goes to logical 1. The measure record keeps its one
    // entry.
    DAGQCircuit dag = dag_of({CNOT(0, 2)}, {{0, 0}, {2, 2}});
    dag.measure_record.push_back(QGate(GateType::Measure, {0}, {0.0}));
    RoutingPass("default", 1).operate(dag, parameter({{0, 1}, {1, 2}}));
    EXPECT_EQ(full_text(dag.gate_list()), (Texts{"SWAP(2,1|)[]", "CNOT(0,1|)[]"}));
    EXPECT_EQ(dag.mapping, (Mapping{{0, 0}, {1, 2}, {2, 1}}));
    EXPECT_EQ(dag.measure_record.size(), 1u);
}

}  // namespace
