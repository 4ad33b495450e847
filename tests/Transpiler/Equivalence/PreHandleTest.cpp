/*
 * Tests pre_handle, which rewrites a DAG circuit in place so its gates are of standard kinds.
 * Sources are built with controls, daggers or a retyped singly controlled code, loaded through
 * dag_of or the built_dag fixture, and read back from gate_list. They are compared through texts,
 * which joins each gate's numeric type and full_text. The tests cover several behaviours: standard
 * gates pass through renumbered and without edges, outside kinds become standard gates with the
 * same unitary up to phase, and controls and daggers carry onto the pieces. They also check that
 * chunked translation of large DAGs matches gate-by-gate translation, and what the DAG holds after
 * each kind of failure.
 */
#include "Transpiler/Equivalence/PreHandle.h"

#include <fmt/format.h>

#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/Equivalence/ChunkRanges.h"
#include "Transpiler/Equivalence/RuleChecks.h"
#include "Transpiler/Support/DagFixtures.h"

namespace {

using namespace Vantor3;
using T = GateType;

// The kinds accepted after pre_handle. Any output type outside this set fails
// OutsideSourcesBecomeStandardGatesWithTheSameUnitary.
const std::set<GateType> standard_set = {T::CU, T::CZ, T::CP, T::ORACLE, T::CNOT, T::TOFFOLI, T::H,
                                         T::I,  T::RX, T::RY, T::RZ,     T::U1,   T::U2,      T::U3,
                                         T::U4, T::X,  T::X1, T::Y,  T::Y1,     T::Z,  T::Z1,      T::S,
                                         T::P,  T::T,  T::Measure, T::BARRIER};

QGate with_controls(QGate gate, const std::vector<size_t>& controls) {
    gate.control_in_place(controls);
    return gate;
}

QGate daggered(QGate gate) {
    gate.dagger_in_place();
    return gate;
}

// Builds a singly controlled code such as CRPHI or CH as a one-control gate of the base kind from
// gate_traits, then relabels it with the code itself.
QGate retyped(GateType code, size_t control, size_t target, const std::vector<double>& parameters = {}) {
    QGate gate(gate_traits(code).controlled_from, {target}, {control}, parameters);
    gate.set_gate_type(code);
    return gate;
}

// Appends the gates as nodes in order, giving pre_handle a DAG without going through the built_dag
// fixture.
DAGQCircuit dag_of(const std::vector<QGate>& gates) {
    DAGQCircuit dag;
    for (const QGate& gate : gates) {
        dag.append_node(gate);
    }
    return dag;
}

std::vector<std::string> texts(const std::vector<QGate>& gates) {
    std::vector<std::string> out;
    for (const QGate& gate : gates) {
        // Prefixes the type as an int, so two lists compare equal only when each gate's kind and
        // full text both match.
        out.push_back(fmt::format("{}:{}", static_cast<int>(gate.gate_type()), transpiler_test::full_text(gate)));
    }
    return out;
}

// Runs pre_handle on a fresh DAG of the gates and returns the resulting gates in order.
std::vector<QGate> pre_handled(const std::vector<QGate>& gates) {
    DAGQCircuit dag = dag_of(gates);
    pre_handle(dag);
    return dag.gate_list();
}

TEST(PreHandle, EmptyDagStaysEmpty) {
    DAGQCircuit dag;
    pre_handle(dag);
    EXPECT_EQ(dag.get_num_gates(), 0U);
}

// After pre_handle, nodes are expected to be numbered from 0 in order, with empty predecessor and
// successor lists, and next_id is expected to equal the gate count.
TEST(PreHandle, StandardGatesComeBackUnchangedWithFreshIdsAndNoEdges) {
    QGate measure(T::Measure, {1}, {}, {0});
    const std::vector<QGate> gates = {H(0), daggered(Vantor3::T(1)),  with_controls(RX(2, 0.3), {0}), CNOT(0, 1),
                                      BARRIER({0, 1, 2}), measure, CU(1, 2, 0.1, 0.2, 0.3, 0.4)};
    DAGQCircuit dag = transpiler_test::built_dag(gates);
    pre_handle(dag);
    EXPECT_EQ(texts(dag.gate_list()), texts(gates));
    size_t id = 0;
    for (const DAGNode& node : dag.node_list) {
        EXPECT_EQ(node.id, id++);
        EXPECT_TRUE(node.predecessors.empty());
        EXPECT_TRUE(node.successors.empty());
    }
    EXPECT_EQ(dag.next_id, gates.size());
}

// Sources outside the standard set, plain, controlled (a phase the rules drop becomes relative under a
// control), doubly controlled and daggered; singly controlled codes with and without a further control.
std::vector<QGate> outside_sources() {
    return {MS(0, 1),
            with_controls(MS(0, 1), {3}),
            with_controls(RPHI(2, 4.0, 0.3), {0}),
            daggered(with_controls(RPHI(2, 4.0, 0.3), {0})),
            with_controls(RYY(1, 2, 0.8), {0, 3}),
            daggered(with_controls(SQISWAP(2, 0), {1})),
            with_controls(ISWAP(3, 1), {2}),
            with_controls(RZX(0, 2, -2.5), {1}),
            daggered(RXX(1, 3, 1.1)),
            with_controls(SWAP(0, 3), {1, 2}),
            retyped(T::CRPHI, 3, 0, {0.7, 0.3}),
            with_controls(retyped(T::CRPHI, 3, 0, {0.7, 0.3}), {3, 1}),
            daggered(with_controls(retyped(T::CH, 2, 1), {2, 0})),
            with_controls(retyped(T::CU2, 0, 3, {0.4, -1.2}), {0, 2})};
}

// The unitary is compared over qubits 0 to 3, which cover every qubit in outside_sources, so a
// piece on a wrong qubit changes the result.
TEST(PreHandle, OutsideSourcesBecomeStandardGatesWithTheSameUnitary) {
    for (const QGate& source : outside_sources()) {
        SCOPED_TRACE(texts({source}).front());
        const std::vector<QGate> out = pre_handled({source});
        for (const QGate& gate : out) {
            EXPECT_EQ(standard_set.count(gate.gate_type()), 1U) << static_cast<int>(gate.gate_type());
        }
        EXPECT_TRUE(equivalence_test::equal_up_to_phase(out, source, {0, 1, 2, 3}));
    }
}

// RZZ on qubits 1 and 2 under control 0 becomes three pieces, each keeping control 0. The first
// piece acts on both source qubits.
TEST(PreHandle, ControlledSourceCarriesItsControlsOnEveryPiece) {
    const std::vector<QGate> out = pre_handled({with_controls(RZZ(1, 2, 0.5), {0})});
    ASSERT_EQ(out.size(), 3U);
    for (const QGate& gate : out) {
        EXPECT_EQ(gate.control_qubits(), std::vector<size_t>{0});
    }
    EXPECT_EQ(out[0].target_qubits(), (std::vector<size_t>{1, 2}));
}

// The daggered SWAP must come out as the plain SWAP's list inverted: each mark toggled and the
// order reversed.
TEST(PreHandle, DaggeredSourceGivesTheReversedToggledList) {
    const std::vector<QGate> plain = pre_handled({SWAP(0, 1)});
    const std::vector<QGate> inverse = pre_handled({daggered(SWAP(0, 1))});
    EXPECT_EQ(texts(inverse), texts(equivalence_test::inverted(plain)));
}

// A mixed list from a fixed seed: standard gates, outside sources, controls and daggers.
std::vector<QGate> mixed_gates(size_t n) {
    // A fixed seed, so the mixed list and any failure in it repeat on every run.
    std::mt19937_64 rng(2001);
    // The pool holds every outside source plus four standard gates, one of them daggered.
    const std::vector<QGate> pool = [] {
        std::vector<QGate> gates = outside_sources();
        gates.push_back(H(1));
        gates.push_back(RZ(2, 0.25));
        gates.push_back(CNOT(3, 0));
        gates.push_back(daggered(Vantor3::T(0)));
        return gates;
    }();
    // Both bounds are inclusive, so pick spans every pool index.
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::vector<QGate> gates;
    for (size_t i = 0; i < n; ++i) {
        gates.push_back(pool[pick(rng)]);
    }
    return gates;
}

// Each gate translated in its own DAG gives the reference list. The whole list, at sizes like the
// 2001 gates that RuleFailureInAChunkLeavesTheDagEmpty treats as chunked, must give the same
// pieces in the same order.
TEST(PreHandle, InlineAndChunkedTranslationsAgreeGateForGate) {
    for (const size_t n : {2000U, 2001U, 2345U}) {
        SCOPED_TRACE(n);
        const std::vector<QGate> gates = mixed_gates(n);
        std::vector<QGate> one_by_one;
        for (const QGate& gate : gates) {
            for (const QGate& piece : pre_handled({gate})) {
                one_by_one.push_back(piece);
            }
        }
        EXPECT_EQ(texts(pre_handled(gates)), texts(one_by_one));
    }
}

TEST(PreHandle, LargeDagsSplitIntoTenChunks) {
    std::vector<size_t> sizes;
    // 2001 items over 10 chunks gives 201 per chunk, rounded up. Nine chunks then hold 1809, and
    // the last holds the remaining 192.
    for (const auto& [begin, end] : equivalence::chunk_ranges(2001, 10)) {
        sizes.push_back(end - begin);
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{201, 201, 201, 201, 201, 201, 201, 201, 201, 192}));
    // More chunks than items: the surplus chunks are empty, never beyond the end.
    for (const auto& [begin, end] : equivalence::chunk_ranges(21, 20)) {
        EXPECT_LE(begin, end);
        EXPECT_LE(end, 21U);
    }
}

