/*
 * Tests OperationHandler's static functions on lists of circuit and program operations.
 * gate_operations flattens a list to gates, and expand_circuit opens nested circuits and programs
 * as an options map keyed by name says, with "all" as the default. layers_of_operation groups
 * nodes into layers, and remap renumbers qubits and classical bits in both its map and vector
 * forms. The helpers turn each node into a short text, so every result compares as a list or
 * nested list of strings.
 */
#include <gtest/gtest.h>

#include "Support/ErrorCapture.h"
#include "Support/ProgramBuilders.h"
#include "Core/QuantumCircuit/OperationHandler.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"

using namespace Vantor3;
using test_support::describe;
using test_support::error_text;
using test_support::Qubits;
using Texts = std::vector<std::string>;
using Options = std::map<std::string, int>;

namespace {
// A gate with no parameters; `controls` defaults to none.
QGate gate(GateType type, Qubits targets, Qubits controls = {}) { return QGate(type, targets, controls, {}); }

// A node as text: a gate by `describe`, a circuit or program by name, a measurement as M(q->c), a
// marker program by its kind and qubits.
std::string node_text(const QProgOperation& node) {
    // Alternatives are tried in turn. Whatever is not a gate, circuit or measurement is read as a
    // QProg, and std::get throws std::bad_variant_access on any other node.
    if (const auto* g = std::get_if<QGate>(&node)) {
        return describe(*g);
    }
    if (const auto* c = std::get_if<QCircuit>(&node)) {
        return c->name();
    }
    if (const auto* m = std::get_if<QMeasure>(&node)) {
        return "M(" + std::to_string(m->get_qubit()) + "->" + std::to_string(m->get_cbit().index) + ")";
    }
    const auto& p = std::get<QProg>(node);
    // Indexed by the integer value of QProgType, so the order must follow that enum; slot 2 has no
    // name here.
    const char* kinds[] = {"QIF", "QWHILE", "?", "QPROG", "QELSE", "QELSEIF", "QENDIF"};
    // Plain programs print by name. Branch, loop and marker programs print their kind and qubits,
    // e.g. a QIF marker over qubit 1 prints "QIF 1".
    if (p.prog_type() == QProgType::QPROG) {
        return p.name();
    }
    std::string text = kinds[static_cast<int>(p.prog_type())];
    for (size_t q : p.qubits()) {
        text += " " + std::to_string(q);
    }
    return text;
}

Texts texts(const std::vector<QProgOperation>& nodes) {
    Texts result;
    for (const auto& node : nodes) {
        result.push_back(node_text(node));
    }
    return result;
}

// Layer by layer, keeping the layer order that layers_of_operation returns.
std::vector<Texts> texts(const std::vector<std::vector<QProgOperation>>& layers) {
    std::vector<Texts> result;
    for (const auto& layer : layers) {
        result.push_back(texts(layer));
    }
    return result;
}

// A Kraus operation with one matrix given as four entries; only its qubits matter to these tests.
Karus karus_on(Qubits qubits) { return Karus(qubits, {{1, 0, 0, 1}}); }
}  // namespace

TEST(OperationHandlerGates, TwoQubitFilterCountsControlsAndTargets) {
    std::vector<QCircuitOperation> list = {gate(GateType::CNOT, {0, 1}), gate(GateType::SWAP, {2, 3}),
                                           gate(GateType::X, {0}, {1}), gate(GateType::H, {0}),
                                           gate(GateType::TOFFOLI, {0, 1, 2})};
    // With `true`, only gates acting on exactly two qubits are kept, controls counted. X(0|1) has
    // one target and one control, so it stays, while TOFFOLI on three qubits is dropped. In
    // describe's text, targets come before '|' and controls after it.
    EXPECT_EQ(describe(OperationHandler::gate_operations(list, true)),
              (Texts{"CNOT(0,1)", "SWAP(2,3)", "X(0|1)"}));
    // With `false`, all five gates come back.
    EXPECT_EQ(OperationHandler::gate_operations(list, false).size(), 5u);
    QCircuit controlled;
    controlled << gate(GateType::H, {0});
    controlled.control_in_place({4});
    list.emplace_back(controlled);
    // The nested circuit is opened and its control mark {4} is pushed onto its gate, which then
    // acts on two qubits and passes the filter.
    EXPECT_EQ(describe(OperationHandler::gate_operations(list, true)).back(), "H(0|4)");
    EXPECT_TRUE(OperationHandler::gate_operations(std::vector<QCircuitOperation>{}, false).empty());
}

