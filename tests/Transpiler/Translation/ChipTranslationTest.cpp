/*
 * Tests how BasicTranslationPass lowers a gate list onto chip-native programs through
 * merage_and_translation, and how optimization_q1_gate merges one-qubit runs in place. Lowering
 * holds one prepared list and runs the pass into a fresh QProg for any level, basis, angle map and
 * chunking choice, so one list can be checked many ways. texts and native turn the results into
 * comparable strings or into a check on gate kinds. Random lists are compared by unitary, up to
 * the final frames, with the list as given. Fixed lists check exact outputs, and error cases check
 * that a failed call leaves the caller's program as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <variant>

#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/BasicTranslationPass.h"
#include "Transpiler/Support/DagFixtures.h"
#include "Transpiler/Translation/RandomGateLists.h"
#include "Transpiler/Translation/TranslationFixtures.h"
#include "Transpiler/Translation/TranslationOracle.h"

namespace {

using namespace Vantor3;
using translation_test::gates_of;
using translation_test::pass;
using translation_test::random_gate_list;
using translation_test::same_up_to_frames;
using translation_test::same_up_to_phase;
using translation_test::unitary_of;
using transpiler_test::full_text;

// The two chip bases differ only in their entangler: CZ for the superconducting style, MS for the
// ion style, with RPHI pulses for one-qubit work in both.
const std::vector<GateType> superconducting = {GateType::CZ, GateType::RPHI};
const std::vector<GateType> ion = {GateType::MS, GateType::RPHI};
// An empty angle map, passed wherever compensation is off or the chip style never reads it.
const CompensationAngles no_angles;

// A prepared list (gates, types, max_qubit, heavy, original) that can be lowered repeatedly; each
// run starts from an empty program, so earlier runs never leak into later ones.
struct Lowering : translation_test::PreparedList {
    explicit Lowering(std::vector<QGate> list) : PreparedList(translation_test::prepared(std::move(list))) {}

    // heavy_count, when given, replaces the prepared heavy argument; the tests pass 2001 so that
    // even a 14-gate list takes the chunked path.
    QProg run(int level, const std::vector<GateType>& basis, const CompensationAngles& angles = no_angles,
              bool compensate = false, std::optional<size_t> heavy_count = std::nullopt) {
        QProg prog;
        pass().merage_and_translation(gates, prog, types, max_qubit, heavy_count.value_or(heavy), level, basis, angles,
                                      compensate);
        return prog;
    }
};

// Flattens a program into one string per operation, with gates through full_text and measurements
// as "measure q->c", so that whole outputs can be compared with EXPECT_EQ; any operation that is
// neither QGate nor QMeasure makes std::get throw.
std::vector<std::string> texts(const QProg& prog) {
    std::vector<std::string> out;
    for (const auto& operation : prog.operation_list()) {
        if (const auto* gate = std::get_if<QGate>(&operation)) {
            out.push_back(full_text(*gate));
        } else {
            const auto& measure = std::get<QMeasure>(operation);
            out.push_back("measure " + std::to_string(measure.get_qubit()) + "->" +
                          std::to_string(measure.get_cbit().index));
        }
    }
    return out;
}

// Passes only if every gate is an RPHI pulse, the chip's own two-qubit kind, or one of the timing
// markers BARRIER, ECHO and IDLE; a failure names the first other gate found.
testing::AssertionResult native(const QProg& prog, GateType two_qubit) {
    const std::set<GateType> allowed = {GateType::RPHI, two_qubit, GateType::BARRIER, GateType::ECHO, GateType::IDLE};
    for (const QGate& gate : gates_of(prog)) {
        if (!allowed.count(gate.gate_type())) {
            return testing::AssertionFailure() << "gate " << full_text(gate);
        }
    }
    return testing::AssertionSuccess();
}

TEST(ChipTranslationTest, LoweringPreservesTheUnitaryUpToTheFinalFrames) {
    std::mt19937_64 rng(1606);
    for (int trial = 0; trial < 100; ++trial) {
        SCOPED_TRACE(trial);
        // Lists cycle through 1 to 8 qubits, so the one-qubit case, where random_gate_list draws
        // only one-qubit kinds, is covered as well.
        const size_t n = 1 + static_cast<size_t>(trial % 8);
        // Shape {n, 14, true}: 14 gates with ECHO and IDLE allowed, followed by one measurement
        // per qubit.
        Lowering list(random_gate_list({n, 14, true}, rng));
        // The reference is the list as given, not the prepared gates, so whatever preparation does
        // is covered by the same comparison.
        const auto expected = unitary_of(list.original, n);
        // Every other list runs in chunks, which lower every piece from its matrix as the inline run does.
        const bool parallel = trial % 2 == 1;
        // Odd trials force chunked lowering, even trials use the prepared heavy value.
        const std::optional<size_t> heavy = parallel ? std::optional<size_t>(2001) : std::nullopt;
        for (const int level : {0, 1}) {
            {
                const QProg lowered = list.run(level, superconducting, no_angles, false, heavy);
                EXPECT_TRUE(native(lowered, GateType::CZ));
                EXPECT_TRUE(same_up_to_frames(unitary_of(gates_of(lowered), n), expected, n))
                    << "level " << level << " parallel " << parallel;
                // The ion run is asked to compensate with an empty angle map; it must not throw,
                // because the ion style never looks up angles.
                const QProg trapped = list.run(level, ion, no_angles, true, heavy);
                EXPECT_TRUE(native(trapped, GateType::MS));
                EXPECT_TRUE(same_up_to_frames(unitary_of(gates_of(trapped), n), expected, n))
                    << "ion level " << level << " parallel " << parallel;
            }
        }
    }
}

// With compensation every CZ moves its qubits' frames as if RZ(a) on the smaller and RZ(b) on the
// larger qubit followed it.
TEST(ChipTranslationTest, CompensationActsAsRotationsAfterEveryCz) {
    std::mt19937_64 rng(4);
    // Keys are sorted qubit pairs, and values give the angles for the smaller and larger qubit;
    // all three pairs of the three qubits are present, as compensated_list looks each CZ up with
    // at.
    const CompensationAngles angles = {{{0, 1}, {0.1, 0.2}}, {{1, 2}, {-0.3, 0.7}}, {{0, 2}, {1.1, -0.4}}};
    for (int trial = 0; trial < 30; ++trial) {
        // input is random U3 and CZ gates; modelled adds RZ(a) on the pair's smaller qubit and
        // RZ(b) on its larger one after each CZ.
        const auto [input, modelled] = translation_test::compensated_list(angles, 16, rng);
        Lowering list(input);
        for (const int level : {0, 1}) {
            const QProg lowered = list.run(level, superconducting, angles, true);
            // Each CZ's frame shifts are checked against modelled, which has the RZ gates written
            // out.
            EXPECT_TRUE(same_up_to_frames(unitary_of(gates_of(lowered), 3), unitary_of(modelled, 3), 3));
            // The ion style never compensates.
            const QProg trapped = list.run(level, ion, angles, true);
            // The ion result is compared with the bare input, since no compensation takes place
            // there.
            EXPECT_TRUE(same_up_to_frames(unitary_of(gates_of(trapped), 3), unitary_of(input, 3), 3));
        }
    }
}

TEST(ChipTranslationTest, InlineAndChunkedRunsAgree) {
    std::mt19937_64 rng(2001);
    // Shape {6, 20000, true, false}: no final measurements, so a gate appended later really is the
    // last operation.
    Lowering list(random_gate_list({6, 20000, true, false}, rng));
    // Heavy 2000 and 2001 must give identical text for the same 20000 gates.
    const auto inline_run = texts(list.run(0, superconducting, no_angles, false, 2000));
    EXPECT_EQ(texts(list.run(0, superconducting, no_angles, false, 2001)), inline_run);
    // 20001 gates always run in chunks; the frames carry on across chunk borders.
    std::vector<QGate> longer = list.gates;
    // The extra gate makes 20001 gates; with heavy 0 the comment above says this run is chunked.
    longer.push_back(X(3).dagger());
    Lowering longer_list(longer);
    const auto chunked = texts(longer_list.run(0, superconducting, no_angles, false, 0));
    // The longer output must be longer and must begin with the whole inline output, so the pulses
    // for the first 20000 gates do not change when chunks are used and the extra gate only
    // appends.
    ASSERT_GT(chunked.size(), inline_run.size());
    EXPECT_TRUE(std::equal(inline_run.begin(), inline_run.end(), chunked.begin()));
}

TEST(ChipTranslationTest, EdgeCases) {
    // A lone RZ only moves the frame: later pulses on the qubit carry it.
    EXPECT_TRUE(Lowering({RZ(2, 0.5)}).run(0, superconducting).operation_list().empty());
    const auto plain = gates_of(Lowering({X(2)}).run(0, superconducting));
    const auto shifted = gates_of(Lowering({RZ(2, 0.5), X(2)}).run(0, superconducting));
    ASSERT_EQ(plain.size(), shifted.size());
    for (size_t k = 0; k < plain.size(); ++k) {
        // The RZ's effect appears only in each pulse's phase, parameter index 1: an X(2) pulse
        // with phase p becomes phase p - 0.5 after RZ(2, 0.5).
        EXPECT_NEAR(shifted[k].parameters()[1], plain[k].parameters()[1] - 0.5, 1e-12);
    }
    // In the ion style the same RZ gives one pulse of angle 0.
    const auto ion_rz = gates_of(Lowering({RZ(2, 0.5)}).run(0, ion));
    ASSERT_EQ(ion_rz.size(), 1u);
    EXPECT_EQ(ion_rz[0].gate_type(), GateType::RPHI);
    // Parameter 0 is the pulse angle; 0 makes the pulse a rotation by nothing, unlike the
    // superconducting case, which emits no pulse.
    EXPECT_EQ(ion_rz[0].parameters()[0], 0.0);
    // Merging: two X in a row emit nothing; pending runs come last, in ascending qubit order.
    EXPECT_TRUE(Lowering({X(0), X(0)}).run(1, superconducting).operation_list().empty());
    // The run H then X on qubit 1 is not cut by the CZ on qubits 0 and 2, so it is still pending
    // at the end and must be the last gate written.
    const auto merged = gates_of(Lowering({H(1), H(0), CZ(0, 2), X(1)}).run(1, superconducting));
    ASSERT_FALSE(merged.empty());
    EXPECT_EQ(merged.back().target_qubits(), std::vector<size_t>{1});
    // A measurement gate becomes a measurement.
    const QProg measured = Lowering({QGate(GateType::Measure, {5}, {3.0})}).run(0, superconducting);
    ASSERT_EQ(measured.operation_list().size(), 1u);
    EXPECT_EQ(std::get<QMeasure>(measured.operation_list()[0]).get_qubit(), 5u);
    EXPECT_EQ(std::get<QMeasure>(measured.operation_list()[0]).get_cbit().index, 3u);
    // Nothing happens for an empty basis or an empty list.
    Lowering some({H(0)});
    // An empty basis yields an empty program, and the prepared type set stays {H}.
    EXPECT_TRUE(some.run(1, {}).operation_list().empty());
    EXPECT_EQ(some.types, std::unordered_set<GateType>{GateType::H});
    Lowering none(std::vector<QGate>{});
    // An empty list leaves the program empty and its type set empty.
    EXPECT_TRUE(none.run(1, superconducting).operation_list().empty());
    EXPECT_TRUE(none.types.empty());
}

TEST(ChipTranslationTest, Errors) {
    // CZ(3, 1) uses qubit 3, which the second call rejects against max_qubit 2.
    Lowering list({H(0), CZ(3, 1)});
    QProg prog;
    prog << X(0);
    // The only angle entry is keyed (3, 1), not the sorted (1, 3), so the lookup for CZ(3, 1)
    // fails.
    const CompensationAngles reversed = {{{3, 1}, {0.1, 0.2}}};
    EXPECT_THROW_WITH(pass().merage_and_translation(list.gates, prog, list.types, list.max_qubit, 0, 0,
                                                    superconducting, reversed, true),
                      std::runtime_error, "invaild compensate qubit pair 3, 1");
    // After the throw the caller's program still holds exactly its X(0).
    EXPECT_EQ(texts(prog), std::vector<std::string>{full_text(X(0))});
    EXPECT_THROW_WITH(pass().merage_and_translation(list.gates, prog, list.types, 2, 0, 0, superconducting,
                                                    no_angles, false),
                      std::runtime_error,
                      "BasicTranslationPass: gate list uses a qubit above max_qubit. qubit=3, max_qubit=2.");
}

// The ion style rewrites the whole program: a CZ it held before becomes MS pulses as well, and a gate it
// does not rewrite is kept rather than dropped.
TEST(ChipTranslationTest, IonStyleRewritesTheWholeProgramAndDropsNothing) {
    Lowering list({H(0)});
    QProg prog;
    // Operations already in the program: the ion style must rewrite these too, not only the newly
    // lowered list.
    prog << H(3) << CZ(2, 3);
    pass().merage_and_translation(list.gates, prog, list.types, list.max_qubit, 0, 0, ion, no_angles, false);
    const auto lowered = gates_of(prog);
    ASSERT_FALSE(lowered.empty());
    // H(3), which the ion rewrite does not convert, must stay at the front instead of being
    // dropped.
    EXPECT_EQ(full_text(lowered.front()), full_text(H(3)));
    // Exactly one MS, coming from the CZ(2, 3) the program held, since the lowered list H(0) has
    // no two-qubit gate.
    EXPECT_EQ(std::count_if(lowered.begin(), lowered.end(),
                            [](const QGate& g) { return g.gate_type() == GateType::MS; }),
              1);
    EXPECT_TRUE(std::none_of(lowered.begin(), lowered.end(),
                             [](const QGate& g) { return g.gate_type() == GateType::CZ; }));

    QCircuit nested;
    nested << H(1);
    QProg holding;
    // A nested QCircuit node, which the ion rewrite refuses.
    holding << nested;
    EXPECT_THROW_WITH(pass().merage_and_translation(list.gates, holding, list.types, list.max_qubit, 0, 0,
                                                    ion, no_angles, false),
                      std::runtime_error,
                      "BasicTranslationPass: unsupported operation node. supported nodes=[QGate,QMeasure].");
    // The refused program still holds its single nested node.
    EXPECT_EQ(holding.operation_list().size(), 1u);
}

// A pass that rewrites a program in place leaves the caller holding the same program: its name and the
// duration last written from it stay, while its qubit register follows the new operations.
TEST(InPlaceRewriteTest, KeepsTheProgramsNameAndDuration) {
    // Merges one-qubit runs in place into U3, with CZ as the two-qubit kind.
    const auto merge_runs = [](QProg& prog) { pass().optimization_q1_gate(prog, {GateType::CZ, GateType::U3}); };
    // Builds a rewrite that lowers H(0), CZ(0, 1) into whatever program it is given, so the
    // program's qubits after the call include 0 and 1.
    const auto lower_for = [](const std::vector<GateType>& basis) {
        return [basis](QProg& prog) {
            Lowering list({H(0), CZ(0, 1)});
            pass().merage_and_translation(list.gates, prog, list.types, list.max_qubit, 0, 0, basis, no_angles,
                                          false);
        };
    };
    struct Case {
        const char* what;
        std::function<QProg()> make;
        std::function<void(QProg&)> rewrite;
        std::set<size_t> qubits_after;
    };
    const std::vector<Case> cases = {
        {"runs merged", [] { return QProg() << H(0) << T(0) << CZ(0, 1) << H(1); }, merge_runs, {0, 1}},
        {"a run that cancels", [] { return QProg(5) << X(2) << X(2); }, merge_runs, {}},
        {"nothing to merge", [] { return QProg() << CZ(0, 1) << QMeasure(1, 0); }, merge_runs, {0, 1}},
        {"empty program", [] { return QProg(); }, merge_runs, {}},
        {"ion chip rewrites what the program held", [] { return QProg() << CZ(2, 3); }, lower_for(ion),
         {0, 1, 2, 3}},
        {"superconducting chip appends", [] { return QProg() << CZ(2, 3); }, lower_for(superconducting),
         {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProg prog = c.make();
        // A duration set before the rewrite, which the rewrite must keep.
        prog.total_duration = 42;
        const std::string name = prog.name();
        c.rewrite(prog);
        EXPECT_EQ(prog.name(), name);
        EXPECT_EQ(prog.total_duration, 42);
        // Qubits are compared as a set, so their order does not matter.
        const std::vector<size_t> qubits = prog.qubits();
        EXPECT_EQ(std::set<size_t>(qubits.begin(), qubits.end()), c.qubits_after);
    }
}

TEST(OptimizationQ1GateTest, MergesRunsIntoTheBasisAndKeepsEverythingElse) {
    std::mt19937_64 rng(8);
    const std::vector<GateType> basis = {GateType::CZ, GateType::U3};
    for (int trial = 0; trial < 40; ++trial) {
        const size_t n = 1 + static_cast<size_t>(trial % 5);
        const auto input = random_gate_list({n, 25, true}, rng);
        // A nested circuit is inserted after the fourth operation; the check below counts every
        // non-gate operation as a measurement, so the pass must dissolve the nested node.
        QCircuit nested;
        nested << H(0) << T(0);
        QProg prog;
        for (size_t k = 0; k < input.size(); ++k) {
            if (input[k].gate_type() == GateType::Measure) {
                // Measure gates become real QMeasure operations, with the cbit taken from
                // parameter 0.
                prog << QMeasure(input[k].target_qubits()[0], static_cast<size_t>(input[k].parameters()[0]));
            } else {
                prog << input[k];
            }
            if (k == 3) {
                prog << nested;
            }
        }
        // The reference unitary comes from the flattened program, since gates_of would not see
        // inside the nested circuit.
        const auto expected = unitary_of(gates_of(prog.flatten()), n);
        pass().optimization_q1_gate(prog, basis);
        EXPECT_TRUE(same_up_to_phase(unitary_of(gates_of(prog), n), expected));
        size_t measurements = 0;
        const QGate* previous = nullptr;
        for (const auto& operation : prog.operation_list()) {
            const auto* gate = std::get_if<QGate>(&operation);
            measurements += gate == nullptr ? 1 : 0;
            // Every one-qubit gate that acts on the state must come out as U3, and no two such
            // gates may stand next to each other on the same qubit, or a run was left unmerged.
            if (gate != nullptr && gate->qubits_num() == 1 && acts_on_state(gate->gate_type())) {
                EXPECT_EQ(gate->gate_type(), GateType::U3);
                if (previous != nullptr && previous->qubits_num() == 1 && acts_on_state(previous->gate_type())) {
                    EXPECT_NE(previous->qubits(), gate->qubits()) << "unmerged run";
                }
            }
            // A measurement sets previous to null, so gates on either side of a measurement are
            // not compared.
            previous = gate;
        }
        // One measurement per qubit, from the list's final measurements.
        EXPECT_EQ(measurements, n);
    }
}

TEST(OptimizationQ1GateTest, RefusesWhatItCannotCarryBeforeChangingAnything) {
    QProg prog;
    // The Karus node is checked before anything is merged, so the two leading H gates must not be
    // combined either.
    prog << H(0) << H(0) << Karus({0}, {{1, 0, 0, 1}});
    EXPECT_THROW_WITH(pass().optimization_q1_gate(prog, {GateType::CZ, GateType::U3}), std::runtime_error,
                      "BasicTranslationPass: unsupported operation node. supported nodes=[QGate,QMeasure].");
    EXPECT_EQ(prog.operation_list().size(), 3u);
    QProg empty;
    pass().optimization_q1_gate(empty, {GateType::CZ, GateType::U3});
    EXPECT_TRUE(empty.operation_list().empty());
    // A barrier or wait on one qubit ends a run instead of being multiplied in.
    QProg waits;
    // Four operations remain: the BARRIER and the ECHO each cut the run, so the two H gates are
    // not multiplied together.
    waits << H(0) << BARRIER({0}) << ECHO(0, 0.5) << H(0);
    pass().optimization_q1_gate(waits, {GateType::CZ, GateType::U3});
    ASSERT_EQ(waits.operation_list().size(), 4u);
    EXPECT_EQ(std::get<QGate>(waits.operation_list()[1]).gate_type(), GateType::BARRIER);
    EXPECT_EQ(std::get<QGate>(waits.operation_list()[2]).gate_type(), GateType::ECHO);
}

}  // namespace
