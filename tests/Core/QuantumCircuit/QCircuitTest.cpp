/*
 * Tests QCircuit's bookkeeping and meaning: the qubit cache and register, dagger runs and control
 * marks checked against worked tables, nested circuits, counts, depth and layers, renumbering by
 * map or by vector, and fusion. Each test builds a circuit with operator<<, applies in-place or
 * copying edits, and compares the flattened gate list (describe or label texts) with what the
 * edits imply. Marks and runs only cover the operations present when the edit is made, so the
 * order of appends and edits in each test is part of what is checked.
 */
#include <gtest/gtest.h>

#include <random>

#include "Support/ErrorCapture.h"
#include "Support/ProgramBuilders.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"

using namespace Vantor3;
using test_support::describe;
using test_support::error_text;
using test_support::Qubits;
using Texts = std::vector<std::string>;

namespace {
// Builds a gate with no parameters; the optional controls go in the third argument.
QGate gate(GateType type, Qubits targets, Qubits controls = {}) { return QGate(type, targets, controls, {}); }

// "G4" becomes RX on `qubit` with parameter 4.0: substr(1) drops the leading letter and stod reads
// the digits, so the name must be one letter followed by a number or stod throws.
QGate named(const std::string& name, size_t qubit) {
    // Distinct gates G1.. as RX gates whose parameter tells them apart.
    return QGate(GateType::RX, {qubit}, {std::stod(name.substr(1))});
}

// "G<n>" for the gate G<n> of `named`, with "+" when daggered.
std::string label(const QGate& g) {
    // Reads the RX parameter back as an integer, so it only gives sensible text for gates made by
    // `named`; 4.0 gives "G4".
    std::string text(1, 'G');
    text += std::to_string(int(g.parameters()[0]));
    if (g.is_dagger()) {
        text += '+';
    }
    return text;
}

// Labels the operations as stored, before dagger runs apply, so a stored gate shows no "+" even
// inside a daggered run; std::get throws std::bad_variant_access if an operation is not a QGate,
// so only use it on circuits without nesting.
std::vector<std::string> stored_parameters(const QCircuit& circuit) {
    std::vector<std::string> texts;
    for (const auto& operation : circuit.operations()) {
        texts.push_back(label(std::get<QGate>(operation)));
    }
    return texts;
}

// Labels the flattened gates, where dagger runs have been applied to each gate's flag.
std::vector<std::string> flat_parameters(const QCircuit& circuit) {
    std::vector<std::string> texts;
    for (const auto& g : circuit.gate_operations(false)) {
        texts.push_back(label(g));
    }
    return texts;
}

// Copies into an ordered map so the comparison does not depend on the unordered map's iteration
// order.
std::map<std::string, int> sorted_counts(const std::unordered_map<std::string, int>& counts) {
    return {counts.begin(), counts.end()};
}
}  // namespace

// The constructor registers qubits 0 .. 2 without adding any gate, so depth and counts are zero;
// is_dagger(0) on an empty circuit reports false.
TEST(QCircuitConstruction, EmptyCircuitOfThreeQubits) {
    const QCircuit circuit(3);
    EXPECT_EQ(circuit.qubits(), (Qubits{0, 1, 2}));
    EXPECT_EQ(circuit.depth(false), 0u);
    EXPECT_TRUE(circuit.count_ops(false).empty());
    EXPECT_TRUE(circuit.get_qubits_of_gates().empty());
    EXPECT_FALSE(circuit.is_dagger(0));
    EXPECT_TRUE(circuit.control_qubits().empty());
}

// The register size is the highest qubit plus one: H on 5 gives 6 even though 3 and 4 are unused;
// CNOT on {7, 1} adds only 7, since 1 is already present.
TEST(QCircuitConstruction, QubitCacheGrowsWithAppendsAndClearEmptiesIt) {
    QCircuit circuit(3);
    const std::string name = circuit.name();
    circuit << gate(GateType::H, {5});
    EXPECT_EQ(circuit.qubits(), (Qubits{0, 1, 2, 5}));
    EXPECT_EQ(circuit.quantum_register().size, 6u);
    circuit << gate(GateType::CNOT, {7, 1});
    EXPECT_EQ(circuit.target_qubits(), (Qubits{0, 1, 2, 5, 7}));
    circuit.clear();
    EXPECT_TRUE(circuit.qubits().empty());
    EXPECT_EQ(circuit.quantum_register().size, 0u);
    EXPECT_TRUE(circuit.operations().empty());
    EXPECT_EQ(circuit.name(), name);
}