TEST(OperationHandlerGates, ProgramListsSkipMeasurementsAndKrausAndOpenEveryProgram) {
    QProg body;
    body << gate(GateType::Y, {2});
    QProg branch = QProg::get_prog(QProgType::QIF, {}, CBitConditionExpression({0}));
    branch.add_condition_branch(CBitConditionExpression(), body);
    std::vector<QProgOperation> list = {gate(GateType::H, {0}), QMeasure(0, 0), karus_on({1}), branch,
                                        gate(GateType::Z, {1})};
    // The measurement and the Kraus operation yield no gates. The branch program is opened, so its
    // body's Y(2) appears in list order between H and Z.
    EXPECT_EQ(describe(OperationHandler::gate_operations(list, false)), (Texts{"H(0)", "Y(2)", "Z(1)"}));
}

TEST(OperationHandlerExpansion, CircuitListsOpenAsTheOptionsSay) {
    QCircuit a;
    a << gate(GateType::X, {1}) << gate(GateType::CNOT, {1, 2});
    QCircuit d;
    d << gate(GateType::Y, {2});
    QCircuit b;
    b << gate(GateType::Z, {0}) << d;
    // b holds d, so opening b one level leaves d as a node, while opening b fully would reach
    // Y(2).
    const std::vector<QCircuitOperation> list = {gate(GateType::H, {0}), a, b};
    struct Case {
        Options options;
        Texts nodes;
    };
    // No entry keeps a node closed, as does 0, and 1 opens it completely. The value 2 opens b one
    // level, leaving d closed. "all" sets the value for names not listed, and a listed name
    // overrides it: with "all" 0 and a at 1, only a opens.
    const std::vector<Case> cases = {
        {{}, {"H(0)", a.name(), b.name()}},
        {{{a.name(), 1}}, {"H(0)", "X(1)", "CNOT(1,2)", b.name()}},
        {{{a.name(), 0}}, {"H(0)", a.name(), b.name()}},
        {{{b.name(), 2}}, {"H(0)", a.name(), "Z(0)", d.name()}},
        {{{b.name(), 2}, {d.name(), 1}}, {"H(0)", a.name(), "Z(0)", "Y(2)"}},
        {{{"all", 1}, {a.name(), 0}}, {"H(0)", "X(1)", "CNOT(1,2)", "Z(0)", "Y(2)"}},
        {{{"all", 0}, {a.name(), 1}}, {"H(0)", "X(1)", "CNOT(1,2)", b.name()}},
    };
    for (auto c : cases) {
        EXPECT_EQ(texts(OperationHandler::expand_circuit(list, c.options)), c.nodes);
    }
}

TEST(OperationHandlerExpansion, OneLevelOpeningShowsTheCircuitsOwnMarks) {
    QCircuit marked;
    marked << gate(GateType::S, {0}) << gate(GateType::T, {1});
    marked.control_in_place({3});
    marked.dagger_in_place();
    const std::vector<QCircuitOperation> list = {marked};
    Options options{{marked.name(), 2}};
    // One-level opening pushes the circuit's control {3} and its dagger (the trailing "+") onto
    // each gate. Because of the dagger, the order is reversed: S then T becomes T+ then S+.
    EXPECT_EQ(texts(OperationHandler::expand_circuit(list, options)), (Texts{"T(1|3)+", "S(0|3)+"}));
}

