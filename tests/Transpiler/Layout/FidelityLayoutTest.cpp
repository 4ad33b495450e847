/*
 * Checks FidelityLayout, which places logical qubits on physical ones by calibrated error rates.
 * The tests cover its error and distance lookups, the interaction summary it collects from a DAG,
 * the greedy qubit order, candidate blocks and mappings, and the mapping run() returns. Each test
 * builds a TranspilationParameter from an edge list and a BackendFidelityProfile, constructs the
 * layout with the shared options, and checks either the helper methods or run() itself. The
 * scoring checks take their input from collect_interactions on a built DAG.
 */
#include <gtest/gtest.h>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/FidelityLayout.h"
#include "Transpiler/Support/DagFixtures.h"

namespace {

using namespace Vantor3;
using Edges = std::vector<std::vector<int>>;
using Mapping = std::unordered_map<int, int>;

// Selects the "fidelity" layout method and passes the profile as calibration; every other slot
// keeps its default.
TranspilationParameter parameter(const Edges& edges, const BackendFidelityProfile& profile) {
    return TranspilationParameter(edges, "default", "fidelity", "default", "default", "default", "default", 1,
                                  {}, profile);
}

// Shared options: 256 is the cap on candidate mappings that MappingsPerBlockAreBounded checks, and
// 1000 fits the per-hop penalty inside the 1001.03 score of the first test.
const FidelityLayoutOptions kPassOptions{32, 256, 1.0, 1000.0};

TEST(FidelityLayout, ErrorLookupsFallBackToTheMeans) {
    BackendFidelityProfile profile;
    profile.single_qubit_errors = {{0, 0.1}, {1, 0.3}};
    profile.two_qubit_errors = {{{0, 1}, 0.02}, {{1, 2}, 0.04}};
    const TranspilationParameter param = parameter({{0, 1}, {1, 2}, {2, 3}}, profile);
    const FidelityLayout layout(param, kPassOptions);
    // Qubit 3 has no single-qubit entry, so it gets the mean of 0.1 and 0.3; with no readout data
    // at all the readout error is 0.
    EXPECT_DOUBLE_EQ(layout.single_error(3), 0.2);
    EXPECT_DOUBLE_EQ(layout.readout_error(0), 0.0);
    // Pair lookups ignore order, so (2, 1) finds the (1, 2) entry, while the uncalibrated (2, 3)
    // gets the mean of 0.02 and 0.04.
    EXPECT_DOUBLE_EQ(layout.double_error(2, 1), 0.04);
    EXPECT_DOUBLE_EQ(layout.double_error(2, 3), 0.03);
    EXPECT_EQ(layout.distance(0, 3), 3);
    // A negative qubit, or one past the last node, reports the largest int as its distance.
    EXPECT_EQ(layout.distance(-1, 0), 2147483647);
    EXPECT_EQ(layout.distance(0, 9), 2147483647);

    // Two hops apart: one extra hop, the penalty and the mean pair error.
    DAGQCircuit dag = transpiler_test::built_dag({CNOT(0, 1)});
    const auto summary = layout.collect_interactions(dag);
    EXPECT_DOUBLE_EQ(layout.score_mapping(summary, {{0, 0}, {1, 2}}), 1001.03);
    // Placed on the calibrated adjacent pair (0, 1), the CNOT costs only that pair's 0.02, with no
    // hop penalty.
    EXPECT_DOUBLE_EQ(layout.score_mapping(summary, {{0, 1}, {1, 0}}), 0.02);
}

TEST(FidelityLayout, SummaryAndOrder) {
    const TranspilationParameter param = parameter({{0, 1}}, {});
    const FidelityLayout layout(param, kPassOptions);
    DAGQCircuit dag =
        transpiler_test::built_dag({H(3), CNOT(1, 3), BARRIER({2}), QGate(GateType::Measure, {1}, {0.0}),
                                    QGate(GateType::TOFFOLI, {0, 1, 2}, {}), CZ(3, 1)});
    const FidelityInteractionSummary summary = layout.collect_interactions(dag);
    // The one-qubit barrier on 2 counts as a single-qubit gate and the measurement is counted on
    // its own, while the three-qubit Toffoli adds nothing, which is why qubit 0 appears in no
    // field.
    EXPECT_EQ(summary.single_qubit_counts, (std::unordered_map<int, size_t>{{3, 1}, {2, 1}}));
    EXPECT_EQ(summary.measure_counts, (std::unordered_map<int, size_t>{{1, 1}}));
    // CNOT(1, 3) and CZ(3, 1) share one key, with the smaller qubit first, so the pair count is 2.
    EXPECT_EQ(summary.pair_counts, (std::map<std::pair<int, int>, size_t>{{{1, 3}, 2}}));
    EXPECT_EQ(summary.logical_qubits, (std::set<int>{1, 2, 3}));
    // The two qubits of the pair come before qubit 2, which has only a single-qubit count.
    EXPECT_EQ(layout.greedy_order_logical_qubits(summary), (std::vector<int>{1, 3, 2}));
}

TEST(FidelityLayout, CandidateBlocksSkipSeedsOffTheChip) {
    BackendFidelityProfile profile;
    profile.two_qubit_errors = {{{7, 9}, 0.001}, {{2, 3}, 0.01}, {{0, 3}, 0.02}};
    const TranspilationParameter param = parameter({{0, 1}, {1, 2}, {2, 3}}, profile);
    const FidelityLayout layout(param, kPassOptions);
    // The pair (7, 9) names qubits the four-node line lacks, so no block may contain either of
    // them.
    for (const auto& block : layout.generate_candidate_blocks(2)) {
        for (const int qubit : block) {
            EXPECT_TRUE(param.coupling_graph.nodes.count(qubit) != 0) << qubit;
        }
    }
    // The uncoupled calibrated pair (0, 3) still seeds a block, but each set of qubits appears once.
    EXPECT_EQ(layout.generate_candidate_blocks(2), (std::vector<std::vector<int>>{{2, 3}, {0, 3}, {0, 1}}));
    // With size 1, qubits 2 and 0 come first, then the remaining chip qubits 1 and 3.
    EXPECT_EQ(layout.generate_candidate_blocks(1), (std::vector<std::vector<int>>{{2}, {0}, {1}, {3}}));
    // Five qubits cannot fit on a four-node chip, so no block is produced.
    EXPECT_TRUE(layout.generate_candidate_blocks(5).empty());
}

TEST(FidelityLayout, MappingsPerBlockAreBounded) {
    const TranspilationParameter param = parameter(generate_topology(8, "linear"), {});
    const FidelityLayout layout(param, kPassOptions);
    const auto summary_of = [&](size_t n) {
        FidelityInteractionSummary summary;
        for (size_t q = 0; q < n; ++q) {
            summary.single_qubit_counts[static_cast<int>(q)] = 1;
            summary.logical_qubits.insert(static_cast<int>(q));
        }
        return summary;
    };
    // Five qubits give all 5! = 120 orderings, under the 256 cap; six would give 720 and are cut
    // to 256.
    EXPECT_EQ(layout.generate_candidate_mappings(summary_of(5), {0, 1, 2, 3, 4}).size(), 120u);
    EXPECT_EQ(layout.generate_candidate_mappings(summary_of(6), {0, 1, 2, 3, 4, 5}).size(), 256u);
}

TEST(FidelityLayout, RunEdgeCases) {
    BackendFidelityProfile profile;
    profile.two_qubit_errors = {{{0, 1}, 0.05}, {{4, 5}, 0.01}};
    const TranspilationParameter param = parameter({{0, 1}, {1, 2}, {4, 5}}, profile);
    const FidelityLayout layout(param, kPassOptions);
    DAGQCircuit empty;
    // An empty circuit, a three-qubit gate and a four-qubit chain each yield an empty mapping.
    EXPECT_TRUE(layout.run(empty).empty());
    DAGQCircuit wide = transpiler_test::built_dag({QGate(GateType::TOFFOLI, {0, 1, 2}, {})});
    EXPECT_TRUE(layout.run(wide).empty());
    DAGQCircuit four = transpiler_test::built_dag({CNOT(0, 1), CNOT(1, 2), CNOT(2, 3)});
    EXPECT_TRUE(layout.run(four).empty());
    // The best calibrated pair wins; equal scores keep the first mapping found.
    DAGQCircuit pair = transpiler_test::built_dag({CNOT(0, 1)});
    // Pair (4, 5) has error 0.01 against 0.05 for (0, 1), so logical 0 and 1 land on 4 and 5.
    EXPECT_EQ(layout.run(pair), (Mapping{{0, 4}, {1, 5}}));
    // With no pair errors only single seeds are used and adjacent interactions cost nothing.
    BackendFidelityProfile singles;
    singles.single_qubit_errors = {{0, 0.5}, {1, 0.1}, {2, 0.2}};
    const TranspilationParameter line = parameter({{0, 1}, {1, 2}}, singles);
    const FidelityLayout by_single(line, kPassOptions);
    DAGQCircuit busy = transpiler_test::built_dag({H(0), H(0), CNOT(0, 1)});
    // Logical 0 carries two H gates and goes to qubit 1, the lowest single error at 0.1; its
    // partner takes neighbour 2 at 0.2 rather than 0 at 0.5.
    EXPECT_EQ(by_single.run(busy), (Mapping{{0, 1}, {1, 2}}));
}

}  // namespace
