/*
 * Covers QGate's basic behaviour and QMeasure's read-out matrix: defaults and names, how controls
 * are stored, replaced and added, the dagger flag, copy independence, which oracle matrix shapes
 * are accepted, and how read-out matrices are validated. Each test builds objects directly and
 * checks accessors, thrown messages through error_text, and in the oracle test the stderr output.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"
#include "Support/ErrorCapture.h"

using namespace Vantor3;
using Qubits = std::vector<size_t>;
using test_support::error_text;

// A default gate is named "unknown", while a gate explicitly built as GATE_UNDEFINED takes
// "GATE_UNDEFINED".
TEST(QGateConstruction, DefaultGateIsUndefinedAndUnnamed) {
    const QGate gate;
    EXPECT_EQ(gate.gate_type(), GateType::GATE_UNDEFINED);
    EXPECT_EQ(gate.name(), "unknown");
    EXPECT_EQ(gate.operation_kind(), Operation::gate_kind);
    EXPECT_TRUE(gate.qubits().empty());
    EXPECT_TRUE(gate.parameters().empty());
    EXPECT_EQ(gate.oracle_matrix().size(), 0);
    EXPECT_FALSE(gate.is_dagger());
    EXPECT_EQ(QGate(GateType::GATE_UNDEFINED, {}, {}).name(), "GATE_UNDEFINED");
}

TEST(QGateConstruction, NamedKindsBuildAndUnnamedKindsThrow) {
    // Values 0 to 58 are tried. Values 14 and 40 to 54 are expected to throw std::out_of_range on
    // construction; every other value must be named as in gate_type_to_name.
    for (int value = 0; value <= 58; ++value) {
        const auto type = static_cast<GateType>(value);
        const bool named = value != 14 && (value < 40 || value > 54);
        if (named) {
            EXPECT_EQ(QGate(type, {0}, {}).name(), gate_type_to_name.at(type));
        } else {
            EXPECT_THROW(QGate(type, {0}, {}), std::out_of_range) << value;
        }
    }
}

TEST(QGateConstruction, ControlledFormKeepsControlsAsGiven) {
    // Controls are stored exactly as given, duplicate included. qubits() lists controls then
    // targets, and qubits_num counts the duplicate, giving 4.
    const QGate gate(GateType::RZ, {0}, {3, 1, 3}, {0.5});
    EXPECT_EQ(gate.control_qubits(), (Qubits{3, 1, 3}));
    EXPECT_EQ(gate.qubits(), (Qubits{3, 1, 3, 0}));
    EXPECT_EQ(gate.qubits_num(), 4u);
    EXPECT_EQ(gate.parameters(), std::vector<double>{0.5});
}

// dagger() returns a flipped copy and leaves the original alone. Two dagger_in_place calls cancel
// out, and set_dagger returns the gate so it can be chained.
TEST(QGateDagger, CopyingAndInPlaceFormsInvertOnlyTheFlag) {
    QGate gate(GateType::RX, {1}, {0.3});
    const QGate daggered = gate.dagger();
    EXPECT_FALSE(gate.is_dagger());
    EXPECT_TRUE(daggered.is_dagger());
    EXPECT_EQ(daggered.parameters(), gate.parameters());
    EXPECT_EQ(daggered.name(), "RX");
    EXPECT_FALSE(daggered.dagger().is_dagger());
    gate.dagger_in_place().dagger_in_place();
    EXPECT_FALSE(gate.is_dagger());
    EXPECT_TRUE(gate.set_dagger(true).is_dagger());
}

TEST(QGateControl, ReplacingFormsStoreExactlyWhatIsGiven) {
    // control(0) fails with this exact message, while control(2) and control(3) each replace the
    // controls with a single qubit. A list replaces them verbatim, duplicates kept, and the const
    // original keeps {1, 2}.
    const QGate gate(GateType::CNOT, {0, 2}, {1, 2}, {});
    EXPECT_EQ(error_text([&] { (void)gate.control(size_t{0}); }), "Control error!!!!");
    EXPECT_EQ(gate.control(size_t{2}).control_qubits(), Qubits{2});
    EXPECT_EQ(gate.control(size_t{3}).control_qubits(), Qubits{3});
    EXPECT_EQ(gate.control(Qubits{2, 2, 1}).control_qubits(), (Qubits{2, 2, 1}));
    EXPECT_EQ(gate.control_qubits(), (Qubits{1, 2}));
}

// Adding drops qubits already present or repeated in the input, and keeps first-seen order: {1}
// plus {3, 1, 4} gives {1, 3, 4}. add_control works on a copy, and clear_control empties the list.
TEST(QGateControl, AddingFormsDeduplicateAndKeepOrder) {
    QGate gate(GateType::H, {0}, {});
    EXPECT_EQ(QGate(gate).add_control_in_place(Qubits{1, 1, 2}).control_qubits(), (Qubits{1, 2}));
    gate.add_control_in_place(size_t{1}).add_control_in_place(size_t{1});
    EXPECT_EQ(gate.control_qubits(), Qubits{1});
    const QGate extended = gate.add_control(Qubits{3, 1, 4});
    EXPECT_EQ(extended.control_qubits(), (Qubits{1, 3, 4}));
    EXPECT_EQ(gate.control_qubits(), Qubits{1});
    gate.clear_control();
    EXPECT_TRUE(gate.control_qubits().empty());
}

// For these four kinds, both replacing forms that take a list throw the same "not support
// control." message and leave the controls empty. add_control and control with a single qubit
// still succeed.
TEST(QGateControl, KindsAboveTheControlledRangeRefuseReplacingControls) {
    for (GateType type : {GateType::BARRIER, GateType::Measure, GateType::ECHO, GateType::IDLE}) {
        QGate gate(type, {0, 1}, {});
        const std::string expected = "Gate " + gate_type_to_name.at(type) + " not support control.";
        EXPECT_EQ(error_text([&] { (void)gate.control(Qubits{2}); }), expected);
        EXPECT_EQ(error_text([&] { gate.control_in_place(Qubits{2}); }), expected);
        EXPECT_TRUE(gate.control_qubits().empty());
        EXPECT_EQ(gate.add_control(size_t{2}).control_qubits(), Qubits{2});
        EXPECT_EQ(gate.control(size_t{3}).control_qubits(), Qubits{3});
    }
}

// Adding a control, setting the dagger flag and reassigning the copy each leave the original's
// controls, flag, matrix and name untouched.
TEST(QGateCopy, CopiesAreDeep) {
    GateMatrix matrix = GateMatrix::Identity(2, 2);
    QGate original(matrix, {0});
    QGate copy = original;
    copy.add_control_in_place(size_t{4});
    copy.dagger_in_place();
    EXPECT_TRUE(original.control_qubits().empty());
    EXPECT_FALSE(original.is_dagger());
    copy = QGate(GateType::U3, {1}, {1, 2, 3});
    EXPECT_EQ(original.oracle_matrix(), matrix);
    EXPECT_EQ(original.name(), "ORACLE");
}

// A matrix is accepted only when it is square with side 2^n for n given qubits. Rejected cases
// include a side that does not match the qubit count, a non-square matrix, side 3, side 1 or 0
// with no qubits, and 4 by 4 with three qubits.
TEST(QGateOracle, AcceptsOnlySquareTwoToTheNSides) {
    struct Case {
        Eigen::Index rows, cols;
        Qubits qubits;
        bool accepted;
    };
    const Case cases[] = {
        {4, 4, {0, 1}, true}, {2, 2, {3}, true},       {8, 8, {0, 1, 2}, true},
        {4, 4, {0}, false},   {2, 4, {0}, false},      {3, 3, {0}, false},
        {1, 1, {}, false},    {0, 0, {}, false},       {4, 4, {0, 1, 2}, false},
    };
    for (const auto& c : cases) {
        const GateMatrix matrix = GateMatrix::Random(c.rows, c.cols);
        // Stderr is captured around the whole construction; error_text gives "no error" when
        // nothing is thrown.
        testing::internal::CaptureStderr();
        const std::string error = error_text([&] { QGate gate(matrix, c.qubits); });
        const std::string stderr_text = testing::internal::GetCapturedStderr();
        if (c.accepted) {
            EXPECT_EQ(error, "no error") << c.rows << "x" << c.cols;
            EXPECT_TRUE(stderr_text.empty());
        } else {
            EXPECT_EQ(error, "Oracle gate arg error.") << c.rows << "x" << c.cols;
            EXPECT_NE(stderr_text.find("QGate Oracle gate arg error.\n"), std::string::npos) << stderr_text;
            // rfind with position 0 tests whether the stderr text starts with this prefix.
            EXPECT_EQ(stderr_text.rfind("QGate.cpp ", 0), 0u) << stderr_text;
        }
    }
}

TEST(QMeasureBasics, HoldsQubitBitAndReadOut) {
    // The default read-out matrix is the 2 by 2 identity, and a valid matrix replaces it
    // wholesale.
    QMeasure measure(Qubit(3), CBit(5));
    EXPECT_EQ(measure.qubits(), Qubits{3});
    EXPECT_EQ(measure.get_qubit(), 3u);
    EXPECT_EQ(measure.get_cbit().reserved, 0u);
    EXPECT_EQ(measure.get_cbit().index, 5u);
    EXPECT_EQ(measure.operation_kind(), Operation::measure_kind);
    const std::vector<std::vector<double>> identity{{1, 0}, {0, 1}};
    EXPECT_EQ(measure.get_read_out_probs(), identity);
    const std::vector<std::vector<double>> noisy{{0.9, 0.1}, {0.2, 0.8}};
    measure.set_read_out_error(noisy);
    EXPECT_EQ(measure.get_read_out_probs(), noisy);
}

TEST(QMeasureBasics, ReadOutMatrixMustBeTwoByTwo) {
    QMeasure measure(Qubit(0), CBit(0));
    // An empty matrix, a single row, rows of three, a ragged matrix and three rows each throw
    // std::invalid_argument, and the identity stays.
    for (const auto& bad : std::vector<std::vector<std::vector<double>>>{
             {}, {{1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{1}, {0, 1}}, {{1, 0}, {0, 1}, {0, 0}}}) {
        EXPECT_THROW(measure.set_read_out_error(bad), std::invalid_argument);
    }
    EXPECT_EQ(measure.get_read_out_probs(), (std::vector<std::vector<double>>{{1, 0}, {0, 1}}));
}

// The machines draw the reported bit from a row's weights: a row that is not a probability pair would
// give meaningless counts, so it is refused and the earlier matrix stays.
TEST(QMeasureBasics, ReadOutRowsMustBeProbabilities) {
    // A valid noisy matrix is set first, so each refusal can be seen to keep it.
    QMeasure measure(Qubit(0), CBit(0));
    const std::vector<std::vector<double>> noisy{{0.9, 0.1}, {0.2, 0.8}};
    measure.set_read_out_error(noisy);
    // The bad rows are one summing to 1.1, one that sums to 1 but holds -0.2, and one holding NaN.
    for (const auto& bad : std::vector<std::vector<std::vector<double>>>{
             {{0.5, 0.6}, {0, 1}}, {{1.2, -0.2}, {0, 1}}, {{1, 0}, {std::nan(""), 1}}}) {
        EXPECT_EQ(error_text<std::invalid_argument>([&] { measure.set_read_out_error(bad); }),
                  "QMeasure::set_read_out_error: each row of the read-out matrix must hold two non-negative "
                  "probabilities that sum to 1.");
    }
    EXPECT_EQ(measure.get_read_out_probs(), noisy);
}