TEST(PreHandle, FailedSearchLeavesTheDagAsItWas) {
    // P00 is expected to make the search throw runtime_error with the DAG left holding the
    // original three gates, so the search must finish before any rewriting starts.
    const std::vector<QGate> gates = {H(0), QGate(T::P00, {0, 1}, {}, {}), CNOT(0, 1)};
    DAGQCircuit dag = dag_of(gates);
    EXPECT_THROW(pre_handle(dag), std::runtime_error);
    EXPECT_EQ(texts(dag.gate_list()), texts(gates));
}

TEST(PreHandle, RuleFailureInAChunkLeavesTheDagEmpty) {
    std::vector<QGate> gates = mixed_gates(2001);
    // An RYY without its angle makes its rule fail.
    gates[1500] = QGate(T::RYY, {0, 1}, {}, {});
    DAGQCircuit dag = dag_of(gates);
    EXPECT_THROW(pre_handle(dag), std::out_of_range);
    EXPECT_EQ(dag.get_num_gates(), 0U);
}

TEST(PreHandle, RuleFailureInlineKeepsWhatWasAppended) {
    // Inline, the two pieces appended for H and X before the failing RYY stay, and nothing after
    // it is added.
    DAGQCircuit dag = dag_of({H(0), X(1), QGate(T::RYY, {0, 1}, {}, {}), H(1)});
    EXPECT_THROW(pre_handle(dag), std::out_of_range);
    EXPECT_EQ(dag.get_num_gates(), 2U);
}

}  // namespace