TEST(OperationHandlerExpansion, BranchProgramsBecomeMarkersAroundTheirBodies) {
    QProg then_body;
    then_body << gate(GateType::X, {1});
    QProg else_body;
    else_body << gate(GateType::Z, {1});
    QProg branch;
    branch.set_prog_type(QProgType::QIF);
    branch.init_branch_data();
    branch.add_condition_branch(CBitConditionExpression({0}), then_body);
    branch.add_condition_branch(CBitConditionExpression(), else_body);
    QProg prog;
    prog << gate(GateType::H, {0}) << branch;
    // The branch becomes a QIF marker, the then-body, a QELSE marker, the else-body and a QENDIF
    // marker. Each marker carries the branch's qubits, here only qubit 1, taken from its bodies.
    const Texts expected = {"H(0)", "QIF 1", "X(1)", "QELSE 1", "Z(1)", "QENDIF 1"};
    const auto& list = prog.operation_list();
    Options none;
    const auto nodes = OperationHandler::expand_circuit(list, none);
    EXPECT_EQ(texts(nodes), expected);
    // The QIF marker keeps the first branch's condition, so the marker can still be read as a
    // condition on bit 0.
    EXPECT_EQ(std::get<QProg>(nodes[1]).branch_exps().at(0).cbits(), (Qubits{0}));
    // Markers occupy qubit 1, so every node on qubit 1 gets its own layer. H(0) shares the first
    // layer with QIF 1 because they touch different qubits.
    EXPECT_EQ(texts(prog.layers_of_operation({})),
              (std::vector<Texts>{{"H(0)", "QIF 1"}, {"X(1)"}, {"QELSE 1"}, {"Z(1)"}, {"QENDIF 1"}}));

    QProg elseif;
    elseif.set_prog_type(QProgType::QIF);
    elseif.init_branch_data();
    elseif.add_condition_branch(CBitConditionExpression({0}), then_body);
    elseif.add_condition_branch(CBitConditionExpression({1}), else_body);
    // A second conditional branch gives a QELSEIF marker where an unconditional one gives QELSE.
    EXPECT_EQ(texts(OperationHandler::expand_circuit(std::vector<QProgOperation>{elseif}, none)),
              (Texts{"QIF 1", "X(1)", "QELSEIF 1", "Z(1)", "QENDIF 1"}));
}

TEST(OperationHandlerExpansion, PlainProgramsKrausAndMeasurements) {
    QCircuit circuit;
    circuit << gate(GateType::Y, {0});
    QProg inner;
    inner << gate(GateType::X, {0}) << QMeasure(0, 1) << karus_on({0}) << circuit;
    QProg prog;
    prog << karus_on({2}) << QMeasure(2, 0) << inner;
    Options none;
    // With no options the inner program stays one node. The top-level Kraus operation does not
    // appear, while the measurement stays.
    EXPECT_EQ(texts(OperationHandler::expand_circuit(prog.operation_list(), none)),
              (Texts{"M(2->0)", inner.name()}));
    Options completely{{inner.name(), 1}};
    // Opening with 1 drops the inner measurement and the Kraus operation and opens the circuit
    // down to Y(0).
    EXPECT_EQ(texts(OperationHandler::expand_circuit(prog.operation_list(), completely)),
              (Texts{"M(2->0)", "X(0)", "Y(0)"}));
    Options one_level{{inner.name(), 5}};
    // Opening with 5 keeps the inner measurement, drops the Kraus operation and still shows the
    // circuit's Y(0).
    EXPECT_EQ(texts(OperationHandler::expand_circuit(prog.operation_list(), one_level)),
              (Texts{"M(2->0)", "X(0)", "M(0->1)", "Y(0)"}));
}

TEST(OperationHandlerExpansion, LoopProgramsStayOneNode) {
    QProg body;
    body << gate(GateType::X, {0});
    QProg loop = QProg::get_prog(QProgType::QWHILE, {}, CBitConditionExpression({0}));
    loop << body;
    Options all{{"all", 1}};
    // Even with "all" at 1 a QWHILE program is kept whole; its one qubit, 0, comes from its body.
    EXPECT_EQ(texts(OperationHandler::expand_circuit(std::vector<QProgOperation>{loop}, all)),
              (Texts{"QWHILE 0"}));
}