// Names carry a counter after the first underscore; the second circuit made right after the first
// gets the next number, and a copy takes its source's name instead of drawing a new one.
TEST(QCircuitConstruction, NamesAreConsecutiveAndCopiesKeepThem) {
    const QCircuit first;
    const QCircuit second;
    const auto number = [](const QCircuit& c) {
        return std::stoull(c.name().substr(c.name().find('_') + 1));
    };
    EXPECT_EQ(first.name().rfind("QCircuit_", 0), 0u);
    EXPECT_EQ(number(second), number(first) + 1);
    QCircuit copy = first;
    EXPECT_EQ(copy.name(), first.name());
}

// Control, dagger and append on the copy must not reach `outer` or the `inner` circuit nested in
// it.
TEST(QCircuitConstruction, CopiesAreDeep) {
    QCircuit inner;
    inner << gate(GateType::X, {0});
    QCircuit outer;
    outer << inner << gate(GateType::H, {1});
    QCircuit copy = outer;
    copy.control_in_place({4});
    copy.dagger_in_place();
    copy << gate(GateType::Z, {2});
    EXPECT_EQ(describe(outer.gate_operations(false)), (Texts{"X(0)", "H(1)"}));
    EXPECT_EQ(outer.qubits(), (Qubits{0, 1}));
}

// Worked table: a dagger reverses the stored list and records a run (length, flag) from the start,
// and gates appended later fall outside every run.
TEST(QCircuitDagger, RunsFollowTheWorkedTable) {
    QCircuit circuit;
    circuit << named("G1", 0) << named("G2", 1) << named("G3", 2);
    EXPECT_EQ(flat_parameters(circuit), (Texts{"G1", "G2", "G3"}));

    circuit.dagger_in_place();
    EXPECT_EQ(stored_parameters(circuit), (Texts{"G3", "G2", "G1"}));
    // {3, true}: the first three stored operations are daggered when flattened.
    EXPECT_EQ(circuit.dagger_marks(), (std::vector<QCircuit::DaggerRun>{{3, true}}));
    EXPECT_EQ(circuit.daggered_count(), 3u);
    EXPECT_EQ(flat_parameters(circuit), (Texts{"G3+", "G2+", "G1+"}));

    circuit << named("G4", 3);
    EXPECT_EQ(flat_parameters(circuit), (Texts{"G3+", "G2+", "G1+", "G4"}));
    EXPECT_EQ(circuit.daggered_count(), 3u);

    // Reversing the four gives G4, G1, G2, G3; G4 is newly daggered while G1 .. G3, daggered
    // twice, end with their flag off, hence runs {1, true} and {3, false}.
    circuit.dagger_in_place();
    EXPECT_EQ(stored_parameters(circuit), (Texts{"G4", "G1", "G2", "G3"}));
    EXPECT_EQ(circuit.dagger_marks(), (std::vector<QCircuit::DaggerRun>{{1, true}, {3, false}}));
    EXPECT_EQ(flat_parameters(circuit), (Texts{"G4+", "G1", "G2", "G3"}));
    EXPECT_TRUE(circuit.is_dagger(0));
    // Position 100 is past the end and must read as not daggered instead of failing.
    for (size_t position : {1, 2, 3, 4, 100}) {
        EXPECT_FALSE(circuit.is_dagger(position)) << position;
    }

    circuit.dagger_in_place();
    EXPECT_EQ(stored_parameters(circuit), (Texts{"G3", "G2", "G1", "G4"}));
    EXPECT_EQ(circuit.dagger_marks(), (std::vector<QCircuit::DaggerRun>{{3, true}, {1, false}}));
    EXPECT_EQ(flat_parameters(circuit), (Texts{"G3+", "G2+", "G1+", "G4"}));
}

// A dagger of an empty circuit leaves no run behind, so the later T is not daggered.
TEST(QCircuitDagger, EmptyCircuitRecordsNoRun) {
    QCircuit circuit;
    circuit.dagger_in_place();
    EXPECT_TRUE(circuit.dagger_marks().empty());
    circuit << gate(GateType::T, {0});
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"T(0)"}));
}

