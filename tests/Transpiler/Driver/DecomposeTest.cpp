/*
 * Tests decompose in its matrix, program and circuit forms. The matrix form checks basis names,
 * then squareness, then a positive power-of-two size, then the qubit count and repeats. It then
 * synthesises a circuit whose operator matches the matrix up to phase, with qubits[k] read as bit
 * k of the index; an empty qubit list means qubits 0 upwards. The program and circuit forms also
 * resolve names first and keep gates already in the basis, but only the circuit form
 * resynthesises.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <random>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Decompose.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"

namespace {

using namespace Vantor3;
using decomposition_oracle::Mat;

// Every kind the synthesis emits, so that translation has nothing to rewrite.
const std::vector<std::string> synthesis_kinds = {"U4", "U3", "CNOT", "CZ", "RY", "RZ", "RX"};

// Gate names in circuit order, for comparing which kinds a result holds.
std::vector<std::string> kinds_of(const QCircuit& circuit) {
    std::vector<std::string> kinds;
    for (const QGate& gate : circuit.gate_operations(false)) {
        kinds.push_back(gate.name());
    }
    return kinds;
}

TEST(DecomposeMatrix, ChecksNamesThenShapeThenPowerOfTwoThenQubits) {
    struct Case {
        std::string name;
        Mat matrix;
        std::vector<size_t> qubits;
        std::vector<std::string> basis;
        std::string expected;
    };
    // Several cases would also fail later checks, which fixes the order: the names case holds a
    // non-square matrix, and the square and power-of-two cases list three qubits for matrices that
    // cannot give three. A 0x0 matrix counts as size zero, not a power of two, and {1, 1} has the
    // right count for a 4x4 matrix and fails only on the repeat.
    const std::vector<Case> cases = {
        {"names", Mat::Zero(2, 4), {0}, {"CNOT", "FOO"},
         "Transpiler: unsupported basic gate 'FOO'. basic_gates=[CNOT,FOO], size=2."},
        {"square", Mat::Zero(2, 4), {0, 1, 2}, synthesis_kinds, "decompose: matrix must be square. rows=2, cols=4."},
        {"power of two", Mat::Identity(3, 3), {0, 1, 2}, synthesis_kinds,
         "decompose: matrix dimension must be a positive power of 2. rows=3, cols=3."},
        {"empty", Mat(0, 0), {}, synthesis_kinds,
         "decompose: matrix dimension must be a positive power of 2. rows=0, cols=0."},
        {"qubit count", Mat::Identity(4, 4), {0, 1, 2}, synthesis_kinds,
         "decompose: qubit count mismatch. qubits_size=3, matrix_qubits=2."},
        {"repeated qubit", Mat::Identity(4, 4), {1, 1}, synthesis_kinds, "decompose: qubit 1 is listed more than once."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(test_support::error_text([&] { decompose(c.matrix, c.qubits, c.basis); }), c.expected) << c.name;
    }
}

// qubits[k] is bit k of the matrix index for every list length, so an unsorted list of three gives the
// requested operator on those wires rather than a permuted one.
TEST(DecomposeMatrix, KeepsTheCallersQubitOrderAtEverySize) {
    std::mt19937_64 engine(613);
    const std::vector<std::vector<size_t>> lists = {{3, 1}, {5, 0, 2}, {2, 0, 3, 1}, {4}};
    for (const std::vector<size_t>& qubits : lists) {
        // The dimension is 2 to the power of the list length: {5, 0, 2} gets an 8x8 target and {4}
        // a 2x2 one.
        const Mat target = decomposition_oracle::haar_unitary(Eigen::Index{1} << qubits.size(), engine);
        const QCircuit circuit = decompose(target, qubits, synthesis_kinds);
        // The oracle reads the circuit with the same qubit list, so a permuted operator would miss
        // the 1e-8 bound.
        EXPECT_LT(decomposition_oracle::distance_up_to_phase(decomposition_oracle::unitary(circuit, qubits), target),
                  1e-8)
            << qubits.size();
    }
}

TEST(DecomposeMatrix, EmptyQubitListMeansTheFirstQubits) {
    std::mt19937_64 engine(614);
    const Mat target = decomposition_oracle::haar_unitary(8, engine);
    // An 8x8 matrix needs three qubits, so only 0, 1 and 2 may appear.
    const QCircuit circuit = decompose(target, {}, synthesis_kinds);
    for (const QGate& gate : circuit.gate_operations(false)) {
        for (const size_t q : gate.qubits()) {
            EXPECT_LT(q, 3U);
        }
    }
    EXPECT_LT(decomposition_oracle::distance_up_to_phase(decomposition_oracle::unitary(circuit, {0, 1, 2}), target),
              1e-8);
}

TEST(DecomposeProgramAndCircuit, NamesAreResolvedBeforeAnythingElse) {
    const std::string expected = "Transpiler: unsupported basic gate 'cz'. basic_gates=[cz], size=1.";
    // Lowercase "cz" is refused before the one-gate program is looked at.
    EXPECT_EQ(test_support::error_text([] { decompose(QProg() << H(0), {"cz"}); }), expected);
    EXPECT_EQ(test_support::error_text([] { decompose(QCircuit() << H(0), std::vector<std::string>{"cz"}); }),
              expected);
}

TEST(DecomposeProgramAndCircuit, GatesOfTheBasisComeThroughWithTheirMeasurements) {
    QProg prog;
    prog << H(0) << CZ(0, 1) << QMeasure(Qubit(1), CBit(0));
    // H and CZ are both in the basis, so the gates pass unchanged and the distance below is
    // exactly zero.
    const QProg decomposed = decompose(prog, {"H", "CZ"});
    EXPECT_EQ(decomposition_oracle::distance(decomposition_oracle::unitary(decomposed.gate_operations(false), {0, 1}),
                                             decomposition_oracle::unitary(prog.gate_operations(false), {0, 1})),
              0.0);
    // The measurement of qubit 1 survives decomposition.
    EXPECT_EQ(decomposed.measure_qubits(), (std::vector<size_t>{1}));
}

// Two CNOT gates on the same pair multiply out to the identity: the circuit form's resynthesis removes
// them, the program form only translates.
TEST(DecomposeProgramAndCircuit, OnlyTheCircuitFormOptimises) {
    const std::vector<std::string> basis = {"CNOT", "U3"};
    // The circuit form leaves no gates at all.
    EXPECT_TRUE(kinds_of(decompose(QCircuit() << CNOT(0, 1) << CNOT(0, 1), basis)).empty());
    EXPECT_EQ(kinds_of(decompose(QProg() << CNOT(0, 1) << CNOT(0, 1), basis).to_circuit()),
              (std::vector<std::string>{"CNOT", "CNOT"}));
}

}  // namespace