TEST(OperationHandlerExpansion, BrokenBranchProgramsAreRefused) {
    QProg no_data;
    no_data.set_prog_type(QProgType::QIF);
    Options none;
    EXPECT_EQ(
        error_text([&] { OperationHandler::expand_circuit(std::vector<QProgOperation>{no_data}, none); }),
        "The prog is not branch qprog. Shouldn't use branch_exps()");
    QProg gate_body;
    gate_body.set_prog_type(QProgType::QIF);
    gate_body.init_branch_data();
    // The gate goes straight into the branch program's own list. Expansion expects program bodies
    // there, so reading this node throws std::bad_variant_access.
    gate_body << gate(GateType::X, {0});
    gate_body.add_condition_branch(CBitConditionExpression({0}), QProg());
    EXPECT_THROW(OperationHandler::expand_circuit(std::vector<QProgOperation>{gate_body}, none),
                 std::bad_variant_access);
}

TEST(OperationHandlerLayers, NodesWithoutQubitsAreInNoLayer) {
    QCircuit empty;
    const std::vector<QCircuitOperation> list = {gate(GateType::H, {0}), empty, gate(GateType::CNOT, {0, 1}),
                                                 gate(GateType::X, {2})};
    // The empty circuit touches no qubit and lands in no layer. X(2) joins the first layer because
    // qubit 2 is free, and CNOT follows H on qubit 0, so it goes in the second.
    EXPECT_EQ(texts(OperationHandler::layers_of_operation(list, {})),
              (std::vector<Texts>{{"H(0)", "X(2)"}, {"CNOT(0,1)"}}));
}

TEST(OperationHandlerRemap, MapFormRenumbersEveryKindOfElement) {
    QGate oracle(GateMatrix::Identity(4, 4), {0, 2});
    oracle.add_control_in_place(1);
    oracle.dagger_in_place();
    QMeasure measure(0, 0);
    measure.set_read_out_error({{0.9, 0.1}, {0.2, 0.8}});
    std::vector<QProgOperation> list = {gate(GateType::CNOT, {0, 1}), measure, karus_on({0, 2}), oracle,
                                        QGate(GateType::RX, {1}, {0}, {0.5})};
    // Qubit 0 goes to 3 and bit 0 to 1; indices missing from a map, such as qubits 1 and 2, stay
    // as they are.
    OperationHandler::remap(list, std::map<size_t, size_t>{{0, 3}}, std::map<size_t, size_t>{{0, 1}});
    EXPECT_EQ(describe(std::get<QGate>(list[0])), "CNOT(3,1)");
    const auto& moved = std::get<QMeasure>(list[1]);
    EXPECT_EQ(moved.get_qubit(), 3u);
    EXPECT_EQ(moved.get_cbit().index, 1u);
    // Remapping a measurement keeps its read-out probabilities.
    EXPECT_EQ(moved.get_read_out_probs(), (std::vector<std::vector<double>>{{0.9, 0.1}, {0.2, 0.8}}));
    EXPECT_EQ(std::get<Karus>(list[2]).qubits(), (Qubits{3, 2}));
    EXPECT_EQ(std::get<Karus>(list[2]).karus_matrices().size(), 1u);
    const auto& moved_oracle = std::get<QGate>(list[3]);
    // The oracle's target 0 becomes 3, while target 2 and control 1 stay. The dagger mark and
    // matrix are kept.
    EXPECT_EQ(describe(moved_oracle), "ORACLE(3,2|1)+");
    EXPECT_EQ(moved_oracle.oracle_matrix(), GateMatrix::Identity(4, 4));
    EXPECT_EQ(std::get<QGate>(list[4]).parameters(), std::vector<double>{0.5});
    // A control is renumbered like a target, and the angle is kept.
    EXPECT_EQ(describe(std::get<QGate>(list[4])), "RX(1|3)");
}

TEST(OperationHandlerRemap, VectorFormHandsNestedCircuitsAMap) {
    QCircuit nested;
    nested << gate(GateType::CNOT, {0, 1});
    std::vector<QCircuitOperation> list = {nested, gate(GateType::H, {0})};
    // In the vector form, entry i is the new number of qubit i, so {0, 5} sends qubit 1 to 5
    // inside the nested circuit as well.
    OperationHandler::remap(list, std::vector<int>{0, 5}, std::vector<int>{});
    EXPECT_EQ(describe(OperationHandler::gate_operations(list, false)), (Texts{"CNOT(0,5)", "H(0)"}));

    std::vector<QCircuitOperation> short_list = {nested};
    // The CNOT uses qubit 1, but the vector only covers qubit 0, so it is out of range.
    EXPECT_EQ(
        error_text<std::out_of_range>([&] { OperationHandler::remap(short_list, std::vector<int>{0}, {}); }),
        "remap qubits size error.");
    // A negative entry is refused as an invalid argument, not read as an index.
    EXPECT_EQ(error_text<std::invalid_argument>([&] {
                  OperationHandler::remap(short_list, std::vector<int>{0, -1}, {});
              }),
              "remap_qubits contains negative values.");
}