// dagger() and dagger_temp() return daggered copies; only set_dagger(true) changes the circuit
// itself, here with the same result as dagger_in_place.
TEST(QCircuitDagger, CopyingFormsLeaveTheSourceAlone) {
    QCircuit circuit;
    circuit << gate(GateType::S, {0}) << gate(GateType::H, {1});
    EXPECT_EQ(describe(circuit.dagger().gate_operations(false)), (Texts{"H(1)+", "S(0)+"}));
    EXPECT_EQ(describe(circuit.dagger_temp().gate_operations(false)), (Texts{"H(1)+", "S(0)+"}));
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"S(0)", "H(1)"}));
    circuit.set_dagger(true);
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"H(1)+", "S(0)+"}));
}

// Worked table: a control mark (count, qubits) covers the first `count` operations present at the
// call, so Z, appended after the first mark, stays uncontrolled until add_control_in_place adds a
// second mark over all three and also puts 4 into the earlier mark.
TEST(QCircuitControl, MarksFollowTheWorkedTable) {
    QCircuit circuit;
    circuit << gate(GateType::X, {0}) << gate(GateType::Y, {1});
    circuit.control_in_place({2});
    EXPECT_EQ(circuit.control_marks(), (std::vector<QCircuit::ControlMark>{{2, {2}}}));
    // Control qubits are listed ahead of target qubits.
    EXPECT_EQ(circuit.qubits(), (Qubits{2, 0, 1}));
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"X(0|2)", "Y(1|2)"}));

    circuit << gate(GateType::Z, {3});
    EXPECT_EQ(circuit.qubits(), (Qubits{2, 0, 1, 3}));
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"X(0|2)", "Y(1|2)", "Z(3)"}));

    circuit.add_control_in_place({4});
    EXPECT_EQ(circuit.control_marks(), (std::vector<QCircuit::ControlMark>{{2, {2, 4}}, {3, {4}}}));
    EXPECT_EQ(circuit.qubits(), (Qubits{2, 4, 0, 1, 3}));
    EXPECT_EQ(circuit.control_qubits(), (Qubits{2, 4}));
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"X(0|2,4)", "Y(1|2,4)", "Z(3|4)"}));
    // Counted names carry one C per control, so X with two controls counts as CCX.
    EXPECT_EQ(sorted_counts(circuit.count_ops(false)),
              (std::map<std::string, int>{{"CCX", 1}, {"CCY", 1}, {"CZ", 1}}));
    EXPECT_EQ(circuit.num_2q_gate(), 0);
    // The filtered flat list keeps only Z(3|4); X and Y with their two controls act on three
    // qubits.
    EXPECT_EQ(describe(circuit.gate_operations(true)), (Texts{"Z(3|4)"}));
}

// A qubit already used as a target (0) or as a control (2) is refused with a runtime_error naming
// it; qubit 7, listed first in the same call, is not applied either, since the marks stay as they
// were.
TEST(QCircuitControl, UsedQubitsAreRefusedAndTheCircuitStaysAsItWas) {
    QCircuit circuit;
    circuit << gate(GateType::X, {0}) << gate(GateType::Y, {1});
    circuit.control_in_place({2});
    for (size_t refused : {0, 2}) {
        EXPECT_EQ(error_text([&] {
                      circuit.control_in_place({7, refused});
                  }),
                  "You have set an illegal control qubit " + std::to_string(refused) + ".");
    }
    EXPECT_EQ(circuit.control_marks(), (std::vector<QCircuit::ControlMark>{{2, {2}}}));
    // The copying form refuses a used qubit with the same message.
    EXPECT_EQ(error_text([&] { (void)circuit.control(size_t{1}); }),
              "You have set an illegal control qubit 1.");
}

// The mark keeps both entries {5, 5}, but each flattened gate carries control 5 only once.
TEST(QCircuitControl, RepeatedQubitInOneCallControlsEachGateOnce) {
    QCircuit circuit;
    circuit << gate(GateType::X, {0}) << gate(GateType::Y, {1});
    circuit.control_in_place({5, 5});
    EXPECT_EQ(circuit.control_marks(), (std::vector<QCircuit::ControlMark>{{2, {5, 5}}}));
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"X(0|5)", "Y(1|5)"}));
}

