/*
 * Tests the derived views of a QProg: operations and flatten_operations, flatten, gate lists,
 * depth, count_ops, to_circuit, remap by maps and by index lists, and the fusion hook.
 * mixed_program is the shared fixture, holding a gate, a controlled circuit, a plain sub-program
 * and a branch program whose body holds a circuit. element_text renders each element as short
 * text, so expected lists are written as strings. The remap tests also check that a refused remap
 * leaves the program, and its name, as it was.
 */
#include <gtest/gtest.h>

#include "Support/ErrorCapture.h"
#include "Support/ProgramBuilders.h"
#include "Core/QuantumCircuit/QProg.h"

using namespace Vantor3;
using test_support::describe;
using test_support::error_text;
using test_support::Qubits;
using Texts = std::vector<std::string>;

namespace {
QGate gate(GateType type, Qubits targets, Qubits controls = {}) { return QGate(type, targets, controls, {}); }

// An element as text: gates by `describe`, measurements as M(q->c), Kraus operations as K, programs as
// P[...] around their elements.
std::string element_text(const QProgOperation& element) {
    // Circuits show only their operation count, so the text tells whether a view opened them; any
    // element that is not a gate, measurement, Kraus operation or circuit is read as a program.
    if (const auto* g = std::get_if<QGate>(&element)) {
        return describe(*g);
    }
    if (const auto* m = std::get_if<QMeasure>(&element)) {
        return "M(" + std::to_string(m->get_qubit()) + "->" + std::to_string(m->get_cbit().index) + ")";
    }
    if (std::holds_alternative<Karus>(element)) {
        return "K";
    }
    if (const auto* c = std::get_if<QCircuit>(&element)) {
        return "C" + std::to_string(c->operations().size());
    }
    std::string text = "P[";
    for (const auto& inner : std::get<QProg>(element).operation_list()) {
        text += element_text(inner) + " ";
    }
    return text + "]";
}

Texts texts(const std::vector<QProgOperation>& list) {
    Texts result;
    for (const auto& element : list) {
        result.push_back(element_text(element));
    }
    return result;
}

// Copies into an ordered map so the comparison does not depend on hash order.
std::map<std::string, int> sorted_counts(const std::unordered_map<std::string, int>& counts) {
    return {counts.begin(), counts.end()};
}

// H(0); a circuit of X(1), CNOT(1,2) controlled by 5; a plain program of a measurement 0->1, a Kraus
// operation and Z(2); a branch program on c0 whose body holds a circuit of Y(3).
QProg mixed_program() {
    QCircuit controlled;
    controlled << gate(GateType::X, {1}) << gate(GateType::CNOT, {1, 2});
    // The control is added after both gates, so it covers X and CNOT alike.
    controlled.control_in_place({5});
    QProg plain;
    plain << QMeasure(0, 1) << Karus({0}, {{1, 0, 0, 1}}) << gate(GateType::Z, {2});
    QCircuit body_circuit;
    body_circuit << gate(GateType::Y, {3});
    QProg body;
    body << body_circuit;
    QProg branch;
    branch.set_prog_type(QProgType::QIF);
    branch.init_branch_data();
    branch.add_condition_branch(CBitConditionExpression({0}), body);
    QProg prog;
    prog << gate(GateType::H, {0}) << controlled << plain << branch;
    return prog;
}
}  // namespace

