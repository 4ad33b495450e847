/*
 * Tests for loading, building, copying and moving `DAGQCircuit`. Programs are made from gate lists
 * by `program_of`, which turns Measure gates into `QMeasure`. They are loaded with `from_qprog` or
 * `from_circuit` and read back through `gate_list` and `to_qprog`, comparing gate text and dense
 * unitaries. `expected_edges` rebuilds the edge set independently for `build`. Further tests pin
 * what loading drops, the control limit, the copy and move semantics of the measure record, layout
 * flag and mapping, and the caching of `circuit()`.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/DenseReference.h"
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

// The edges a DAG of these gates must have, found apart from `build`: for each unitary gate of one or
// two qubits, the last gate before it on each of its wires since the last cut, each such pair once.
Edges expected_edges(const std::vector<QGate>& gates) {
    Edges expected;
    std::map<size_t, int> last;
    for (int id = 0; id < static_cast<int>(gates.size()); ++id) {
        const QGate& gate = gates[static_cast<size_t>(id)];
        // Types from BARRIER onward, and any gate on three or more qubits, clear every wire and
        // get no edges.
        if (gate.gate_type() >= GateType::BARRIER || gate.qubits_num() >= 3) {
            last.clear();
            continue;
        }
        // A set, so two gates sharing both wires get one edge. Example: H(0), CNOT(0,1), CNOT(0,1)
        // gives {0,1} and {1,2}.
        std::set<int> sources;
        for (const size_t q : gate.qubits()) {
            if (last.count(q) != 0) {
                sources.insert(last[q]);
            }
            last[q] = id;
        }
        for (const int source : sources) {
            expected.insert({source, id});
        }
    }
    return expected;
}

std::vector<QGate> random_program_gates(std::mt19937_64& rng, size_t qubits, size_t count) {
    const test_support::GateMix mix{true, true, false};
    std::vector<QGate> gates = test_support::random_gates(rng, qubits, count, mix);
    // Measurements travel as Measure gates; put a few in.
    for (size_t k = 0; k < count / 8; ++k) {
        const size_t at = rng() % (gates.size() + 1);
        gates.insert(gates.begin() + static_cast<std::ptrdiff_t>(at),
                     QGate(GateType::Measure, {rng() % qubits}, {static_cast<double>(rng() % 4)}));
    }
    return gates;
}

QProg program_of(const std::vector<QGate>& gates) {
    QProg prog;
    for (const QGate& gate : gates) {
        if (gate.gate_type() == GateType::Measure) {
            // The measured qubit is the first target, and the classical bit is the parameter
            // truncated to an integer.
            prog << QMeasure(gate.target_qubits()[0], static_cast<size_t>(gate.parameters()[0]));
        } else {
            prog << gate;
        }
    }
    return prog;
}

// Measurements are dropped so the remaining gates can be compared as a unitary.
std::vector<QGate> unitary_part(const std::vector<QGate>& gates) {
    std::vector<QGate> kept;
    for (const QGate& gate : gates) {
        if (gate.gate_type() != GateType::Measure) {
            kept.push_back(gate);
        }
    }
    return kept;
}

TEST(DAGQCircuitRoundTrip, ProgramComesBackWithItsGatesMeasurementsAndUnitary) {
    std::mt19937_64 rng(31);
    for (int trial = 0; trial < 40; ++trial) {
        const size_t qubits = 3 + rng() % 3;
        const std::vector<QGate> gates = random_program_gates(rng, qubits, 30);
        DAGQCircuit dag;
        dag.from_qprog(program_of(gates), false, false);
        ASSERT_EQ(full_text(dag.gate_list()), full_text(gates));

        const QProg back = dag.to_qprog();
        std::vector<QGate> returned;
        for (const QProgOperation& operation : back.flatten_operations()) {
            if (const auto* gate = std::get_if<QGate>(&operation)) {
                returned.push_back(*gate);
            } else {
                // Anything that is not a gate is read as a `QMeasure`; any other operation kind
                // would make `std::get` throw.
                const auto& measure = std::get<QMeasure>(operation);
                returned.emplace_back(GateType::Measure, std::vector<size_t>{measure.get_qubit()},
                                      std::vector<double>{static_cast<double>(measure.get_cbit().index)});
            }
        }
        ASSERT_EQ(full_text(returned), full_text(gates));
        const double distance =
            (test_support::unitary(unitary_part(returned), test_support::all_qubits(qubits)) -
             test_support::unitary(unitary_part(gates), test_support::all_qubits(qubits)))
                .cwiseAbs()
                .maxCoeff();
        EXPECT_LT(distance, 1e-12);
    }
}

TEST(DAGQCircuitRoundTrip, DaggeredAndControlledCircuitsLoadAsTheirFlatGateList) {
    QCircuit inner;
    inner << H(0) << CNOT(0, 1) << RZ(1, 0.3);
    QCircuit outer;
    outer << X(2) << inner.dagger().control(3);
    QProg prog;
    prog << outer;
    DAGQCircuit dag;
    dag.from_qprog(prog, false, false);
    // The dagger and control are expanded at load, so the DAG holds the same flat list as
    // `gate_operations(false)`.
    EXPECT_EQ(full_text(dag.gate_list()), full_text(outer.gate_operations(false)));
    const auto reference = test_support::unitary(outer.gate_operations(false), test_support::all_qubits(4));
    const auto loaded = test_support::unitary(dag.to_qprog().to_circuit().gate_operations(false),
                                              test_support::all_qubits(4));
    EXPECT_LT((reference - loaded).cwiseAbs().maxCoeff(), 1e-12);
}

TEST(DAGQCircuitBuild, EveryEdgeJoinsConsecutiveGatesOnASharedWire) {
    std::mt19937_64 rng(7);
    for (int trial = 0; trial < 60; ++trial) {
        const std::vector<QGate> gates = random_program_gates(rng, 3 + rng() % 5, 40);
        const DAGQCircuit dag = built_dag(gates);
        EXPECT_EQ(edge_multiset(dag), expected_edges(gates));
        for (const DAGNode& node : dag.node_list) {
            // Each edge uses a distinct wire of the gate, so no node can have more neighbours on
            // either side than it has qubits.
            EXPECT_LE(node.predecessors.size(), node.gate.qubits_num());
            EXPECT_LE(node.successors.size(), node.gate.qubits_num());
        }
    }
}

TEST(DAGQCircuitBuild, EdgeCases) {
    struct Case {
        const char* name;
        std::vector<QGate> gates;
        Edges edges;
    };
    const std::vector<Case> cases = {
        {"consecutive pair gates share one edge", {H(0), CNOT(0, 1), CNOT(0, 1)}, {{0, 1}, {1, 2}}},
        {"a measurement cuts every wire", {CNOT(0, 1), X(5), QGate(GateType::Measure, {0}, {0.0}), X(5)}, {}},
        {"a three-qubit gate isolates itself and separates its neighbours",
         {H(0), QGate(GateType::TOFFOLI, {0, 1, 2}, {}), H(0)},
         {}},
        {"a wire beyond the initial table", {H(150), CNOT(150, 3), X(3)}, {{0, 1}, {1, 2}}},
        {"controls count as wires", {H(4), X(2).control(4), Z(2)}, {{0, 1}, {1, 2}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edge_multiset(built_dag(c.gates)), c.edges) << c.name;
    }
}

// A gate with no qubits makes `build` throw.
TEST(DAGQCircuitBuild, GateWithoutQubitsIsRefused) {
    DAGQCircuit dag;
    dag.append_node(H(0));
    dag.append_node(QGate(GateType::H, {}, {}));
    try {
        dag.build();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "DAGQCircuit::build:  Only supports single and double gate");
    }
}

TEST(DAGQCircuitLoad, KrausAndBranchesAreNotCarriedButTheGatesAroundThemKeepTheirOrder) {
    QProg body;
    body << Y(2);
    QProg branch = QProg::get_prog(QProgType::QIF, {}, CBitConditionExpression({0}));
    branch.add_condition_branch(CBitConditionExpression(), body);
    QProg prog;
    prog << H(0) << Karus({1}, {{1, 0, 0, 1}}) << branch << Z(1) << QMeasure(2, 3);
    DAGQCircuit dag;
    dag.from_qprog(prog, false, false);
    // Kraus operations and the conditional branch are not carried, while the measurement is kept
    // both as a gate and in `measure_record`.
    EXPECT_EQ(full_text(dag.gate_list()), (std::vector<std::string>{"H(0|)[]", "Z(1|)[]", "Measure(2|)[3]"}));
    ASSERT_EQ(dag.measure_record.size(), 1u);
    const QProg rebuilt = dag.to_qprog();
    // `to_qprog` emits the recorded measurement as the last operation with its qubit and classical
    // bit.
    const auto& measure = std::get<QMeasure>(rebuilt.operation_list().back());
    EXPECT_EQ(measure.get_qubit(), 2u);
    EXPECT_EQ(measure.get_cbit().index, 3u);
}

TEST(DAGQCircuitLoad, BarriersStayInProgramsAndLeaveCircuits) {
    QCircuit circuit;
    circuit << H(0) << BARRIER({0, 1}) << CNOT(0, 1);
    QProg prog;
    prog << circuit;
    DAGQCircuit from_prog;
    from_prog.from_qprog(prog, false, false);
    DAGQCircuit from_circuit;
    from_circuit.from_circuit(circuit, false);
    // Loading a program keeps the barrier as a node (3 gates); loading the circuit directly leaves
    // it out.
    EXPECT_EQ(from_prog.get_num_gates(), 3u);
    EXPECT_EQ(full_text(from_circuit.gate_list()), (std::vector<std::string>{"H(0|)[]", "CNOT(0,1|)[]"}));
}

TEST(DAGQCircuitLoad, ControlLimitRefusesSixControlsOnlyInLimitedMode) {
    QProg five;
    five << X(0).control(std::vector<size_t>{1, 2, 3, 4, 5});
    QProg six;
    six << QMeasure(0, 0) << X(0).control(std::vector<size_t>{1, 2, 3, 4, 5, 6});
    DAGQCircuit dag;
    // The third argument turns on limited mode, which accepts five controls.
    dag.from_qprog(five, false, true);
    EXPECT_EQ(dag.get_num_gates(), 1u);
    // Loading again replaces the previous content: two nodes, not three.
    dag.from_qprog(six, false, false);
    EXPECT_EQ(dag.get_num_gates(), 2u);
    try {
        dag.from_qprog(six, false, true);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "DAGQCircuit.from_qprog: too many control qubits for limited mode. control_qubits_size "
                     "exceeds 5.");
    }
    // After the refusal the DAG holds no gates, but the measurement read before the six-control
    // gate remains in `measure_record`.
    EXPECT_EQ(dag.get_num_gates(), 0u);
    EXPECT_EQ(dag.measure_record.size(), 1u);
}

TEST(DAGQCircuitCopy, CopyHasItsOwnEdgesAndIdsButNoRecordOrFlag) {
    QProg prog;
    prog << H(0) << CNOT(0, 1) << X(1) << Z(0) << QMeasure(1, 0);
    DAGQCircuit dag;
    dag.from_qprog(prog, false, false);
    dag.build();
    dag.remove_vertex(size_t{2});
    dag.mapping = {{0, 4}, {1, 5}};
    dag.layout_complete = true;

    // The copy keeps the null slot and ids, its neighbour pointers point into its own nodes, and
    // the mapping is copied. The measure record and `layout_complete` are not.
    const DAGQCircuit copy(dag);
    EXPECT_EQ(copy.node_index.size(), dag.node_index.size());
    EXPECT_EQ(copy.node_index[2], nullptr);
    EXPECT_EQ(copy.nodes(), dag.nodes());
    EXPECT_EQ(edge_multiset(copy), edge_multiset(dag));
    for (const DAGNode& node : copy.node_list) {
        for (const DAGNode* neighbour : node.successors) {
            EXPECT_EQ(neighbour, copy.node_index[neighbour->id]);
        }
        for (const DAGNode* neighbour : node.predecessors) {
            EXPECT_EQ(neighbour, copy.node_index[neighbour->id]);
        }
    }
    EXPECT_EQ(copy.mapping, dag.mapping);
    EXPECT_TRUE(copy.measure_record.empty());
    EXPECT_FALSE(copy.layout_complete);
}

TEST(DAGQCircuitMove, TargetKeepsItsRecordAndFlagAndTakesTheNodes) {
    DAGQCircuit source = built_dag({H(0), CNOT(0, 1)});
    source.mapping = {{0, 1}};
    const DAGNode* first = &source.node_list.front();
    DAGQCircuit target;
    target.from_qprog(QProg() << QMeasure(0, 0), false, false);
    target.layout_complete = true;

    // Move assignment takes the node storage (same front address) and the mapping, but the target
    // keeps its own measure record and layout flag; the source is left empty.
    target = std::move(source);
    EXPECT_EQ(&target.node_list.front(), first);
    EXPECT_EQ(edge_multiset(target), (Edges{{0, 1}}));
    EXPECT_EQ(target.mapping, (std::unordered_map<int, int>{{0, 1}}));
    EXPECT_TRUE(target.layout_complete);
    EXPECT_EQ(target.measure_record.size(), 1u);
    EXPECT_EQ(source.get_num_gates(), 0u);
    EXPECT_TRUE(source.node_index.empty());
    EXPECT_TRUE(source.mapping.empty());
}

TEST(DAGQCircuitCircuit, CachedUntilTheNodesChange) {
    DAGQCircuit dag = built_dag({H(0), X(1)});
    const std::string first = dag.circuit().name();
    EXPECT_EQ(dag.circuit().name(), first);
    dag.mapping = {{0, 0}};
    dag.layout_complete = true;
    // `clear` leaves `mapping` and `layout_complete` as they were; only the nodes change, and that
    // makes `circuit()` build a new circuit.
    dag.clear();
    dag.append_node(Z(2));
    EXPECT_NE(dag.circuit().name(), first);
    EXPECT_EQ(full_text(dag.circuit().gate_operations(false)), (std::vector<std::string>{"Z(2|)[]"}));
    EXPECT_EQ(dag.mapping.size(), 1u);
    EXPECT_TRUE(dag.layout_complete);
}

TEST(DAGQCircuitLoad, EmptyProgramGivesEmptyDag) {
    DAGQCircuit dag;
    dag.from_qprog(QProg(), false, false);
    dag.build();
    EXPECT_EQ(dag.get_num_gates(), 0u);
    EXPECT_EQ(dag.next_id, 0u);
    EXPECT_TRUE(dag.to_qprog().operation_list().empty());
}

}  // namespace