// A mark made when the list is empty covers zero operations, so the later H is uncontrolled, yet 4
// still counts among the control qubits and the circuit's qubits.
TEST(QCircuitControl, MarkOnEmptyCircuitCoversNothing) {
    QCircuit circuit;
    circuit.control_in_place({4});
    EXPECT_EQ(circuit.control_marks(), (std::vector<QCircuit::ControlMark>{{0, {4}}}));
    circuit << gate(GateType::H, {0});
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"H(0)"}));
    EXPECT_EQ(circuit.control_qubits(), (Qubits{4}));
    EXPECT_EQ(circuit.qubits(), (Qubits{4, 0}));
}

// control() with one qubit or a list returns a controlled copy; clear_control removes the marks
// made by control_in_place.
TEST(QCircuitControl, CopyingFormsLeaveTheSourceAlone) {
    QCircuit circuit;
    circuit << gate(GateType::H, {0});
    EXPECT_EQ(describe(circuit.control(size_t{3}).gate_operations(false)), (Texts{"H(0|3)"}));
    EXPECT_EQ(describe(circuit.control(Qubits{3, 1}).gate_operations(false)), (Texts{"H(0|3,1)"}));
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"H(0)"}));
    circuit.control_in_place({3});
    circuit.clear_control();
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"H(0)"}));
}

// Control marks cover stretches from the start of the list; after a reversal the controlled
// operations stand at the end, and they must keep their controls.
TEST(QCircuitControlAndDagger, ControlsStayWithTheirOperationsAcrossADagger) {
    // After the first dagger X and Y stand last in the list, but they keep control 2 while Z, now
    // first, stays uncontrolled; a second dagger restores the original order and flags.
    QCircuit circuit;
    circuit << gate(GateType::X, {0}) << gate(GateType::Y, {1});
    circuit.control_in_place({2});
    circuit << gate(GateType::Z, {3});
    circuit.dagger_in_place();
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"Z(3)+", "Y(1|2)+", "X(0|2)+"}));
    circuit.dagger_in_place();
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"X(0|2)", "Y(1|2)", "Z(3)"}));
}

// Only the mark on 4 covered every operation, so after the reversal it alone is reported by
// control_qubits, while 2 still reaches X and Y.
TEST(QCircuitControlAndDagger, ControlsCoveringEverythingStayAWholeCircuitMark) {
    QCircuit circuit;
    circuit << gate(GateType::X, {0}) << gate(GateType::Y, {1});
    circuit.control_in_place({2});
    circuit << gate(GateType::Z, {3});
    circuit.control_in_place({4});
    circuit.dagger_in_place();
    EXPECT_EQ(circuit.control_qubits(), (Qubits{4}));
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"Z(3|4)+", "Y(1|2,4)+", "X(0|2,4)+"}));
    EXPECT_TRUE(circuit.is_dagger(0));
}

// Each flattened gate lists the nested circuit's own control first, then the outer controls in the
// order they were added; qubits() puts the outer controls 2, 4 before the nested 6.
TEST(QCircuitNesting, NestedCircuitUnderSeveralMarksFlattens) {
    QCircuit inner;
    inner << gate(GateType::X, {0}) << gate(GateType::H, {1});
    inner.control_in_place({6});
    QCircuit outer;
    outer << inner;
    outer.control_in_place({2});
    outer << gate(GateType::Z, {3});
    outer.control_in_place({4});
    EXPECT_EQ(describe(outer.gate_operations(false)), (Texts{"X(0|6,2,4)", "H(1|6,2,4)", "Z(3|4)"}));
    EXPECT_EQ(outer.qubits(), (Qubits{2, 4, 6, 0, 1, 3}));
    outer.dagger_in_place();
    EXPECT_EQ(describe(outer.gate_operations(false)), (Texts{"Z(3|4)+", "H(1|6,2,4)+", "X(0|6,2,4)+"}));
}