// operations() opens top-level circuits, applying control 5, and the plain sub-program, but keeps
// the branch program whole with its body circuit closed; flatten_operations also opens that
// circuit.
TEST(QProgViewsLists, OperationsOpenCircuitsAndPlainProgramsOnly) {
    const QProg prog = mixed_program();
    EXPECT_EQ(texts(prog.operations()),
              (Texts{"H(0)", "X(1|5)", "CNOT(1,2|5)", "M(0->1)", "K", "Z(2)", "P[P[C1 ] ]"}));
    EXPECT_EQ(texts(prog.flatten_operations()),
              (Texts{"H(0)", "X(1|5)", "CNOT(1,2|5)", "M(0->1)", "K", "Z(2)", "P[P[Y(3) ] ]"}));
    // A branch program's operations are its bodies, unchanged; flattening opens the plain bodies.
    const QProg& branch = std::get<QProg>(prog.operation_list()[3]);
    EXPECT_EQ(texts(branch.operations()), (Texts{"P[C1 ]"}));
    EXPECT_EQ(texts(branch.flatten_operations()), (Texts{"Y(3)"}));
}

// Flattening a plain program builds a new program with a new name that keeps the control-flow
// flag; a branch program keeps its name, type and conditions and only opens its bodies. A QWHILE
// program holding a bare gate throws bad_variant_access, and even an empty program gets a new
// name.
TEST(QProgViewsFlatten, PlainProgramsGetANewProgramBranchProgramsKeepTheirs) {
    QProg prog = mixed_program();
    prog.set_control_flow(true);
    const QProg flat = prog.flatten();
    EXPECT_NE(flat.name(), prog.name());
    EXPECT_TRUE(flat.control_flow());
    EXPECT_EQ(texts(flat.operation_list()), texts(prog.flatten_operations()));
    // First-use order: H gives 0, control 5 comes before target 1, CNOT adds 2, the branch body
    // adds 3; the measurement's qubit 0 is already listed.
    EXPECT_EQ(flat.qubits(), (Qubits{0, 5, 1, 2, 3}));

    const QProg& branch = std::get<QProg>(prog.operation_list()[3]);
    const QProg flat_branch = branch.flatten();
    EXPECT_EQ(flat_branch.name(), branch.name());
    EXPECT_EQ(flat_branch.prog_type(), QProgType::QIF);
    EXPECT_EQ(flat_branch.branch_exps().size(), 1u);
    EXPECT_EQ(texts(flat_branch.operation_list()), (Texts{"P[Y(3) ]"}));

    QProg broken;
    broken.set_prog_type(QProgType::QWHILE);
    broken << gate(GateType::X, {0});
    EXPECT_THROW(broken.flatten(), std::bad_variant_access);

    const QProg empty;
    const QProg flat_empty = empty.flatten();
    EXPECT_NE(flat_empty.name(), empty.name());
    EXPECT_TRUE(flat_empty.operation_list().empty());
}

// Gate lists skip measurements and Kraus operations but include gates inside branch bodies. In
// these cases only the two-qubit gates remain with true: X(1|5) here and CNOT(0,1) below.
// count_ops names a gate by its total qubits, so X with one control counts as CX and the
// controlled CNOT as CCNOT.
TEST(QProgViewsGates, GateListsDepthCountsAndCircuit) {
    const QProg prog = mixed_program();
    EXPECT_EQ(describe(prog.gate_operations(false)),
              (Texts{"H(0)", "X(1|5)", "CNOT(1,2|5)", "Z(2)", "Y(3)"}));
    EXPECT_EQ(describe(prog.gate_operations(true)), (Texts{"X(1|5)"}));
    EXPECT_EQ(sorted_counts(prog.count_ops(false)),
              (std::map<std::string, int>{{"H", 1}, {"CX", 1}, {"CCNOT", 1}, {"Z", 1}, {"Y", 1}}));
    // H(0) | X(1|5) | CNOT(1,2|5) | Z(2) | Y(3): Z waits for the CNOT, the rest fit beside.
    EXPECT_EQ(prog.depth(false), 3u);
    EXPECT_EQ(prog.depth(true), 1u);
    // to_circuit holds the same five gates as direct operations.
    const QCircuit circuit = prog.to_circuit();
    EXPECT_EQ(describe(circuit.gate_operations(false)), describe(prog.gate_operations(false)));
    EXPECT_EQ(circuit.operations().size(), 5u);

    QProg simple;
    simple << gate(GateType::H, {0}) << gate(GateType::X, {1}) << gate(GateType::CNOT, {0, 1});
    // H and X share one layer, CNOT takes the next, giving 2.
    EXPECT_EQ(simple.depth(false), 2u);
    EXPECT_EQ(simple.depth(true), 1u);
    EXPECT_EQ(describe(simple.gate_operations(true)), (Texts{"CNOT(0,1)"}));

    const QProg empty;
    EXPECT_EQ(empty.depth(false), 0u);
    EXPECT_TRUE(empty.count_ops(false).empty());
    EXPECT_TRUE(empty.to_circuit().operations().empty());
}

