/*
 * Tests the program form of transpile ahead of the passes, mostly through a lone RecordingPass.
 * Basis names are checked first, then the initial mapping's size, the physical qubits against the
 * edges, the logical qubits against the program, and one-to-one use; a valid mapping reaches the
 * passes unchanged. The level picks the routing method, and programs with Kraus operations,
 * branches or loops are refused when edges are given. Oversized coupling qubit numbers are also
 * refused, and the circuit form returns the DAG with the given method names.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Core/QuantumCircuit/CBitConditionExpression.h"
#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Support/DagFixtures.h"
#include "Transpiler/Support/RecordingPass.h"
#include "Transpiler/Transpiler.h"

namespace {

using namespace Vantor3;
using Mapping = std::unordered_map<int, int>;
using Edges = std::vector<std::vector<int>>;
using transpiler_test::PassVisit;
using transpiler_test::RecordingPass;

// Six physical qubits, 0 to 5, on a line.
const Edges five_edges = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}};

// H on each of qubits 0 to n-1, so the program's qubits are exactly those.
QProg on_qubits(size_t n) {
    QProg prog;
    for (size_t q = 0; q < n; ++q) {
        prog << H(q);
    }
    return prog;
}

// Level 1, with the recording pass as the only pass, so any error comes from the front end.
std::string transpile_error(const QProg& prog, const Edges& edges, const Mapping& mapping,
                            const std::vector<std::string>& names = {}) {
    std::vector<PassVisit> visits;
    RecordingPass recording("recording", visits);
    Transpiler transpiler({recording});
    return test_support::error_text([&] { transpiler.transpile(prog, edges, mapping, 1, names); });
}

TEST(TranspilerProgramFrontEnd, MappingChecksComeInOrderAfterTheBasisNames) {
    struct Case {
        std::string name;
        QProg prog;
        Edges edges;
        Mapping mapping;
        std::vector<std::string> basis;
        std::string expected;
    };
    // Each case passes every check before the one it fails: the physical-qubit case has two
    // entries for two program qubits, and the one-to-one case uses physical qubits that all lie on
    // the edges. The shared physical qubit 4 is reported with its logical qubits 0 and 1, though
    // the entry {2, 1} comes between them.
    const std::vector<Case> cases = {
        {"basis names first", on_qubits(4), five_edges, {{0, 0}}, {"CNOT", "FOO"},
         "Transpiler: unsupported basic gate 'FOO'. basic_gates=[CNOT,FOO], size=2."},
        {"size", on_qubits(4), five_edges, {{0, 0}, {1, 1}, {2, 2}}, {},
         "Transpiler.transpile: init_mapping size mismatch. init_mapping_size=3, prog_qubits=[0,1,2,3], size=4."},
        {"physical qubit off the edges", on_qubits(2), five_edges, {{0, 9}, {1, 9}}, {},
         "Transpiler.transpile: physical qubit is not in chip topology. physical_qubit=9, "
         "topology_edges=[(0,1),(1,2),(2,3),(3,4),...], size=5."},
        {"no edges at all", on_qubits(1), {}, {{0, 0}}, {},
         "Transpiler.transpile: physical qubit is not in chip topology. physical_qubit=0, topology_edges=[], "
         "size=0."},
        {"logical qubit not in the program", on_qubits(1), five_edges, {{5, 0}}, {},
         "Transpiler.transpile: logical qubit is not in program. logical_qubit=5, prog_qubits=[0], size=1."},
        {"negative logical qubit", on_qubits(1), five_edges, {{-1, 0}}, {},
         "Transpiler.transpile: logical qubit is not in program. logical_qubit=-1, prog_qubits=[0], size=1."},
        {"two logical qubits on one physical", on_qubits(3), five_edges, {{0, 4}, {2, 1}, {1, 4}}, {},
         "Transpiler.transpile: init_mapping is not one-to-one. physical_qubit=4 is given to logical qubits 0 "
         "and 1."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transpile_error(c.prog, c.edges, c.mapping, c.basis), c.expected) << c.name;
    }
}

TEST(TranspilerProgramFrontEnd, ValidMappingReachesRoutingUnchanged) {
    DefaultTranspilationPasses defaults;
    std::vector<PassVisit> visits;
    RecordingPass recording("recording", visits);
    Transpiler transpiler({defaults.layout_pass, recording});
    QProg prog;
    prog << CNOT(0, 1) << CNOT(1, 2);
    // Logical qubits 0, 1 and 2 sit on physical 5, 3 and 0, which differs from the identity
    // placement.
    const Mapping mapping = {{0, 5}, {1, 3}, {2, 0}};
    transpiler.transpile(prog, five_edges, mapping, 1, {});
    ASSERT_EQ(visits.size(), 1U);
    EXPECT_EQ(visits[0].mapping, mapping);
}

TEST(TranspilerProgramFrontEnd, RoutingMethodFollowsTheLevel) {
    std::vector<PassVisit> visits;
    RecordingPass recording("recording", visits);
    Transpiler transpiler({recording});
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "default"}, {1, "default"}, {2, "decay"}, {3, "decay"}, {-1, "decay"}};
    for (const auto& [level, method] : cases) {
        visits.clear();
        transpiler.transpile(on_qubits(2), five_edges, {}, level, {});
        ASSERT_EQ(visits.size(), 1U);
        EXPECT_EQ(visits[0].routing_method, method) << level;
        EXPECT_EQ(visits[0].layout_method, "default");
        // The level reaches the passes as given, -1 included.
        EXPECT_EQ(visits[0].optimization_level, level);
    }
}

TEST(TranspilerProgramFrontEnd, WithoutBasisNamesTheResultIsThePassesProgram) {
    std::vector<PassVisit> visits;
    RecordingPass recording("recording", visits);
    Transpiler transpiler({recording});
    QProg prog;
    prog << H(0) << CNOT(0, 1) << QMeasure(Qubit(1), CBit(0));
    // No edges, level 2 and no names.
    const QProg result = transpiler.transpile(prog, Edges{}, {}, 2, {});
    // The measurement is not among the gate operations but is kept, on qubit 1.
    EXPECT_EQ(transpiler_test::full_text(result.gate_operations(false)),
              transpiler_test::full_text(std::vector<QGate>{H(0), CNOT(0, 1)}));
    EXPECT_EQ(result.measure_qubits(), (std::vector<size_t>{1}));
    // No names means an empty basis for the passes.
    EXPECT_TRUE(visits[0].basic_gates.empty());
}

// A plain program holding a Kraus operation, a branch or a loop, or a branch program itself: the circuit
// DAG would drop the first and run the bodies of the others unconditionally.
std::vector<std::pair<std::string, QProg>> programs_the_dag_cannot_carry() {
    // A Kraus operation appended to a plain two-qubit program.
    QProg kraus = on_qubits(2);
    kraus << Karus({0}, {{1.0, 0.0, 0.0, 1.0}});
    // A branch program: QIF on classical bit 0 with a two-qubit body.
    QProg branch;
    branch.set_prog_type(QProgType::QIF);
    branch.init_branch_data();
    branch.add_condition_branch(CBitConditionExpression({0}), on_qubits(2));
    QProg with_branch = on_qubits(2);
    // The branch sits inside a plain program, after a measurement of qubit 0 into bit 0.
    with_branch << QMeasure(Qubit(0), CBit(0)) << branch;
    QProg loop;
    // A loop on classical bit 0, whose body is appended with operator<<.
    loop.set_prog_type(QProgType::QWHILE);
    loop.set_while_condition(CBitConditionExpression({0}));
    loop << on_qubits(2);
    QProg nested_loop;
    // The loop sits one level down, inside a sub-program.
    nested_loop << (QProg() << loop);
    return {{"Kraus operation", kraus}, {"branch", with_branch}, {"loop in a sub-program", nested_loop},
            {"branch program", branch}};
}

// Without edges both program forms transpile such programs run by run (ProgramSegmentsTest).
TEST(TranspilerProgramFrontEnd, ProgramsWithKrausBranchesOrLoopsAreRefusedWithEdges) {
    const std::string expected =
        "Transpiler.transpile: the program holds Kraus operations, branches or loops, which the transpiler "
        "cannot carry; transpile their gate sequences on their own.";
    // Each program is refused both by the mapping form, through transpile_error, and by the form
    // that takes method names and a GateType list, with the same message.
    for (const auto& [name, prog] : programs_the_dag_cannot_carry()) {
        EXPECT_EQ(transpile_error(prog, five_edges, {}), expected) << name;
        // There are no passes, so the refusal can only come from the front end.
        Transpiler transpiler(TranspilationPassList{});
        EXPECT_EQ(test_support::error_text([&] {
                      transpiler.transpile(prog, five_edges, "default", "default", "decay", "default",
                                           "default", "default", 2, std::vector<GateType>{});
                  }),
                  expected)
            << name;
    }
}

TEST(TranspilerProgramFrontEnd, AHugeCouplingQubitNumberIsRefusedNotAllocated) {
    Transpiler transpiler;
    // The program has only two qubits, but an edge names qubit 2000000000, past the limit of 4095,
    // and error_text is told to expect std::invalid_argument.
    const Edges edges = {{0, 1}, {1, 2000000000}};
    EXPECT_EQ(test_support::error_text<std::invalid_argument>(
                  [&] { transpiler.transpile(on_qubits(2) << CNOT(0, 1), edges, {}, 2, {}); }),
              "DAG: coupling edge 1 names qubit 2000000000, above the largest supported qubit number 4095.");
}

TEST(TranspilerProgramFrontEnd, CircuitFormReturnsTheDagOfItsUnitaryGates) {
    std::vector<PassVisit> visits;
    RecordingPass recording("recording", visits);
    Transpiler transpiler({recording});
    QCircuit circuit;
    circuit << H(0) << BARRIER({0, 1}) << CZ(0, 1);
    // The six method strings are distinct so each can be traced; the third becomes the routing
    // method.
    const DAGQCircuit dag = transpiler.transpile(circuit, five_edges, "i", "l", "r", "t", "o", "s", 1,
                                                 std::vector<GateType>{GateType::CZ});
    // The BARRIER does not appear in the DAG's gate list.
    EXPECT_EQ(transpiler_test::full_text(dag.gate_list()),
              transpiler_test::full_text(std::vector<QGate>{H(0), CZ(0, 1)}));
    ASSERT_EQ(visits.size(), 1U);
    EXPECT_EQ(visits[0].routing_method, "r");
    // Six nodes, from the five edges over qubits 0 to 5.
    EXPECT_EQ(visits[0].coupling_nodes, 6U);
}

}  // namespace