// The inner list flattens to T+, S+, H; the outer dagger reverses it and inverts each flag, giving
// H+, S, T, X+, and the controlled copy adds 5 to each of those four gates.
TEST(QCircuitNesting, NestedRunsAndMarksApplyInsideOuterOnes) {
    QCircuit inner;
    inner << gate(GateType::S, {0}) << gate(GateType::T, {1});
    inner.dagger_in_place();
    inner << gate(GateType::H, {0});
    QCircuit outer;
    outer << gate(GateType::X, {2}) << inner;
    EXPECT_EQ(describe(outer.gate_operations(false)), (Texts{"X(2)", "T(1)+", "S(0)+", "H(0)"}));
    outer.dagger_in_place();
    EXPECT_EQ(describe(outer.gate_operations(false)), (Texts{"H(0)+", "S(0)", "T(1)", "X(2)+"}));
    EXPECT_EQ(describe(outer.control(size_t{5}).gate_operations(false)),
              (Texts{"H(0|5)+", "S(0|5)", "T(1|5)", "X(2|5)+"}));
}

namespace {
// Random circuits of gates and nested circuits on qubits 0..4 with daggers and controls laid over
// them; controls come from `next_control`, so each is new to the whole tree.
QCircuit random_circuit(std::mt19937& engine, size_t& next_control, int depth) {
    // Only CNOT and SWAP take two qubits; the others take one.
    const GateType kinds[] = {GateType::H, GateType::T, GateType::RX, GateType::CNOT, GateType::SWAP};
    QCircuit circuit;
    // Each circuit gets 1 .. 6 steps.
    const int steps = std::uniform_int_distribution<int>(1, 6)(engine);
    for (int step = 0; step < steps; ++step) {
        const int choice = std::uniform_int_distribution<int>(0, 9)(engine);
        if (choice < 5) {
            const GateType type = kinds[std::uniform_int_distribution<int>(0, 4)(engine)];
            const size_t a = std::uniform_int_distribution<size_t>(0, 4)(engine);
            // b is a plus 1 .. 4 modulo 5, so it never equals a; with a = 3 and an offset of 3, b
            // = (3 + 4) % 5 = 2.
            const size_t b = (a + 1 + std::uniform_int_distribution<size_t>(0, 3)(engine)) % 5;
            const bool two = type == GateType::CNOT || type == GateType::SWAP;
            // The parameter 0.25 * step tells gates of the same kind apart in describe texts.
            circuit << QGate(type, two ? Qubits{a, b} : Qubits{a}, {0.25 * step});
        } else if (choice < 7 && depth > 0) {
            circuit << random_circuit(engine, next_control, depth - 1);
        } else if (choice < 9) {
            // Reached for choices 7 and 8, and also for 5 and 6 once depth is zero.
            circuit.dagger_in_place();
        } else {
            // next_control is taken by reference and post-incremented, so each control, nested
            // ones included, is a qubit no gate or other mark in the tree uses.
            circuit.control_in_place({next_control++});
        }
    }
    return circuit;
}
}  // namespace

// Property: the dagger of any random circuit flattens to the original flat list reversed with each
// gate's flag inverted, and a second dagger gives back the original list.
TEST(QCircuitFlatMeaning, DaggerReversesTheFlatListAndInvertsEveryFlag) {
    std::mt19937 engine(7);
    for (int trial = 0; trial < 200; ++trial) {
        size_t next_control = 10;
        const QCircuit circuit = random_circuit(engine, next_control, 2);
        std::vector<QGate> expected = circuit.gate_operations(false);
        std::reverse(expected.begin(), expected.end());
        for (auto& g : expected) {
            g.dagger_in_place();
        }
        const QCircuit daggered = circuit.dagger();
        ASSERT_EQ(describe(daggered.gate_operations(false)), describe(expected)) << trial;
        EXPECT_EQ(describe(daggered.dagger().gate_operations(false)),
                  describe(circuit.gate_operations(false)));
    }
}

// `added` is read after generation, so no gate or mark in the circuit uses it and control() must
// accept it.
TEST(QCircuitFlatMeaning, ControlAddsTheQubitToEveryFlatGate) {
    std::mt19937 engine(11);
    for (int trial = 0; trial < 200; ++trial) {
        size_t next_control = 10;
        const QCircuit circuit = random_circuit(engine, next_control, 2);
        const size_t added = next_control;
        std::vector<QGate> expected = circuit.gate_operations(false);
        for (auto& g : expected) {
            g.add_control_in_place(added);
        }
        ASSERT_EQ(describe(circuit.control(added).gate_operations(false)), describe(expected)) << trial;
        // Controlled, then daggered, then controlled again: still the same meaning.
        QCircuit mixed = circuit.control(added).dagger();
        mixed << QGate(GateType::H, {0}, {});
        std::vector<QGate> mixed_expected = circuit.dagger().gate_operations(false);
        for (auto& g : mixed_expected) {
            g.add_control_in_place(added);
        }
        mixed_expected.push_back(QGate(GateType::H, {0}, {}));
        EXPECT_EQ(describe(mixed.gate_operations(false)), describe(mixed_expected)) << trial;
    }
}

