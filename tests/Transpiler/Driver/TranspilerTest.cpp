/*
 * Tests the Transpiler driver: the order in which it runs a pass list, the parameter it builds
 * from one call and hands to every pass, and what the default pass list does without coupling
 * edges. RecordingPass appends a PassVisit per run, so the tests read run order and parameter
 * fields from the visits. ThrowingPass shows that a failing pass ends the run. A shared
 * RoutingPass shows that every call rewrites its topology flag. The last two tests run the default
 * list on programs with no edges and check that qubits, gate width and the full unitary, global
 * phase included, are kept.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ProgramBuilders.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"
#include "Transpiler/Support/DagFixtures.h"
#include "Transpiler/Support/RecordingPass.h"
#include "Transpiler/Transpiler.h"

namespace {

using namespace Vantor3;
using transpiler_test::PassVisit;
using transpiler_test::RecordingPass;

// Transpiler is held at compile time to be neither copyable nor movable.
static_assert(!std::is_copy_constructible_v<Transpiler> && !std::is_move_constructible_v<Transpiler> &&
              !std::is_copy_assignable_v<Transpiler> && !std::is_move_assignable_v<Transpiler>);
// DefaultTranspilationPasses hands out a list that refers to its own members, as checked below;
// copying or moving is ruled out here.
static_assert(!std::is_copy_constructible_v<DefaultTranspilationPasses> &&
              !std::is_move_constructible_v<DefaultTranspilationPasses> &&
              !std::is_copy_assignable_v<DefaultTranspilationPasses> &&
              !std::is_move_assignable_v<DefaultTranspilationPasses>);

// Three nodes on a line: 0-1 and 1-2.
const std::vector<std::vector<int>> line3 = {{0, 1}, {1, 2}};

// Runs the DAG overload with fixed method names and basis CZ, RX, so a recording pass can show
// exactly what reached it.
void run(Transpiler& transpiler, DAGQCircuit& dag, const std::vector<std::vector<int>>& edges, int level = 1,
         const BackendFidelityProfile& profile = {}) {
    transpiler.transpile(dag, edges, "init", "layout", "routing", "translation", "optimisation", "scheduling", level,
                         {GateType::CZ, GateType::RX}, profile);
}

std::vector<std::string> names_of(const std::vector<PassVisit>& visits) {
    std::vector<std::string> names;
    for (const PassVisit& visit : visits) {
        names.push_back(visit.pass);
    }
    return names;
}

// The five entries must be the object's own members, in run order: init, pre-optimisation, layout,
// routing, post-optimisation.
TEST(DefaultTranspilationPasses, ListsFivePassesIntoItselfInRunOrder) {
    DefaultTranspilationPasses defaults;
    const TranspilationPassList list = defaults.get_transpilation_passes();
    ASSERT_EQ(list.size(), 5U);
    const std::vector<const TranspilationPass*> expected = {&defaults.init_pass, &defaults.pre_optimization_pass,
                                                            &defaults.layout_pass, &defaults.routing_pass,
                                                            &defaults.post_optimization_pass};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(&list[i].get(), expected[i]) << i;
    }
    EXPECT_TRUE(defaults.pre_optimization_pass.is_pre);
    EXPECT_FALSE(defaults.post_optimization_pass.is_pre);
    EXPECT_EQ(defaults.post_optimization_pass.name(), "post");
}

// A pass runs once per entry, so first runs twice, and every visit must see the same parameter.
TEST(TranspilerDriver, RunsTheListInOrderWithOneParameterBuiltFromTheCall) {
    std::vector<PassVisit> visits;
    RecordingPass first("first", visits);
    RecordingPass second("second", visits);
    Transpiler transpiler({first, second, first});
    DAGQCircuit dag = transpiler_test::built_dag({H(0), CNOT(0, 2)});
    BackendFidelityProfile profile;
    profile.two_qubit_errors[{0, 1}] = 0.25;
    run(transpiler, dag, line3, 2, profile);

    EXPECT_EQ(names_of(visits), (std::vector<std::string>{"first", "second", "first"}));
    for (const PassVisit& visit : visits) {
        EXPECT_EQ(visit.layout_method, "layout");
        EXPECT_EQ(visit.routing_method, "routing");
        EXPECT_EQ(visit.optimization_level, 2);
        EXPECT_EQ(visit.basic_gates, (std::vector<GateType>{GateType::CZ, GateType::RX}));
        // Edges {0,1} and {1,2} name nodes 0, 1 and 2, hence 3 coupling nodes.
        EXPECT_EQ(visit.coupling_nodes, 3U);
        EXPECT_EQ(visit.profile.two_qubit_errors, profile.two_qubit_errors);
    }
}

// The routing flag follows the latest call of whichever Transpiler lists the pass.
TEST(TranspilerDriver, EveryCallRewritesTheFlagOfEveryListedRoutingPass) {
    // One pass object is listed in both Transpilers; its flag is written on each call, not fixed
    // at construction.
    RoutingPass shared("default", 1);
    Transpiler twice({shared, shared});
    Transpiler once({shared});
    DAGQCircuit dag = transpiler_test::built_dag({H(0)});

    // Empty edges set the flag, the line of three clears it, and the next call with empty edges
    // sets it again.
    run(twice, dag, {});
    EXPECT_TRUE(shared.topology_is_empty);
    run(once, dag, line3);
    EXPECT_FALSE(shared.topology_is_empty);
    run(twice, dag, {});
    EXPECT_TRUE(shared.topology_is_empty);
}

TEST(TranspilerDriver, ListWithoutRoutingPassWritesNoFlag) {
    RoutingPass unlisted("default", 1);
    // Preset to true, so any write of false by the run would show.
    unlisted.topology_is_empty = true;
    std::vector<PassVisit> visits;
    RecordingPass recording("recording", visits);
    Transpiler transpiler({recording});
    DAGQCircuit dag = transpiler_test::built_dag({H(0)});
    run(transpiler, dag, line3);
    EXPECT_TRUE(unlisted.topology_is_empty);
    EXPECT_EQ(visits.size(), 1U);
}

TEST(TranspilerDriver, EmptyListLeavesTheDagButStillBuildsTheParameter) {
    Transpiler transpiler(TranspilationPassList{});
    DAGQCircuit dag = transpiler_test::built_dag({H(0), CNOT(0, 1)});
    run(transpiler, dag, line3);
    EXPECT_EQ(transpiler_test::full_text(dag.gate_list()),
              transpiler_test::full_text(std::vector<QGate>{H(0), CNOT(0, 1)}));
    // No pass runs, yet a negative node in an edge throws invalid_argument, so edges are checked
    // while the parameter is built.
    EXPECT_THROW(run(transpiler, dag, {{0, -1}}), std::invalid_argument);
}

class ThrowingPass : public TranspilationPass {
  public:
    using TranspilationPass::TranspilationPass;
    // Throws on the DAG overload, which is the one the driver calls here.
    void operate(DAGQCircuit&, const TranspilationParameter&) const override {
        throw std::runtime_error("ThrowingPass: refused");
    }
    DAGQCircuit operate(const QCircuit&, const TranspilationParameter&) const override { return {}; }
};

TEST(TranspilerDriver, APassErrorStopsTheRunAndKeepsWhatEarlierPassesDid) {
    std::vector<PassVisit> visits;
    RecordingPass before("before", visits);
    ThrowingPass failing("failing", 1);
    RecordingPass after("after", visits);
    Transpiler transpiler({before, failing, after});
    DAGQCircuit dag = transpiler_test::built_dag({H(0)});
    EXPECT_THROW(run(transpiler, dag, {}), std::runtime_error);
    // after never runs, and the visit recorded by before stays.
    EXPECT_EQ(names_of(visits), (std::vector<std::string>{"before"}));
}

// The default list on an 11-qubit program of one- and two-qubit gates without edges (the CPU machine's
// road): nothing is routed or placed, every gate stays on at most two qubits.
TEST(TranspilerDriver, DefaultListWithoutEdgesKeepsQubitsAndTwoQubitWidth) {
    Transpiler transpiler;
    // CNOT(0, 10) makes the program 11 qubits wide.
    DAGQCircuit dag = transpiler_test::built_dag({H(0), CNOT(0, 10), RZ(10, 0.3), CZ(3, 7)});
    // Empty edges, empty basis and empty profile, at level 2.
    transpiler.transpile(dag, {}, "default", "default", "decay", "default", "default", "default", 2, {}, {});
    // Without edges no layout mapping is stored.
    EXPECT_TRUE(dag.mapping.empty());
    for (const QGate& gate : dag.gate_list()) {
        EXPECT_LE(gate.qubits_num(), 2U);
        for (const size_t q : gate.qubits()) {
            // Only qubits the program used may appear.
            EXPECT_TRUE(q == 0 || q == 3 || q == 7 || q == 10) << q;
        }
    }
}

// What the CPU machine relies on: without edges, level 2 leaves the program's unitary exactly as it
// was, global phase included, so that a simulated state does not change. Blocks that multiply out to a
// product of one-qubit factors, one of them a phase, are where a phase is easily dropped; unrolled gates
// of three qubits must keep theirs too.
TEST(TranspilerDriver, DefaultListWithoutEdgesKeepsTheUnitaryWithItsPhase) {
    const size_t n = 4;
    const std::vector<size_t> qubits = test_support::all_qubits(n);
    // Hand-built cases that cancel or reduce to one-qubit factors. For example, two controlled-H
    // on 0 and 2 multiply to identity, which leaves only H-dagger on 0.
    std::vector<std::vector<QGate>> programs = {
        {H(2).control(0), H(2).control(0), H(0).dagger()},
        {CNOT(1, 3), S(1), CNOT(1, 3), T(3)},
        {SWAP(0, 1), SWAP(1, 0), RX(1, 0.4)},
        {CZ(2, 3), Y(3), CZ(2, 3), RZ(2, 1.1)},
    };
    std::mt19937_64 rng(500);
    for (int sample = 0; sample < 8; ++sample) {
        // Eight random 200-gate programs with three-qubit gates, all from the fixed seed 500.
        programs.push_back(test_support::random_gates(rng, n, 200, {.wide = true}));
    }
    for (const std::vector<QGate>& gates : programs) {
        Transpiler transpiler;
        const QProg transpiled = transpiler.transpile(test_support::program_of(gates), std::vector<std::vector<int>>{},
                                                      std::unordered_map<int, int>{}, 2, std::vector<std::string>{});
        // The plain distance is compared, not one taken up to phase, so a lost global phase fails
        // here.
        EXPECT_LT(decomposition_oracle::distance(decomposition_oracle::unitary(transpiled.gate_operations(false), qubits),
                                                 decomposition_oracle::unitary(gates, qubits)),
                  1e-10)
            << transpiler_test::full_text(gates.front()) << ", " << gates.size() << " gates";
    }
}

}  // namespace
