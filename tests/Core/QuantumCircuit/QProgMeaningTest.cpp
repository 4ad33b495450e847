/*
 * Checks that QProg's structure queries agree with an independent model of each program. A
 * recursive random builder nests gates, modelled circuits, measurements, Kraus operations,
 * sub-programs, branches and loops. Alongside each program it keeps the flat gate list and the
 * product unitary the elements should give, and the first test compares the program's gate lists
 * and circuit matrix with that model. A text summary of a program's structure is checked against
 * expected strings for fixed branch and loop programs, before and after flatten, remap and copy.
 * The last test applies random edits while tracking expected qubit, bit and measurement sets,
 * comparing the queries with them whenever it stops to check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include "CircuitModel.h"
#include "Support/ProgramBuilders.h"
#include "Support/Assertions.h"
#include "Core/QuantumCircuit/QProg.h"

using namespace Vantor3;
using circuit_model::Modelled;
using circuit_model::Space;
using circuit_model::texts;
using circuit_model::two_qubit_gates;
using test_support::Qubits;
using test_support::Mat;
using test_support::matrices_near;

namespace {

// A program together with the gates it should list, in order, and their product unitary over the
// whole space, the latest gate on the left.
struct ModelledProgram {
    QProg prog;
    std::vector<QGate> flat;
    Mat unitary;
};

// The body's unitary is multiplied on the left, so the body acts after everything m already holds.
// Branch and loop bodies go through here too, each counted once.
void append_body(ModelledProgram& m, const ModelledProgram& body) {
    m.flat.insert(m.flat.end(), body.flat.begin(), body.flat.end());
    m.unitary = body.unitary * m.unitary;
}

// Programs of gates, modelled circuits, measurements, Kraus operations, plain sub-programs, branch
// programs and loop programs. Every gate of every body counts once, in list order.
ModelledProgram random_program(std::mt19937_64& rng, Space& space, int depth) {
    // Starts from the identity over the space, so an empty step list models a program doing
    // nothing.
    ModelledProgram m{QProg(), {}, space.identity()};
    // Between 2 and 6 steps.
    const int steps = 2 + static_cast<int>(rng() % 5);
    for (int step = 0; step < steps; ++step) {
        // At depth 0 only choices 0 to 3 are drawn, none of which nests, so the recursion stops;
        // the first test starts at depth 2.
        const auto choice = depth == 0 ? rng() % 4 : rng() % 7;
        switch (choice) {
            case 0: {
                const QGate gate = test_support::random_gate(rng, space.data, {.wide = true});
                m.prog << gate;
                m.flat.push_back(gate);
                m.unitary = test_support::gate_operator(gate, space.all()) * m.unitary;
                break;
            }
            case 1: {
                const Modelled circuit = circuit_model::random_modelled(rng, space, 1);
                m.prog << circuit.circuit;
                m.flat.insert(m.flat.end(), circuit.flat.begin(), circuit.flat.end());
                m.unitary = circuit.unitary * m.unitary;
                break;
            }
            case 2:
                // Measurements and the Kraus operation below add nothing to the modelled gate list
                // or unitary. Classical bits are drawn from 0 to 3.
                m.prog << QMeasure(Qubit(rng() % space.data), CBit(rng() % 4));
                break;
            case 3:
                // The Kraus operator given is the 2x2 identity, {1, 0, 0, 1}, on one drawn qubit.
                m.prog << Karus({rng() % space.data}, {{1, 0, 0, 1}});
                break;
            case 4: {
                const ModelledProgram sub = random_program(rng, space, depth - 1);
                m.prog << sub.prog;
                append_body(m, sub);
                break;
            }
            case 5: {
                QProg branch;
                branch.set_prog_type(QProgType::QIF);
                // Branch data is set up before any branch is added; the condition-less second
                // branch acts as the else.
                branch.init_branch_data();
                const ModelledProgram then_body = random_program(rng, space, depth - 1);
                const ModelledProgram else_body = random_program(rng, space, depth - 1);
                branch.add_condition_branch(CBitConditionExpression({rng() % 4}), then_body.prog);
                branch.add_condition_branch(CBitConditionExpression(), else_body.prog);
                m.prog << branch;
                // The then body is appended before the else body, matching the order in which the
                // branches were added.
                append_body(m, then_body);
                append_body(m, else_body);
                break;
            }
            default: {
                QProg loop;
                loop.set_prog_type(QProgType::QWHILE);
                // The loop body is modelled as running once, whatever its condition.
                loop.set_while_condition(CBitConditionExpression({rng() % 4}));
                const ModelledProgram body = random_program(rng, space, depth - 1);
                loop << body.prog;
                m.prog << loop;
                append_body(m, body);
                break;
            }
        }
    }
    return m;
}

// A program's structure as text: its kind (with "*" when its control-flow flag is set), its conditions
// as bit texts separated by "|" (the while condition of a loop), then its elements.
std::string summary(const QProg& prog);

// Text forms: a gate's description, "M(q->c)" for a measurement, "K" for a Kraus operation,
// "C(...)" holding a circuit's flat gates each followed by a space, or the recursive summary of a
// nested program.
std::string element_summary(const QProgOperation& element) {
    if (const auto* gate = std::get_if<QGate>(&element)) {
        return test_support::describe(*gate);
    }
    if (const auto* measure = std::get_if<QMeasure>(&element)) {
        return "M(" + std::to_string(measure->get_qubit()) + "->" +
               std::to_string(measure->get_cbit().index) + ")";
    }
    if (std::holds_alternative<Karus>(element)) {
        return "K";
    }
    if (const auto* circuit = std::get_if<QCircuit>(&element)) {
        std::string text = "C(";
        for (const auto& gate : test_support::describe(circuit->gate_operations(false))) {
            text += gate + " ";
        }
        return text + ")";
    }
    return summary(std::get<QProg>(element));
}

std::string summary(const QProg& prog) {
    std::string text;
    switch (prog.prog_type()) {
        case QProgType::QIF:
            text = "QIF";
            break;
        case QProgType::QWHILE:
            text = "QWHILE";
            break;
        default:
            text = "QPROG";
    }
    // A "*" marks a program whose control-flow flag is set, such as each branch body in the
    // expected texts.
    text += prog.control_flow() ? "*{" : "{";
    if (prog.prog_type() == QProgType::QIF) {
        for (const auto& condition : prog.branch_exps()) {
            // Each condition text is followed by "|". For conditions {0}, {2, 1} and the else this
            // gives "0|1,2||", the condition-less else contributing only its separator.
            text += condition.to_string("") + "|";
        }
    }
    // A loop's condition follows with no separator, as in "QWHILE{1,3}".
    if (prog.while_condition().has_value()) {
        text += prog.while_condition()->to_string("");
    }
    text += "}[";
    for (const auto& element : prog.operation_list()) {
        text += element_summary(element) + " ";
    }
    return text + "]";
}

// A branch on c0 / c1 and c2 / else, bodies a controlled circuit with a measurement, a nested plain
// program, a plain gate; and a loop on c1 and c3 over a daggered circuit with a measurement.
QProg branch_program() {
    // X on qubit 1 with qubit 4 as control, summarised as "X(1|4)".
    QCircuit controlled;
    controlled << QGate(GateType::X, {1}, {});
    controlled.control_in_place({4});
    QProg first;
    first << controlled << QMeasure(Qubit(1), CBit(1));
    QProg inner;
    inner << QGate(GateType::H, {2}, {});
    QProg second;
    second << inner;
    QProg third;
    third << QGate(GateType::Z, {0}, {});
    QProg branch;
    branch.set_prog_type(QProgType::QIF);
    branch.init_branch_data();
    branch.add_condition_branch(CBitConditionExpression({0}), first);
    // Bits given as {2, 1} are expected back as "1,2" in the summary.
    branch.add_condition_branch(CBitConditionExpression({2, 1}), second);
    branch.add_condition_branch(CBitConditionExpression(), third);
    // Marks the branch list as complete once the else branch is in.
    branch.finished_branch();
    return branch;
}

QProg loop_program() {
    QCircuit daggered;
    daggered << QGate(GateType::S, {0}, {});
    // The daggered S shows up as "S(0)+" in the summary.
    daggered.dagger_in_place();
    QProg body;
    body << daggered << QMeasure(Qubit(0), CBit(3));
    QProg loop;
    loop.set_prog_type(QProgType::QWHILE);
    // Condition bits {3, 1} are expected back as "1,3".
    loop.set_while_condition(CBitConditionExpression({3, 1}));
    loop << body;
    return loop;
}

}  // namespace

TEST(QProgMeaning, GateListOfNestedProgramsEqualsTheModelAndItsUnitary) {
    std::mt19937_64 rng(616);
    for (int trial = 0; trial < 25; ++trial) {
        // Seed 616 and 25 trials, each with a fresh space.
        SCOPED_TRACE(trial);
        Space space;
        const ModelledProgram m = random_program(rng, space, 2);
        // With false every gate is listed, including those inside branch and loop bodies.
        const std::vector<QGate> flat = m.prog.gate_operations(false);
        ASSERT_EQ(texts(flat), texts(m.flat));
        // With true only the two-qubit gates of the model's list are expected.
        EXPECT_EQ(texts(m.prog.gate_operations(true)), texts(two_qubit_gates(m.flat)));
        EXPECT_TRUE(matrices_near(test_support::unitary(flat, space.all()), m.unitary, 1e-10));
        // The circuit's matrix may have fewer rows than the model's space; it is compared with the
        // top-left block of the model's unitary of the same size.
        const Mat u = m.prog.to_circuit().matrix();
        ASSERT_LE(u.rows(), m.unitary.rows());
        EXPECT_TRUE(matrices_near(u, m.unitary.topLeftCorner(u.rows(), u.cols()), 1e-10));
    }
}

TEST(QProgMeaning, BranchAndLoopProgramsKeepConditionsAndBodiesThroughCopyRemapAndFlatten) {
    // Flattening drops circuit wrappers and inner plain programs but keeps branch and loop nodes
    // and their bodies. The remap sends qubits 0, 1, 2, 4 to 5, 6, 7, 8 and each bit b to b plus
    // 10.
    const std::string branch_text =
        "QIF{0|1,2||}[QPROG*{}[C(X(1|4) ) M(1->1) ] QPROG*{}[QPROG{}[H(2) ] ] QPROG*{}[Z(0) ] ]";
    const std::string flat_branch_text =
        "QIF{0|1,2||}[QPROG*{}[X(1|4) M(1->1) ] QPROG*{}[H(2) ] QPROG*{}[Z(0) ] ]";
    const std::string remapped_branch_text =
        "QIF{10|11,12||}[QPROG*{}[X(6|8) M(6->11) ] QPROG*{}[H(7) ] QPROG*{}[Z(5) ] ]";
    const std::string loop_text = "QWHILE{1,3}[QPROG{}[C(S(0)+ ) M(0->3) ] ]";
    const std::string flat_loop_text = "QWHILE{1,3}[QPROG{}[S(0)+ M(0->3) ] ]";
    const std::string remapped_loop_text = "QWHILE{11,13}[QPROG{}[S(5)+ M(5->13) ] ]";
    QProg plain;
    plain << QGate(GateType::H, {0}, {}) << branch_program() << loop_program();
    const struct {
        QProg prog;
        std::string text, flat_text, remapped_text;
        bool keeps_name;
    } cases[] = {
        {branch_program(), branch_text, flat_branch_text, remapped_branch_text, true},
        {loop_program(), loop_text, flat_loop_text, remapped_loop_text, true},
        {plain, "QPROG{}[H(0) " + branch_text + " " + loop_text + " ]",
         "QPROG{}[H(0) " + flat_branch_text + " " + flat_loop_text + " ]",
         "QPROG{}[H(5) " + remapped_branch_text + " " + remapped_loop_text + " ]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(summary(c.prog), c.text);
        const QProg flat = c.prog.flatten();
        EXPECT_EQ(summary(flat), c.flat_text);
        // Flattening a branch or a loop keeps its name, while flattening the plain program is
        // expected to change it.
        EXPECT_EQ(flat.name() == c.prog.name(), c.keeps_name);

        QProg remapped = c.prog;
        // Taken before the remap, so the check below shows the copy does not share the edit.
        const QProg copy = remapped;
        remapped.remap({{0, 5}, {1, 6}, {2, 7}, {4, 8}}, {{0, 10}, {1, 11}, {2, 12}, {3, 13}});
        EXPECT_EQ(summary(remapped), c.remapped_text);
        EXPECT_EQ(remapped.name() == c.prog.name(), c.keeps_name);
        // The copy taken before the remap is untouched by it.
        EXPECT_EQ(summary(copy), c.text);
        EXPECT_EQ(copy.name(), c.prog.name());
    }
    // Remapped conditions are the conditions of their new bits, also for refusing a repeat.
    QProg branch = branch_program();
    // Only bits are remapped here, so the second condition {2, 1} becomes {12, 11} and must hash
    // like a fresh {12, 11}.
    branch.remap(std::map<size_t, size_t>{}, std::map<size_t, size_t>{{0, 10}, {1, 11}, {2, 12}});
    EXPECT_EQ(branch.branch_exps().at(1).hash(), CBitConditionExpression({12, 11}).hash());
    // {11, 12} repeats that condition with its bits in another order and is refused; the old bits
    // {1, 2} are free again and accepted.
    EXPECT_THROW(branch.add_condition_branch(CBitConditionExpression({11, 12}), QProg()), std::runtime_error);
    EXPECT_NO_THROW(branch.add_condition_branch(CBitConditionExpression({1, 2}), QProg()));
}

// After any sequence of appends, copies and remaps, the queries equal what the edits put there.
TEST(QProgMeaning, QueriesEqualAFreshScanAfterRandomEdits) {
    std::mt19937_64 rng(617);
    const size_t pool = 8;
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        const size_t initial = rng() % 3;
        // A program constructed with n qubits reports qubits 0 to n-1 and has at least n qubits
        // until a remap.
        QProg prog(initial);
        size_t floor = initial;
        std::set<size_t> constructed;
        for (size_t q = 0; q < initial; ++q) {
            constructed.insert(q);
        }
        std::set<size_t> qubits;
        std::set<size_t> cbits;
        std::vector<std::pair<size_t, size_t>> own_measures;    // this program's own elements
        std::vector<std::pair<size_t, size_t>> plain_measures;  // inside plain sub-programs
        for (int step = 0; step < 20; ++step) {
            // Qubits and bits are drawn from 0 to 5; case 3 also uses qubit 6, and the remap pool
            // of 8 covers 0 to 7.
            const size_t q = rng() % 6;
            const size_t c = rng() % 6;
            switch (rng() % 8) {
                case 0: {
                    // Every qubit the random gate touches, controls included, must be reported.
                    const QGate gate = test_support::random_gate(rng, 6, {.wide = true});
                    prog << gate;
                    for (size_t used : gate.qubits()) {
                        qubits.insert(used);
                    }
                    break;
                }
                case 1:
                    prog << QMeasure(Qubit(q), CBit(c));
                    qubits.insert(q);
                    cbits.insert(c);
                    own_measures.emplace_back(q, c);
                    break;
                case 2:
                    // A Kraus operation adds its qubit but no classical bit.
                    prog << Karus({q}, {{1, 0, 0, 1}});
                    qubits.insert(q);
                    break;
                case 3: {
                    QCircuit circuit;
                    circuit << QGate(GateType::H, {q}, {});
                    // Qubit 6 is added as a control, so it counts as a used qubit.
                    circuit.control_in_place({6});
                    prog << circuit;
                    qubits.insert(q);
                    qubits.insert(6);
                    break;
                }
                case 4: {
                    QProg inner;
                    // Two levels of plain nesting; these measurements count for qubits and bits
                    // but are expected among the measurement queries only after a remap flattens
                    // them.
                    inner << QMeasure(Qubit((q + 1) % 6), CBit(c)) << QGate(GateType::X, {q}, {});
                    QProg sub;
                    sub << QMeasure(Qubit(q), CBit((c + 2) % 6)) << inner;
                    prog << sub;
                    qubits.insert({q, (q + 1) % 6});
                    cbits.insert({c, (c + 2) % 6});
                    plain_measures.emplace_back(q, (c + 2) % 6);
                    plain_measures.emplace_back((q + 1) % 6, c);
                    break;
                }
                case 5: {
                    // Measurements inside branch bodies stay there, also through a remap.
                    QProg body;
                    // These qubits and bits are tracked, but the measurement goes in neither
                    // measurement list, so the queries must never report it.
                    body << QGate(GateType::Y, {q}, {}) << QMeasure(Qubit(q), CBit(c));
                    QProg branch;
                    branch.set_prog_type(QProgType::QIF);
                    branch.init_branch_data();
                    branch.add_condition_branch(CBitConditionExpression({c}), body);
                    prog << branch;
                    qubits.insert(q);
                    cbits.insert(c);
                    break;
                }
                case 6: {
                    // Independent random permutations of 0 to 7 for qubits and for bits.
                    std::vector<size_t> to(pool);
                    std::vector<size_t> bit_to(pool);
                    std::iota(to.begin(), to.end(), size_t{0});
                    std::iota(bit_to.begin(), bit_to.end(), size_t{0});
                    std::shuffle(to.begin(), to.end(), rng);
                    std::shuffle(bit_to.begin(), bit_to.end(), rng);
                    std::map<size_t, size_t> qubit_map;
                    std::map<size_t, size_t> bit_map;
                    for (size_t k = 0; k < pool; ++k) {
                        qubit_map[k] = to[k];
                        bit_map[k] = bit_to[k];
                    }
                    prog.remap(qubit_map, bit_map);
                    std::set<size_t> moved_qubits;
                    std::set<size_t> moved_bits;
                    for (size_t used : qubits) {
                        moved_qubits.insert(to[used]);
                    }
                    for (size_t used : cbits) {
                        moved_bits.insert(bit_to[used]);
                    }
                    qubits = moved_qubits;
                    cbits = moved_bits;
                    // Remapping flattens: the measurements of plain sub-programs become the program's own.
                    own_measures.insert(own_measures.end(), plain_measures.begin(), plain_measures.end());
                    plain_measures.clear();
                    // Every own measurement, including those just taken over from plain
                    // sub-programs, moves with the same permutations.
                    for (auto& [measured, bit] : own_measures) {
                        measured = to[measured];
                        bit = bit_to[bit];
                    }
                    // After a remap the constructed qubits are no longer expected, and the
                    // constructed count no longer sets a minimum.
                    constructed.clear();
                    floor = 0;
                    break;
                }
                default:
                    // Copy-constructs the program and assigns it back; every query must survive
                    // the copy.
                    prog = QProg(prog);
                    break;
            }
            // About half the steps skip the checks, so several edits happen between queries.
            if (rng() % 2 == 0) {
                continue;  // let edits pile up between queries
            }
            SCOPED_TRACE(step);
            std::set<size_t> expected_qubits = qubits;
            expected_qubits.insert(constructed.begin(), constructed.end());
            const Qubits reported = prog.qubits();
            ASSERT_EQ(std::set<size_t>(reported.begin(), reported.end()), expected_qubits);
            EXPECT_EQ(reported.size(), expected_qubits.size());
            // Example: built with 2 qubits and only qubit 0 used gives max(2, 1) = 2; once qubit 6
            // is used it gives 7.
            const size_t highest = expected_qubits.empty() ? 0 : *expected_qubits.rbegin() + 1;
            EXPECT_EQ(prog.qubits_num(), std::max(floor, highest));
            const Qubits reported_bits = prog.cbits();
            EXPECT_EQ(std::set<size_t>(reported_bits.begin(), reported_bits.end()), cbits);
            EXPECT_EQ(reported_bits.size(), cbits.size());
            // One more than the highest bit in use, or 0 when no bit is used.
            EXPECT_EQ(prog.cbits_num(), cbits.empty() ? 0 : *cbits.rbegin() + 1);
            std::set<size_t> measured;
            std::set<size_t> measured_bits;
            for (const auto& [qubit, bit] : own_measures) {
                measured.insert(qubit);
                measured_bits.insert(bit);
            }
            // Both measurement queries must equal the sorted, distinct qubits and bits of the
            // program's own measurements.
            EXPECT_EQ(prog.measure_qubits(), Qubits(measured.begin(), measured.end()));
            EXPECT_EQ(prog.measure_cbits(), Qubits(measured_bits.begin(), measured_bits.end()));
            std::vector<std::pair<size_t, size_t>> nodes;
            for (const auto& node : prog.get_measure_nodes()) {
                const auto& measure = std::get<QMeasure>(node);
                nodes.emplace_back(measure.get_qubit(), measure.get_cbit().index);
            }
            auto expected_nodes = own_measures;
            // Nodes are compared after sorting, so order does not matter but a measurement
            // appended twice must appear twice.
            std::sort(nodes.begin(), nodes.end());
            std::sort(expected_nodes.begin(), expected_nodes.end());
            EXPECT_EQ(nodes, expected_nodes);
        }
    }
}