// H(0) then CNOT(0,1) share qubit 0, giving two levels, and X(2) fits in the first; counting only
// two-qubit gates leaves CNOT alone, depth 1.
TEST(QCircuitCounts, DepthAndTwoQubitFilter) {
    QCircuit circuit;
    circuit << gate(GateType::H, {0}) << gate(GateType::CNOT, {0, 1}) << gate(GateType::X, {2});
    EXPECT_EQ(circuit.depth(false), 2u);
    EXPECT_EQ(circuit.depth(true), 1u);
    EXPECT_EQ(circuit.num_2q_gate(), 1);
    EXPECT_EQ(sorted_counts(circuit.count_ops(false)),
              (std::map<std::string, int>{{"H", 1}, {"CNOT", 1}, {"X", 1}}));
    // Every gate is a step, a barrier included; huge qubit indices need no table.
    QCircuit wide;
    // Qubit 2^40 shows depth tracks levels by qubit without a table as wide as the highest index;
    // the barrier follows X on that qubit (level 2) and H follows the barrier on 0 (level 3).
    const size_t far = size_t{1} << 40;
    wide << gate(GateType::X, {far}) << gate(GateType::BARRIER, {0, far}) << gate(GateType::H, {0});
    EXPECT_EQ(wide.depth(false), 3u);
}

TEST(QCircuitCounts, QubitPairsOfGates) {
    QCircuit circuit;
    // Each flat gate's qubits come targets first, then controls: X(0|1) gives {0, 1}.
    circuit << gate(GateType::X, {0}, {1}) << gate(GateType::CNOT, {4, 2}) << gate(GateType::H, {3});
    EXPECT_EQ(circuit.get_qubits_of_gates(), (std::vector<Qubits>{{0, 1}, {4, 2}, {3}}));
    // A three-qubit gate makes get_qubits_of_gates throw, and layers_of_gate fails with the very
    // same message.
    circuit << gate(GateType::TOFFOLI, {0, 1, 2});
    EXPECT_EQ(error_text([&] { circuit.get_qubits_of_gates(); }),
              "QCircuit::get_qubits_of_gates not support circuits with more than two qubits");
    EXPECT_EQ(error_text([&] { circuit.layers_of_gate(); }),
              "QCircuit::get_qubits_of_gates not support circuits with more than two qubits");
}

TEST(QCircuitCounts, GateLayersSplitBySize) {
    QCircuit circuit;
    // Flat: H(0), CNOT(0,1), X(2), Z(1), Y(2), H(3) -> layers {0,2,5}, {1,4}, {3}.
    circuit << gate(GateType::H, {0}) << gate(GateType::CNOT, {0, 1}) << gate(GateType::X, {2})
            << gate(GateType::Z, {1}) << gate(GateType::Y, {2}) << gate(GateType::H, {3});
    // Traced: H(0) and X(2) take level 0, CNOT(0,1) follows H on qubit 0 at level 1, Z(1) follows
    // CNOT at level 2, Y(2) follows X at level 1 and H(3) is free at level 0.
    EXPECT_EQ(circuit.layers_of_gate(), (std::vector<Qubits>{{0, 2, 5}, {1, 4}, {3}}));
    // Splits each layer's gate indexes by gate size: in layer 1, CNOT (index 1) is double and Y
    // (index 4) single.
    const auto split = circuit.layer_of_gate_with_single_double_gates_seperated();
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[0].single_qubit_gates, (Qubits{0, 2, 5}));
    EXPECT_TRUE(split[0].double_qubit_gates.empty());
    EXPECT_EQ(split[1].single_qubit_gates, (Qubits{4}));
    EXPECT_EQ(split[1].double_qubit_gates, (Qubits{1}));
    EXPECT_EQ(split[2].single_qubit_gates, (Qubits{3}));
}

