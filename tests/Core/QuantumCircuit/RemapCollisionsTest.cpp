/*
 * Tests that `remap` refuses any map that would place two qubits of one operation onto the same
 * qubit, and that it then leaves the circuit or program as it was. The check covers targets,
 * controls, control marks on circuits, daggered and nested circuits, Kraus operations and bodies
 * of branches. Maps that only move a qubit onto one used by another operation, or that swap two
 * qubits at once, are accepted. Snapshots taken through `describe`, the IR text, qubit lists and
 * names are compared before and after each refused call.
 */
#include <gtest/gtest.h>

#include <complex>
#include <map>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ErrorCapture.h"
#include "Support/ProgramBuilders.h"

using namespace Vantor3;
using test_support::describe;
using test_support::error_text;
using Map = std::map<size_t, size_t>;
using Texts = std::vector<std::string>;

namespace {

// Builds the expected refusal message. For example, `refusal(0, 1, "gate CNOT on qubits 0, 1")`
// gives "remap map entry 0 -> 1 would make the gate CNOT on qubits 0, 1 act on qubit 1 twice." The
// operation text names its qubits as they were before the remap.
std::string refusal(size_t from, size_t to, const std::string& operation) {
    return "remap map entry " + std::to_string(from) + " -> " + std::to_string(to) + " would make the " +
           operation + " act on qubit " + std::to_string(to) + " twice.";
}

// Appends the gates in the order listed.
QCircuit circuit_of(std::initializer_list<QGate> gates) {
    QCircuit circuit;
    for (const QGate& gate : gates) {
        circuit << gate;
    }
    return circuit;
}

// Everything a remap could change: the stored operations and marks (through the IR text), the gates
// as they act, the qubits in use and the name.
Texts circuit_state(const QCircuit& circuit) {
    // The IR text at precision 8 covers circuit-level dagger and control marks, which the per-gate
    // descriptions would not show. "qubits" separates the qubit list from the texts before it.
    Texts state = describe(circuit.gate_operations(false));
    state.push_back(circuit.tamrelir(8));
    state.emplace_back("qubits");
    for (size_t qubit : circuit.qubits()) {
        state.push_back(std::to_string(qubit));
    }
    state.push_back(circuit.name());
    return state;
}

// Renders each element of a program on one line: a gate through `describe`, a circuit as C(its
// IR), a Kraus operation as K(qubits, each followed by a comma), a measure as M(qubit->bit), and a
// nested program recursively inside its own brackets. Every element is followed by a space, e.g.
// "[M(1->0) H(1) ]".
std::string elements(const QProg& prog) {
    std::string text = "[";
    for (const auto& element : prog.operation_list()) {
        if (const auto* gate = std::get_if<QGate>(&element)) {
            text += describe(*gate);
        } else if (const auto* circuit = std::get_if<QCircuit>(&element)) {
            text += "C(" + circuit->tamrelir(8) + ")";
        } else if (const auto* karus = std::get_if<Karus>(&element)) {
            text += "K(";
            for (size_t qubit : karus->qubits()) {
                text += std::to_string(qubit) + ",";
            }
            text += ")";
        } else if (const auto* measure = std::get_if<QMeasure>(&element)) {
            text += "M(" + std::to_string(measure->get_qubit()) + "->" +
                    std::to_string(measure->get_cbit().index) + ")";
        } else {
            // Anything that is not one of the four kinds above is read as a nested program. For a
            // QIF, each branch condition is written bare, followed by "|", before the bodies.
            const QProg& nested = std::get<QProg>(element);
            if (nested.prog_type() == QProgType::QIF) {
                for (const auto& condition : nested.branch_exps()) {
                    text += condition.to_string("") + "|";
                }
            }
            text += elements(nested);
        }
        text += " ";
    }
    return text + "]";
}

Texts prog_state(const QProg& prog) {
    // The element text, the name, then the qubits and the classical bits, each list after its own
    // marker word. A refused remap must leave all of these equal, bits included.
    Texts state = {elements(prog), prog.name(), "qubits"};
    for (size_t qubit : prog.qubits()) {
        state.push_back(std::to_string(qubit));
    }
    state.emplace_back("bits");
    for (size_t bit : prog.cbits()) {
        state.push_back(std::to_string(bit));
    }
    return state;
}

// One Kraus operator: the 4x4 identity laid out row by row as a single list of 16 entries.
const std::vector<std::vector<std::complex<double>>> two_qubit_identity = {
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// The program type and branch data are set up before a branch is added. A QIF with no branch data
// throws when written (see the TamrelIR writer tests).
QProg branch_on_bit_0(const QProg& body) {
    QProg branch;
    branch.set_prog_type(QProgType::QIF);
    branch.init_branch_data();
    branch.add_condition_branch(CBitConditionExpression({0}), body);
    return branch;
}

struct CircuitCase {
    const char* name;
    QCircuit circuit;
    Map map;
    std::string error;
};

TEST(RemapCollisions, CircuitRemapThatMergesTwoQubitsOfOneGateIsRefusedAndChangesNothing) {
    QCircuit marked = circuit_of({H(0)});
    // A circuit-level control mark on qubit 3; its refusal below names it as a control of the H
    // gate.
    marked.control_in_place({3});
    QCircuit daggered = circuit_of({H(1), CNOT(0, 2)}).dagger();
    QCircuit controlled = circuit_of({H(0)}).control({4});
    // Each case lists the map and the one refusal expected. In the daggered case, the entry 7 -> 8
    // matches no qubit, and the refusal names 2 -> 0, which merges the CNOT inside the nested
    // daggered circuit. Note that a CNOT names both of its qubits as "qubits 0, 1", while a
    // controlled X names its control separately.
    const std::vector<CircuitCase> cases = {
        {"two targets", circuit_of({H(0), CNOT(0, 1)}), {{0, 1}}, refusal(0, 1, "gate CNOT on qubits 0, 1")},
        {"the other target",
         circuit_of({H(0), CNOT(0, 1)}),
         {{1, 0}},
         refusal(1, 0, "gate CNOT on qubits 0, 1")},
        {"a control onto its target",
         circuit_of({X(0).control({2})}),
         {{2, 0}},
         refusal(2, 0, "gate X on qubits 0 controlled by 2")},
        {"a target onto its control",
         circuit_of({X(0).control({2})}),
         {{0, 2}},
         refusal(0, 2, "gate X on qubits 0 controlled by 2")},
        {"a control mark of the circuit",
         marked,
         {{0, 3}},
         refusal(0, 3, "gate H on qubits 0 controlled by 3")},
        {"a nested daggered circuit",
         circuit_of({X(5)}) << daggered,
         {{7, 8}, {2, 0}},
         refusal(2, 0, "gate CNOT on qubits 0, 2")},
        {"a nested controlled circuit",
         circuit_of({X(0)}) << controlled,
         {{4, 0}},
         refusal(4, 0, "gate H on qubits 0 controlled by 4")},
        {"a three-qubit gate",
         circuit_of({QGate(GateType::TOFFOLI, {0, 1, 2}, {})}),
         {{2, 1}},
         refusal(2, 1, "gate TOFFOLI on qubits 0, 1, 2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy is made, so a remap that changed things before throwing would show up as a
        // difference from `before`.
        QCircuit circuit = c.circuit;
        const Texts before = circuit_state(circuit);
        EXPECT_EQ(error_text<std::invalid_argument>([&] { circuit.remap(c.map); }), c.error);
        EXPECT_EQ(circuit_state(circuit), before);
    }
}

TEST(RemapCollisions, CircuitRemapOntoQubitsOfOtherGatesIsAccepted) {
    struct Case {
        const char* name;
        QCircuit circuit;
        Map map;
        Texts expected;
    };
    // Remaps do not merge across gates: H(0) may move onto X's qubit 1. The map {0→1, 1→0} acts on
    // both qubits at once, so CNOT(0,1) becomes CNOT(1,0) without passing through a collision. A
    // control may move to any qubit its gate does not use.
    const std::vector<Case> cases = {
        {"onto a qubit of another gate", circuit_of({H(0), X(1)}), {{0, 1}}, {"H(1)", "X(1)"}},
        {"two qubits of one gate swapped", circuit_of({CNOT(0, 1)}), {{0, 1}, {1, 0}}, {"CNOT(1,0)"}},
        {"a control moved past its target", circuit_of({X(0).control({2})}), {{2, 5}}, {"X(0|5)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QCircuit circuit = c.circuit;
        circuit.remap(c.map);
        EXPECT_EQ(describe(circuit.gate_operations(false)), c.expected);
    }
}

struct ProgCase {
    const char* name;
    QProg prog;
    Map qubit_map;
    std::string error;
};

TEST(RemapCollisions, ProgramRemapThatMergesTwoQubitsOfOneOperationIsRefusedAndChangesNothing) {
    QProg bell;
    // Bell program: merging qubit 1 into 0 is refused at the CNOT, the first operation that uses
    // both.
    bell << H(0) << CNOT(0, 1) << QMeasure(0, 0) << QMeasure(1, 1);
    QProg kraus;
    kraus << QMeasure(0, 0) << H(1) << Karus({0, 1}, two_qubit_identity);
    QProg branch;
    // The colliding CNOT(1,2) sits only in the body of a QIF branch, so the check must go down
    // into branch bodies.
    branch << H(2) << branch_on_bit_0(QProg() << QMeasure(1, 1) << CNOT(1, 2));
    QCircuit marked = circuit_of({H(0)});
    marked.control_in_place({2});
    QProg with_circuit;
    with_circuit << X(0) << marked;
    QProg nested;
    // SWAP(3,4) is two programs deep; the check must go through every level.
    nested << X(3) << (QProg() << (QProg() << SWAP(3, 4)));
    const std::vector<ProgCase> cases = {
        {"a Bell program", bell, {{1, 0}}, refusal(1, 0, "gate CNOT on qubits 0, 1")},
        {"a Kraus operation", kraus, {{0, 1}}, refusal(0, 1, "Kraus operation on qubits 0, 1")},
        {"a gate in a branch body", branch, {{1, 2}}, refusal(1, 2, "gate CNOT on qubits 1, 2")},
        {"a circuit with a control mark",
         with_circuit,
         {{2, 0}},
         refusal(2, 0, "gate H on qubits 0 controlled by 2")},
        {"nested programs", nested, {{4, 3}}, refusal(4, 3, "gate SWAP on qubits 3, 4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProg prog = c.prog;
        const Texts before = prog_state(prog);
        EXPECT_EQ(error_text<std::invalid_argument>([&] {
                      // The bit map {0→7, 1→8} would change the measures, so equal `prog_state`
                      // afterwards shows that a refusal leaves the bits unchanged as well.
                      prog.remap(c.qubit_map, Map{{0, 7}, {1, 8}});
                  }),
                  c.error);
        EXPECT_EQ(prog_state(prog), before);
    }
}

TEST(RemapCollisions, ProgramRemapOntoQubitsOfOtherOperationsIsAccepted) {
    QProg measured;
    measured << QMeasure(0, 0) << QMeasure(1, 1) << H(0);
    // Two measures may end up on qubit 1, since each is its own operation; their bits 0 and 1 stay
    // because the bit map is empty.
    measured.remap(Map{{0, 1}}, Map{});
    EXPECT_EQ(elements(measured), "[M(1->0) M(1->1) H(1) ]");

    QProg kraus;
    kraus << Karus({0, 1}, two_qubit_identity) << X(2);
    // The Kraus operation's qubit 0 becomes 2, and its qubit 1 has no entry, so it stays: K(2,1,).
    // X(2) becomes X(0), so the exchange of qubits 0 and 2 collides with nothing.
    kraus.remap(Map{{0, 2}, {2, 0}}, Map{});
    EXPECT_EQ(elements(kraus), "[K(2,1,) X(0) ]");
}

}  // namespace