// Qubits 0 and 1 become 7 and 8, while 5, 2 and 3 are absent from the map and stay; bit 1 of the
// measurement becomes 6 and bit 0 of the branch condition becomes 4. The remap also gives the
// program a new name.
TEST(QProgRemapMaps, RenumbersQubitsBitsAndConditions) {
    QProg prog = mixed_program();
    const std::string name = prog.name();
    prog.remap({{0, 7}, {1, 8}}, {{0, 4}, {1, 6}});
    EXPECT_NE(prog.name(), name);
    EXPECT_EQ(describe(prog.gate_operations(false)),
              (Texts{"H(7)", "X(8|5)", "CNOT(8,2|5)", "Z(2)", "Y(3)"}));
    EXPECT_EQ(prog.measure_cbits(), (Qubits{6}));
    EXPECT_EQ(prog.measure_qubits(), (Qubits{7}));
    EXPECT_EQ(prog.cbits(), (Qubits{6}));
    EXPECT_EQ(prog.qubits(), (Qubits{7, 5, 8, 2, 3}));
    const auto& branch = std::get<QProg>(prog.operation_list().back());
    EXPECT_EQ(branch.branch_exps().at(0).cbits(), (Qubits{4}));
}

// A map sending two sources to one target is refused with invalid_argument naming that target,
// before any change.
TEST(QProgRemapMaps, RefusedMapLeavesTheProgramAsItWas) {
    QProg prog = mixed_program();
    const std::string name = prog.name();
    const Texts before = texts(prog.operation_list());
    EXPECT_EQ(error_text<std::invalid_argument>([&] {
                  prog.remap({{0, 2}, {1, 2}}, {});
              }),
              "remap map contains duplicate bits: 2");
    EXPECT_EQ(error_text<std::invalid_argument>([&] {
                  prog.remap({}, {{0, 3}, {4, 3}});
              }),
              "remap map contains duplicate bits: 3");
    EXPECT_EQ(prog.name(), name);
    EXPECT_EQ(texts(prog.operation_list()), before);
}

// Used qubits sorted are {1, 3}, so 1 takes entry 0 (5) and 3 takes entry 1 (7): CNOT(3,1) becomes
// CNOT(7,5). Used bits {0, 2} become 9 and 4. The second remap sends used qubits {5, 7} to 0 and
// 1.
TEST(QProgRemapLists, KthSmallestUsedIndexBecomesEntryK) {
    QProg prog;
    prog << gate(GateType::CNOT, {3, 1}) << QMeasure(3, 2) << QMeasure(1, 0);
    prog.remap({5, 7}, {9, 4});
    EXPECT_EQ(describe(prog.gate_operations(false)), (Texts{"CNOT(7,5)"}));
    EXPECT_EQ(texts(prog.get_measure_nodes()), (Texts{"M(7->4)", "M(5->9)"}));
    EXPECT_EQ(prog.cbits(), (Qubits{4, 9}));
    EXPECT_EQ(prog.qubits(), (Qubits{7, 5}));
    // Longer lists are fine; their extra entries are not used.
    prog.remap(std::vector<int>{0, 1, 2}, std::vector<int>{0, 1, 2});
    EXPECT_EQ(describe(prog.gate_operations(false)), (Texts{"CNOT(1,0)"}));
}