TEST(QCircuitRemap, MapRenumbersGatesMarksAndNestedCircuits) {
    QCircuit inner;
    inner << gate(GateType::CNOT, {0, 1});
    QCircuit circuit(3);
    circuit << gate(GateType::H, {0}) << inner;
    circuit.control_in_place({8});
    // 0 becomes 5 and control 8 becomes 6; qubit 1 has no key and keeps its number, and the key 9,
    // used by nothing, changes nothing.
    circuit.remap(std::map<size_t, size_t>{{0, 5}, {8, 6}, {9, 9}});
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"H(5|6)", "CNOT(5,1|6)"}));
    // The register holds only what the operations use: 0..2 from the constructor are gone.
    EXPECT_EQ(circuit.qubits(), (Qubits{6, 5, 1}));
}

// 0 and 1 both mapping to 1 is refused with invalid_argument before any renaming, so CNOT stays on
// 0 and 1.
TEST(QCircuitRemap, MapWithTwoKeysOnOneValueIsRefusedBeforeAnyChange) {
    QCircuit circuit;
    circuit << gate(GateType::CNOT, {0, 1});
    EXPECT_EQ(error_text<std::invalid_argument>([&] {
                  circuit.remap(std::map<size_t, size_t>{{0, 1}, {1, 1}});
              }),
              "remap map contains duplicate bits: 1");
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"CNOT(0,1)"}));
}

// The used qubits, sorted, are {3, 7}: 3 takes entries[0] and 7 takes entries[1], controls
// included; surplus entries such as 6 in {4, 5, 6} go unused.
TEST(QCircuitRemap, VectorRenumbersByRank) {
    struct Case {
        std::vector<int> entries;
        Texts expected;
    };
    const std::vector<Case> cases = {
        {{0, 1}, {"CNOT(0,1)", "H(1|0)"}},
        {{4, 5, 6}, {"CNOT(4,5)", "H(5|4)"}},
        {{9, 2}, {"CNOT(9,2)", "H(2|9)"}},
    };
    for (const auto& c : cases) {
        QCircuit circuit;
        circuit << gate(GateType::CNOT, {3, 7}) << gate(GateType::H, {7}, {3});
        circuit.remap(c.entries);
        EXPECT_EQ(describe(circuit.gate_operations(false)), c.expected);
    }
}

// One entry for two used qubits is a runtime error; negative and repeated entries are
// invalid_argument; in each case the circuit is left unchanged.
TEST(QCircuitRemap, VectorErrorsLeaveTheCircuitAlone) {
    QCircuit circuit;
    circuit << gate(GateType::CNOT, {3, 7});
    testing::internal::CaptureStderr();
    EXPECT_EQ(error_text([&] { circuit.remap({5}); }), "remap qubits size error.");
    const std::string line = testing::internal::GetCapturedStderr();
    // The size error is also written to stderr after the word " remap ".
    EXPECT_NE(line.find(" remap remap qubits size error.\n"), std::string::npos) << line;
    EXPECT_EQ(error_text<std::invalid_argument>([&] {
                  circuit.remap({-1, 2});
              }),
              "remap_qubits contains negative values.");
    EXPECT_EQ(error_text<std::invalid_argument>([&] {
                  circuit.remap({2, 2});
              }),
              "remap_qubits contains duplicate values.");
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"CNOT(3,7)"}));
    QCircuit empty;
    // An empty circuit accepts an empty vector and still has no qubits.
    empty.remap(std::vector<int>{});
    EXPECT_TRUE(empty.qubits().empty());
}

// Fusion replaces the circuit by fused gates with no marks or runs left, under a newly drawn name.
TEST(QCircuitFusionHook, GivesAMarkFreeCircuitOfFusedGatesAndANewName) {
    QCircuit circuit;
    circuit << gate(GateType::X, {0}) << gate(GateType::GATE_NOP, {1});
    circuit.control_in_place({2});
    circuit << gate(GateType::H, {1});
    circuit.dagger_in_place();
    const std::string name = circuit.name();
    circuit.fusion();
    EXPECT_NE(circuit.name(), name);
    EXPECT_TRUE(circuit.control_marks().empty());
    EXPECT_TRUE(circuit.dagger_marks().empty());
    // The two gates cost less as one window of three qubits than apart.
    EXPECT_EQ(describe(circuit.gate_operations(false)), (Texts{"ORACLE(0,1,2)"}));
}