TEST(OperationHandlerRemap, VectorFormLeavesAMeasurementWholeWhenAnIndexIsMissing) {
    std::vector<QProgOperation> list = {QMeasure(0, 4)};
    // The qubit vector covers qubit 0, but bit 4 lies beyond the two-entry bit vector, so the
    // remap throws.
    EXPECT_THROW(OperationHandler::remap(list, std::vector<int>{1}, std::vector<int>{0, 1}),
                 std::out_of_range);
    // Neither index moved, so both lookups happen before the measurement is changed.
    EXPECT_EQ(std::get<QMeasure>(list[0]).get_qubit(), 0u);
    EXPECT_EQ(std::get<QMeasure>(list[0]).get_cbit().index, 4u);
    std::vector<QProgOperation> fine = {QMeasure(0, 1), karus_on({1, 0})};
    // Qubit 0 becomes 2 and bit 1 becomes 6; the Kraus qubits {1, 0} become {3, 2} in their own
    // order.
    OperationHandler::remap(fine, std::vector<int>{2, 3}, std::vector<int>{0, 6});
    EXPECT_EQ(std::get<QMeasure>(fine[0]).get_qubit(), 2u);
    EXPECT_EQ(std::get<QMeasure>(fine[0]).get_cbit().index, 6u);
    EXPECT_EQ(std::get<Karus>(fine[1]).qubits(), (Qubits{3, 2}));
}

TEST(OperationHandlerRemap, NestedProgramsTakeTheirConditionsAlong) {
    QProg body;
    body << gate(GateType::X, {1});
    QProg branch = QProg::get_prog(QProgType::QIF, {0}, CBitConditionExpression({0, 2}));
    branch.add_condition_branch(CBitConditionExpression(), body);
    QProg loop = QProg::get_prog(QProgType::QWHILE, {}, CBitConditionExpression({2}));
    loop << body;
    std::vector<QProgOperation> list = {branch, loop};
    OperationHandler::remap(list, std::map<size_t, size_t>{{0, 4}, {1, 5}},
                            std::map<size_t, size_t>{{0, 7}, {2, 3}});
    const auto& moved_branch = std::get<QProg>(list[0]);
    // The condition's bits {0, 2} become {7, 3}, kept in list order.
    EXPECT_EQ(moved_branch.branch_exps().at(0).cbits(), (Qubits{7, 3}));
    // The hash matches that of {3, 7}, so it does not depend on the order of the bits.
    EXPECT_EQ(moved_branch.branch_exps().at(0).hash(), CBitConditionExpression({3, 7}).hash());
    EXPECT_TRUE(moved_branch.branch_exps().at(1).unconditional());
    // The program's qubits are its declared qubit 0 and its body's qubit 1, which become 4 and 5.
    EXPECT_EQ(moved_branch.qubits(), (Qubits{4, 5}));
    const auto& moved_loop = std::get<QProg>(list[1]);
    // The loop's condition moves with the bit map, 2 to 3, and its body's qubit 1 becomes 5.
    EXPECT_EQ(moved_loop.while_condition()->cbits(), (Qubits{3}));
    EXPECT_EQ(moved_loop.qubits(), (Qubits{5}));

    std::vector<QProgOperation> by_vector = {branch};
    // Bit 0 becomes 1 and bit 2 becomes 9, while qubits 0 and 1 become 6 and 8.
    OperationHandler::remap(by_vector, std::vector<int>{6, 8}, std::vector<int>{1, 0, 9});
    EXPECT_EQ(std::get<QProg>(by_vector[0]).branch_exps().at(0).cbits(), (Qubits{1, 9}));
    EXPECT_EQ(std::get<QProg>(by_vector[0]).qubits(), (Qubits{6, 8}));
}
