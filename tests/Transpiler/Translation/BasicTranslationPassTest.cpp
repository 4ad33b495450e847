/*
 * Tests the basic translation pass in three forms: the DAG form driven by a parameter, the
 * DAG-to-program form driven by a basis vector, and merage_and_translation over a prepared gate
 * list. Random gate lists, limited to kinds the equivalence library can bring into each basis, are
 * translated and compared by unitary up to global phase against the input, while output types are
 * checked against the basis plus measurement and barrier. Further tests pin down handle_control's
 * rewrites, how daggered gates come out, chunked runs matching runs of their chunks, one-qubit
 * merging, exact error messages, and that a failure leaves the DAG or program as it was.
 */
#include "Transpiler/BasicTranslationPass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <variant>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ErrorCapture.h"
#include "Support/RandomStates.h"
#include "Transpiler/Support/DagFixtures.h"
#include "Transpiler/Translation/RandomGateLists.h"
#include "Transpiler/Translation/TranslationFixtures.h"
#include "Transpiler/Translation/TranslationOracle.h"

namespace {

using namespace Vantor3;
using translation_test::gates_of;
using translation_test::ListShape;
using translation_test::pass;
using translation_test::prepared;
using translation_test::PreparedList;
using translation_test::random_gate_list;
using translation_test::same_up_to_phase;
using translation_test::unitary_of;
using transpiler_test::full_text;

// Everything but the basis is left empty (coupling list, method strings, last argument); the basis
// is what each test varies.
TranspilationParameter parameter_with(const std::vector<GateType>& basis) {
    return TranspilationParameter({}, "", "", "", "", "", "", 1, basis, {});
}

// Appends the gates without calling build(), unlike built_dag in the shared fixtures, so the pass
// receives nodes in insertion order only.
DAGQCircuit dag_of(const std::vector<QGate>& gates) {
    DAGQCircuit dag;
    for (const QGate& gate : gates) {
        dag.append_node(gate);
    }
    return dag;
}

// Measurements as gates again, so that whole outputs compare as lists.
std::vector<QGate> all_of(const QProg& prog) {
    std::vector<QGate> gates;
    for (const auto& operation : prog.operation_list()) {
        if (const auto* gate = std::get_if<QGate>(&operation)) {
            gates.push_back(*gate);
        } else {
            const auto& measure = std::get<QMeasure>(operation);
            // The classical bit index travels as the gate's single parameter, e.g. measuring qubit
            // 2 into cbit 4 gives Measure on target 2 with parameter 4.0; merage_and_translation
            // reads a Measure gate back the same way (see MergingEdges).
            gates.push_back(QGate(GateType::Measure, {measure.get_qubit()},
                                  {static_cast<double>(measure.get_cbit().index)}));
        }
    }
    return gates;
}

// Stops at the first gate whose type is outside allowed and reports that type as its integer; an
// empty gate list succeeds.
testing::AssertionResult all_in(const std::vector<QGate>& gates, std::set<GateType> allowed) {
    for (const QGate& gate : gates) {
        if (!allowed.count(gate.gate_type())) {
            return testing::AssertionFailure() << "type " << static_cast<int>(gate.gate_type()) << " outside";
        }
    }
    return testing::AssertionSuccess();
}

// Keeps Measure gates in their order, so an output can be checked to carry the same measurements
// as its input while everything else is rewritten.
std::vector<QGate> measurements(const std::vector<QGate>& gates) {
    std::vector<QGate> out;
    std::copy_if(gates.begin(), gates.end(), std::back_inserter(out),
                 [](const QGate& gate) { return gate.gate_type() == GateType::Measure; });
    return out;
}

// The four target bases every randomized test sweeps, built once on first call as a function-local
// static.
const std::vector<std::vector<GateType>>& bases() {
    static const std::vector<std::vector<GateType>> all = {{GateType::CNOT, GateType::U3},
                                                           {GateType::CZ, GateType::RX, GateType::RZ},
                                                           {GateType::CZ, GateType::U3},
                                                           {GateType::ISWAP, GateType::U3}};
    return all;
}

TEST(BasicTranslationPassTest, EveryFormPreservesTheUnitaryAndLandsInTheBasis) {
    std::mt19937_64 rng(3811);
    for (const auto& basis : bases()) {
        // Not every kind reaches every basis (CP has no way into {ISWAP, U3}); lists use those that do.
        const auto reachable = [&basis](const QGate& gate) {
            QGate prepared_gate = gate;
            pass().handle_control(prepared_gate);
            try {
                // A kind counts as reachable when, after handle_control rewrites it, the library
                // finds a path to the basis from that type and from U4, which merging at level 1
                // needs; basic_search throwing means no path, as with CP into {ISWAP, U3}.
                EquivalenceLibrary::get_std_library()->basic_search({prepared_gate.gate_type(), GateType::U4}, basis);
                return true;
            } catch (const std::exception&) {
                return false;
            }
        };
        // Measurements and barriers go through untranslated, so they are allowed beside the basis
        // types.
        std::set<GateType> allowed(basis.begin(), basis.end());
        allowed.insert({GateType::Measure, GateType::BARRIER});
        std::set<GateType> allowed_with_waits = allowed;
        // The program form may emit ECHO and IDLE, so its output is checked against this wider set
        // while the DAG form's output is held to allowed.
        allowed_with_waits.insert({GateType::ECHO, GateType::IDLE});
        for (int trial = 0; trial < 100; ++trial) {
            SCOPED_TRACE(::testing::Message() << "basis " << static_cast<int>(basis[0]) << " trial " << trial);
            // Qubit count cycles 1 to 8 and gate count 12 to 28 in steps of 4, e.g. trial 13 gives
            // 13 % 8 + 1 = 6 qubits and 12 + (13 % 5) * 4 = 24 gates.
            const size_t n = 1 + static_cast<size_t>(trial % 8);
            const std::vector<QGate> input =
                random_gate_list({n, 12 + static_cast<size_t>(trial % 5) * 4, false, true, reachable}, rng);
            // Rewrites may change global phase, so outputs are compared to this reference only up
            // to phase.
            const auto expected = unitary_of(input, n);

            DAGQCircuit dag = dag_of(input);
            pass().operate(dag, parameter_with(basis));
            const std::vector<QGate> from_dag = dag.gate_list();
            EXPECT_TRUE(all_in(from_dag, allowed));
            EXPECT_TRUE(same_up_to_phase(unitary_of(from_dag, n), expected));
            EXPECT_EQ(full_text(measurements(from_dag)), full_text(measurements(input)));

            // Level 0 translates each one-qubit gate alone and level 1 merges runs first (see
            // MergingEdges); both must keep the unitary and the measurements.
            for (const int level : {0, 1}) {
                // The unitary is taken from list.original, while the pass is handed list.gates
                // together with the type set, highest qubit and heavy count that prepared derived.
                PreparedList list = prepared(random_gate_list({n, 16, true, true, reachable}, rng));
                const auto list_unitary = unitary_of(list.original, n);
                QProg prog;
                pass().merage_and_translation(list.gates, prog, list.types, list.max_qubit, list.heavy, level, basis);
                const std::vector<QGate> out = all_of(prog);
                EXPECT_TRUE(all_in(out, allowed_with_waits)) << "level " << level;
                EXPECT_TRUE(same_up_to_phase(unitary_of(out, n), list_unitary)) << "level " << level;
                EXPECT_EQ(full_text(measurements(out)), full_text(measurements(list.gates)));
            }
        }
    }
}

TEST(BasicTranslationPassTest, ProgramFormLeavesOneQubitGatesAndAppendsToTheBasis) {
    std::mt19937_64 rng(77);
    for (int trial = 0; trial < 40; ++trial) {
        const size_t n = 2 + static_cast<size_t>(trial % 4);
        const std::vector<QGate> input = random_gate_list({n, 20, false}, rng);
        DAGQCircuit dag = dag_of(input);
        std::vector<GateType> basis = {GateType::CZ, GateType::U3};
        QProg prog;
        prog << H(0);
        // This form appends after the H(0) already in prog, extends the caller's basis vector with
        // Measure and BARRIER, and leaves the DAG's gate list as it was, as the next checks show.
        pass().operate(dag, prog, basis);
        EXPECT_EQ(basis, (std::vector<GateType>{GateType::CZ, GateType::U3, GateType::Measure, GateType::BARRIER}));
        EXPECT_EQ(full_text(dag.gate_list()), full_text(input));
        std::vector<QGate> out = all_of(prog);
        ASSERT_EQ(full_text(out[0]), full_text(H(0)));
        // With the earlier H removed, only the translation is left for the unitary comparison
        // against the input.
        out.erase(out.begin());
        for (const QGate& gate : out) {
            // One-qubit gates are not checked against the basis here; only gates on more qubits
            // must be CZ or a barrier.
            if (gate.qubits_num() != 1) {
                EXPECT_TRUE(gate.gate_type() == GateType::CZ || gate.gate_type() == GateType::BARRIER);
            }
        }
        EXPECT_TRUE(same_up_to_phase(unitary_of(out, n), unitary_of(input, n)));
    }
}

TEST(BasicTranslationPassTest, HandleControlTable) {
    struct Case {
        QGate gate;
        GateType type;
        std::vector<size_t> targets;
        std::vector<size_t> controls;
        std::vector<double> parameters;
    };
    // One control on X, Z, P or U4 folds into CNOT, CZ, CP or CU with the control moved to the
    // front of the targets; on Y, H, RX or U3 it gives CY, CH, CRX or CU3 with the control kept as
    // a control; uncontrolled gates are unchanged. Parameters carry over as they were.
    const std::vector<Case> cases = {
        {X(3).control(1).dagger(), GateType::CNOT, {1, 3}, {}, {}},
        {Z(0).control(2), GateType::CZ, {2, 0}, {}, {}},
        {P(1, 0.4).control(0), GateType::CP, {0, 1}, {}, {0.4}},
        {U4(1, 0.1, 0.2, 0.3, 0.4).control(0), GateType::CU, {0, 1}, {}, {0.1, 0.2, 0.3, 0.4}},
        {Y(1).control(0), GateType::CY, {1}, {0}, {}},
        {H(1).control(0), GateType::CH, {1}, {0}, {}},
        {RX(1, 0.5).control(0).dagger(), GateType::CRX, {1}, {0}, {0.5}},
        {U3(1, 0.1, 0.2, 0.3).control(0), GateType::CU3, {1}, {0}, {0.1, 0.2, 0.3}},
        {RZ(1, 0.5), GateType::RZ, {1}, {}, {0.5}},
        {CNOT(0, 1), GateType::CNOT, {0, 1}, {}, {}},
    };
    for (const Case& c : cases) {
        QGate gate = c.gate;
        pass().handle_control(gate);
        EXPECT_EQ(gate.gate_type(), c.type) << full_text(c.gate);
        EXPECT_EQ(gate.target_qubits(), c.targets) << full_text(c.gate);
        EXPECT_EQ(gate.control_qubits(), c.controls) << full_text(c.gate);
        EXPECT_EQ(gate.parameters(), c.parameters) << full_text(c.gate);
        // The dagger flag survives every rewrite, e.g. the daggered controlled X stays daggered as
        // a CNOT.
        EXPECT_EQ(gate.is_dagger(), c.gate.is_dagger()) << full_text(c.gate);
    }
    // Two controls on one gate are beyond the supported arity, so handle_control throws with this
    // exact message.
    QGate wide = X(2).control({0, 1});
    EXPECT_THROW_WITH(pass().handle_control(wide), std::runtime_error,
                      "BasicTranslationPass: controlled gate has unsupported arity. supported arity is 1 or 2.");
}

TEST(BasicTranslationPassTest, BasisGatesStayAndDaggeredChainsAreInverted) {
    DAGQCircuit dag = dag_of({CZ(0, 1).dagger(), U3(0, 0.1, 0.2, 0.3).dagger(), H(1).dagger()});
    pass().operate(dag, parameter_with({GateType::CZ, GateType::U3}));
    const std::vector<QGate> out = dag.gate_list();
    ASSERT_GE(out.size(), 3u);
    // CZ and U3 are already in the basis, so they come out first with their dagger flag instead of
    // being decomposed.
    EXPECT_EQ(full_text(out[0]), full_text(CZ(0, 1).dagger()));
    EXPECT_EQ(full_text(out[1]), full_text(U3(0, 0.1, 0.2, 0.3).dagger()));
    // H is not in the basis: its daggered form must equal the translation of plain H reversed,
    // with each piece daggered.
    DAGQCircuit plain = dag_of({H(1)});
    pass().operate(plain, parameter_with({GateType::CZ, GateType::U3}));
    std::vector<QGate> inverted = plain.gate_list();
    std::reverse(inverted.begin(), inverted.end());
    for (QGate& gate : inverted) {
        gate.dagger_in_place();
    }
    EXPECT_EQ(full_text(std::vector<QGate>(out.begin() + 2, out.end())), full_text(inverted));
    for (size_t k = 0; k < out.size(); ++k) {
        EXPECT_EQ(dag.node_list.size(), out.size());
    }
    // The rewritten DAG numbers its nodes from 0 in list order and leaves every predecessor list
    // empty.
    size_t expected_id = 0;
    for (const DAGNode& node : dag.node_list) {
        EXPECT_EQ(node.id, expected_id++);
        EXPECT_TRUE(node.predecessors.empty());
    }
}

TEST(BasicTranslationPassTest, DagFormEdges) {
    const QGate wide = X(2).control({0, 1});
    DAGQCircuit dag = dag_of({H(0), wide});
    // The arity error is thrown with the DAG's gates still in their input form.
    EXPECT_THROW_WITH(pass().operate(dag, parameter_with({GateType::CZ, GateType::U3})), std::runtime_error,
                      "BasicTranslationPass: controlled gate has unsupported arity. supported arity is 1 or 2.");
    EXPECT_EQ(full_text(dag.gate_list()), full_text(std::vector<QGate>{H(0), wide}));

    // With an empty basis the pass leaves the gates as they are, even the three-qubit controlled X
    // that failed just above.
    pass().operate(dag, parameter_with({}));
    EXPECT_EQ(full_text(dag.gate_list()), full_text(std::vector<QGate>{H(0), wide}));

    // A rule that fails midway leaves the DAG as it was, not a translated prefix.
    const QGate wide_oracle(test_support::random_unitary(3, 5), {0, 1, 2});
    // The H and CNOT ahead of the failing oracle are not left translated after the throw.
    DAGQCircuit failing = dag_of({H(0), CNOT(0, 1), wide_oracle});
    EXPECT_THROW(pass().operate(failing, parameter_with({GateType::CZ, GateType::U3})), std::runtime_error);
    EXPECT_EQ(full_text(failing.gate_list()), full_text(std::vector<QGate>{H(0), CNOT(0, 1), wide_oracle}));

    // A waiting gate makes the DAG form throw into {CZ, U3}, and both gates remain.
    DAGQCircuit waits = dag_of({H(0), ECHO(0, 0.5)});
    EXPECT_THROW(pass().operate(waits, parameter_with({GateType::CZ, GateType::U3})), std::runtime_error);
    EXPECT_EQ(waits.gate_list().size(), 2u);

    // An empty DAG is a no-op: no node appears and next_id is not advanced.
    DAGQCircuit empty;
    pass().operate(empty, parameter_with({GateType::CZ, GateType::U3}));
    EXPECT_EQ(empty.get_num_gates(), 0u);
    EXPECT_EQ(empty.next_id, 0u);

    // The circuit form is retired and throws with this exact message.
    EXPECT_THROW_WITH(pass().operate(QCircuit(), parameter_with({GateType::CZ})), std::runtime_error,
                      "DAGQCircuit BasicTranslationPass::operate() has been deprecated");
}

// A chunked DAG run equals the gates translated one at a time, in order.
TEST(BasicTranslationPassTest, DagChunksJoinLikeTheInlineRun) {
    // Two neighbouring sizes, so the comparison must hold whether or not the pass splits the list
    // into pieces.
    std::mt19937_64 rng(5);
    for (const size_t n : {2000u, 2001u}) {
        const std::vector<QGate> input = random_gate_list({5, n, false, false}, rng);
        DAGQCircuit dag = dag_of(input);
        const auto param = parameter_with({GateType::CNOT, GateType::U3});
        pass().operate(dag, param);
        std::vector<QGate> one_by_one;
        for (const QGate& gate : input) {
            // Each gate is translated in a DAG of its own, giving the reference sequence the full
            // run must reproduce.
            DAGQCircuit single = dag_of({gate});
            pass().operate(single, param);
            for (const QGate& piece : single.gate_list()) {
                one_by_one.push_back(piece);
            }
        }
        EXPECT_EQ(full_text(dag.gate_list()), full_text(one_by_one)) << n;
    }
}

TEST(MerageAndTranslationTest, ChunksJoinLikeInlineRunsOfTheChunks) {
    std::mt19937_64 rng(99);
    const std::vector<GateType> basis = {GateType::CZ, GateType::U3};
    for (const int level : {0, 1}) {
        for (const size_t n : {20000u, 20001u}) {
            PreparedList list = prepared(random_gate_list({4, n, true, false}, rng));
            QProg chunked;
            pass().merage_and_translation(list.gates, chunked, list.types, list.max_qubit, 0, level, basis);
            // 20000 gates run inline as one piece; 20001 in twenty chunks of 1001, the last of 982.
            const size_t chunks = n > 20000 ? 20 : 1;
            // Ceiling division: for 20001 over 20 chunks each part is 1001, so the loop cuts 19
            // full parts and a last of 20001 - 19 * 1001 = 982; for 20000 one part covers the
            // list.
            const size_t size = (n + chunks - 1) / chunks;
            std::vector<QGate> joined;
            for (size_t begin = 0; begin < n; begin += size) {
                // Each part is translated separately with the same type set, max qubit, level and
                // basis, and their outputs joined in order must equal the single call.
                std::vector<QGate> part(list.gates.begin() + static_cast<long>(begin),
                                        list.gates.begin() + static_cast<long>(std::min(n, begin + size)));
                QProg inline_prog;
                pass().merage_and_translation(part, inline_prog, list.types, list.max_qubit, 0, level, basis);
                for (const QGate& gate : all_of(inline_prog)) {
                    joined.push_back(gate);
                }
            }
            EXPECT_EQ(full_text(all_of(chunked)), full_text(joined)) << n << " level " << level;
        }
    }
    // 2001 gates counted above CZ cut the list into twenty chunks; without merging nothing crosses a
    // border, so the result equals the inline run that a count of 2000 gives.
    PreparedList short_list = prepared(random_gate_list({3, 2001, true, false}, rng));
    QProg by_heavy;
    QProg inline_prog;
    // Only the heavy count differs between these two calls, and level 0 is the merge-off setting,
    // so the outputs compare gate for gate.
    pass().merage_and_translation(short_list.gates, by_heavy, short_list.types, short_list.max_qubit, 2001, 0, basis);
    pass().merage_and_translation(short_list.gates, inline_prog, short_list.types, short_list.max_qubit, 2000, 0, basis);
    EXPECT_EQ(full_text(all_of(by_heavy)), full_text(all_of(inline_prog)));
}

TEST(MerageAndTranslationTest, MergingEdges) {
    const std::vector<GateType> basis = {GateType::CZ, GateType::U3};
    // Prepares the list, translates it into a fresh program with the list's own heavy count, and
    // returns every operation as a gate.
    auto run = [&](std::vector<QGate> gates, int level) {
        PreparedList list = prepared(std::move(gates));
        QProg prog;
        pass().merage_and_translation(list.gates, prog, list.types, list.max_qubit, list.heavy, level, basis);
        return all_of(prog);
    };
    // Two H on an otherwise idle qubit cancel.
    EXPECT_EQ(full_text(run({H(1), H(1), CZ(0, 2)}, 1)), full_text(std::vector<QGate>{CZ(0, 2)}));
    // A pending product goes out right before the first multi-qubit gate on its qubit; open runs come
    // last, in ascending qubit order.
    const auto ordered = run({H(2), H(0), CZ(0, 1), X(1), T(0)}, 1);
    // Expected order: the merged H on qubit 0 first because CZ(0, 1) needs it, then CZ, then the
    // pending runs on qubits 0 (T), 1 (X) and 2 (H); each run comes out as one gate, giving five.
    ASSERT_EQ(ordered.size(), 5u);
    EXPECT_EQ(ordered[0].target_qubits(), std::vector<size_t>{0});
    EXPECT_EQ(ordered[1].gate_type(), GateType::CZ);
    for (size_t q = 0; q < 3; ++q) {
        EXPECT_EQ(ordered[2 + q].target_qubits(), std::vector<size_t>{q});
    }
    // An identity product stays pending across a barrier or a measurement.
    const auto kept = run({X(0), X(0), BARRIER({0}), Z(0)}, 1);
    // X times X is the identity, yet it is not emitted before the barrier; Z then joins the same
    // run, so the output is the barrier plus one gate equal to Z up to phase.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].gate_type(), GateType::BARRIER);
    EXPECT_TRUE(same_up_to_phase(unitary_of(kept, 1), unitary_of({Z(0)}, 1)));
    // Merging off: every one-qubit gate on its own.
    const auto one_h = run({H(0)}, 0);
    ASSERT_FALSE(one_h.empty());
    EXPECT_EQ(run({H(0), H(0)}, 0).size(), 2 * one_h.size());
    // A measurement gate becomes a measurement of its first target into its first parameter.
    QProg prog;
    // Qubit 5 is measured into cbit 3; max_qubit is passed as 5 so that qubit is in range.
    PreparedList list = prepared({QGate(GateType::Measure, {5}, {3.0})});
    pass().merage_and_translation(list.gates, prog, list.types, 5, 0, 0, basis);
    const auto& measure = std::get<QMeasure>(prog.operation_list().at(0));
    EXPECT_EQ(measure.get_qubit(), 5u);
    EXPECT_EQ(measure.get_cbit().index, 3u);
}

TEST(MerageAndTranslationTest, EmptyBasisCopiesGatesAsTheyCanBeRead) {
    PreparedList list = prepared({H(0), RX(1, 0.3).control(0), CNOT(0, 1), QGate(GateType::Measure, {1}, {0.0})});
    QProg prog;
    // An empty basis at level 1 still writes every operation out as read: no U4 enters the type
    // set, the controlled RX keeps its form, and the Measure gate becomes a QMeasure.
    pass().merage_and_translation(list.gates, prog, list.types, list.max_qubit, 0, 1, {});
    EXPECT_EQ(list.types.count(GateType::U4), 0u);
    ASSERT_EQ(prog.operation_list().size(), 4u);
    EXPECT_EQ(full_text(std::get<QGate>(prog.operation_list()[1])), full_text(RX(1, 0.3).control(0)));
    EXPECT_TRUE(std::holds_alternative<QMeasure>(prog.operation_list()[3]));
    EXPECT_TRUE(same_up_to_phase(unitary_of(gates_of(prog), 2),
                                 unitary_of({H(0), RX(1, 0.3).control(0), CNOT(0, 1)}, 2)));
}

TEST(MerageAndTranslationTest, Errors) {
    const std::vector<GateType> basis = {GateType::CZ, GateType::U3};
    PreparedList list = prepared({H(0), CZ(0, 3)});
    QProg prog;
    prog << X(0);
    // Qubit 3 is above max_qubit 2, so the call throws before anything is appended and prog keeps
    // only its earlier X.
    EXPECT_THROW_WITH(pass().merage_and_translation(list.gates, prog, list.types, 2, 0, 0, basis), std::runtime_error,
                      "BasicTranslationPass: gate list uses a qubit above max_qubit. qubit=3, max_qubit=2.");
    EXPECT_EQ(prog.operation_list().size(), 1u);
    // U4 cannot reach {CZ}: with merging on the search fails though no one-qubit gate is present.
    PreparedList two = prepared({CZ(0, 1)});
    // The failed search still leaves U4 added to two.types, and prog remains at its single X.
    EXPECT_THROW(pass().merage_and_translation(two.gates, prog, two.types, 1, 0, 1, {GateType::CZ}),
                 std::runtime_error);
    EXPECT_EQ(two.types.count(GateType::U4), 1u);
    EXPECT_EQ(prog.operation_list().size(), 1u);
}

}  // namespace