// Checks run in a fixed order: qubit list size against the two used qubits, cbit list size, then
// negative and duplicate qubit entries, then cbit entries; so {5} with {-1, 2} fails on qubit size
// first. Size errors also print a line to stderr, the others do not, and every refusal leaves the
// program unchanged.
TEST(QProgRemapLists, ChecksInOrderAndLeavesTheProgramAlone) {
    QProg prog;
    prog << gate(GateType::CNOT, {1, 3}) << QMeasure(1, 0) << QMeasure(3, 2);
    const std::string name = prog.name();
    struct Case {
        std::vector<int> qubits;
        std::vector<int> cbits;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{5}, {0}, "remap qubits size error."},
        {{5}, {-1, 2}, "remap qubits size error."},
        {{5, 7}, {0}, "remap cbits size error."},
        {{-1, 2}, {0, 0}, "remap_qubits contains negative values."},
        {{2, 2}, {-1, 1}, "remap_qubits contains duplicate values."},
        {{2, 3}, {-1, 1}, "remap_cbits contains negative values."},
        {{2, 3}, {1, 1}, "remap_cbits contains duplicate values."},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        // Caught as std::exception so one check covers every case.
        EXPECT_EQ(error_text<std::exception>([&] { prog.remap(c.qubits, c.cbits); }), c.message);
        const std::string line = testing::internal::GetCapturedStderr();
        if (c.message.find("size") != std::string::npos) {
            EXPECT_NE(line.find(" remap " + c.message + "\n"), std::string::npos) << line;
        } else {
            EXPECT_TRUE(line.empty()) << line;
        }
    }
    EXPECT_EQ(prog.name(), name);
    EXPECT_EQ(describe(prog.gate_operations(false)), (Texts{"CNOT(1,3)"}));
}

// The remap reaches into the loop: bit 1 is measured, so its condition bit becomes 8, while bit 3
// is never measured and stays 3; qubit 2 becomes 6.
TEST(QProgRemapLists, LoopConditionsFollowAndUnmeasuredConditionBitsStay) {
    QProg body;
    body << gate(GateType::X, {2}) << QMeasure(2, 1);
    QProg loop = QProg::get_prog(QProgType::QWHILE, {}, CBitConditionExpression({1, 3}));
    loop << body;
    QProg prog;
    prog << QMeasure(2, 1) << loop;
    prog.remap({6}, {8});
    const auto& moved = std::get<QProg>(prog.operation_list()[1]);
    EXPECT_EQ(moved.while_condition()->cbits(), (Qubits{8, 3}));
    EXPECT_EQ(moved.qubits(), (Qubits{6}));
    EXPECT_EQ(moved.cbits(), (Qubits{8}));
    EXPECT_EQ(prog.qubits(), (Qubits{6}));
}

// After fusion only gates remain, here two ORACLE gates; the measurement, bits and NOP are gone,
// and qubits() drops 3 and 9, which shows the caches were rebuilt; fusing an empty program keeps
// its name.
TEST(QProgFusionHook, LeavesOnlyGatesAndFreshCaches) {
    QProg prog = mixed_program();
    prog << gate(GateType::GATE_NOP, {9});
    prog.fusion();
    for (const auto& element : prog.operation_list()) {
        EXPECT_TRUE(std::holds_alternative<QGate>(element));
    }
    EXPECT_EQ(describe(prog.gate_operations(false)), (Texts{"ORACLE(0,1,5)", "ORACLE(1,2,5)"}));
    EXPECT_TRUE(prog.cbits().empty());
    EXPECT_TRUE(prog.get_measure_nodes().empty());
    EXPECT_EQ(prog.qubits(), (Qubits{0, 1, 5, 2}));

    QProg empty;
    const std::string name = empty.name();
    empty.fusion();
    EXPECT_EQ(empty.name(), name);
}
