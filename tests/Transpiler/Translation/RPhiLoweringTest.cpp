#include "Transpiler/Translation/RPhiLowering.h"

#include <gtest/gtest.h>

#include <random>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/Assertions.h"
#include "Support/DenseReference.h"
#include "Support/ErrorCapture.h"
#include "Support/RandomStates.h"
#include "Transpiler/Translation/TranslationOracle.h"

namespace {

using namespace Vantor3;
using test_support::Mat;
using test_support::pi;

const CompensationAngles no_angles;
const bool off = false;
const bool on = true;

// Rebuilds the matrix from the gate's three U3 parameters, so the result can be compared with the
// input matrix.
Mat u3_of(const QGate& gate) {
    const auto p = gate.parameters();
    return test_support::u3(p.at(0), p.at(1), p.at(2));
}

TEST(MatrixToU3Test, EqualsTheMatrixUpToAGlobalPhase) {
    // Includes -I and matrices with zero diagonals, where angle extraction has special cases, plus
    // 40 seeded random unitaries.
    std::vector<Mat> matrices = {test_support::hadamard(), test_support::pauli_x(), test_support::pauli_y(),
                                 test_support::pauli_z(), test_support::id2(), -test_support::id2(),
                                 test_support::rz(0.3), test_support::mat2(0, 1, -1, 0),
                                 test_support::mat2(0, test_support::i1, 1, 0)};
    for (unsigned seed = 0; seed < 40; ++seed) {
        matrices.push_back(test_support::random_unitary(1, seed));
    }
    for (const Mat& m : matrices) {
        ASSERT_TRUE(test_support::is_unitary(m));
        const QGate gate = matrix_to_u3(4, m);
        EXPECT_EQ(gate.gate_type(), GateType::U3);
        EXPECT_EQ(gate.target_qubits(), std::vector<size_t>{4});
        EXPECT_TRUE(gate.control_qubits().empty());
        EXPECT_FALSE(gate.is_dagger());
        EXPECT_TRUE(translation_test::same_up_to_phase(u3_of(gate), m, 1e-13)) << m;
    }
}

TEST(MatrixToU3Test, KeepsTheAnglesUnreduced) {
    // H: det = -1 + 0i, so s = -i and V = -iH; theta = pi/2, phi = arg(i/sqrt2) + arg(-i/sqrt2) = 0,
    // lambda = arg(i/sqrt2) - arg(-i/sqrt2) = pi.
    const QGate gate = matrix_to_u3(0, test_support::hadamard());
    const auto p = gate.parameters();
    EXPECT_NEAR(p[0], pi / 2, 1e-15);
    EXPECT_NEAR(p[1], 0.0, 1e-15);
    EXPECT_NEAR(p[2], pi, 1e-15);
}

TEST(DecomposeToRPhiTest, RotationsBecomePulsesAboutTheFrame) {
    std::vector<double> frame = {0.0, 0.3};
    struct Case {
        QGate gate;
        double angle;
    };
    // Daggers negate the pulse angle of X1 and RX; X dagger stays at pi, since a rotation by pi or
    // -pi gives the same matrix up to phase.
    const std::vector<Case> cases = {{X(1), pi}, {X1(1), pi / 2}, {RX(1, 0.7), 0.7},
                                     {X1(1).dagger(), -pi / 2}, {RX(1, 0.7).dagger(), -0.7}, {X(1).dagger(), pi}};
    for (const Case& c : cases) {
        const QGate pulse = decompose_to_RPhi(c.gate, frame, no_angles, off);
        EXPECT_EQ(pulse.gate_type(), GateType::RPHI);
        EXPECT_EQ(pulse.target_qubits(), std::vector<size_t>{1});
        // The pulse phase is the target qubit's frame value, 0.3, and a rotation must not change
        // the frame.
        EXPECT_EQ(pulse.parameters(), (std::vector<double>{c.angle, 0.3}));
        EXPECT_EQ(frame, (std::vector<double>{0.0, 0.3}));
        // The pulse followed by the frame's correction is the frame's correction followed by the rotation.
        const Mat correction = test_support::rz(-0.3);
        EXPECT_TRUE(translation_test::same_up_to_phase(correction * test_support::rphi(pulse.parameters()[0], 0.3),
                                                       Mat(c.gate.matrix(true)) * correction, 1e-13));
    }
}

TEST(DecomposeToRPhiTest, RzMovesTheFrameAndGivesAPlaceholder) {
    std::vector<double> frame = {0.0, 0.0, 0.0};
    const QGate placeholder = decompose_to_RPhi(RZ(2, 0.5), frame, no_angles, off);
    EXPECT_EQ(placeholder.gate_type(), GateType::I);
    EXPECT_EQ(placeholder.target_qubits(), std::vector<size_t>{0});
    // RZ(θ) subtracts θ from its qubit's frame, and its dagger adds θ back.
    EXPECT_EQ(frame[2], -0.5);
    decompose_to_RPhi(RZ(2, 0.5).dagger(), frame, no_angles, off);
    EXPECT_EQ(frame[2], 0.0);
    decompose_to_RPhi(RZ(5, 0.25), frame, no_angles, off);
    // A qubit beyond the frame's size extends the frame with zeros up to that qubit.
    EXPECT_EQ(frame, (std::vector<double>{0, 0, 0, 0, 0, -0.25}));
}

TEST(DecomposeToRPhiTest, CzIsCopiedAndCompensatedByItsSortedPair) {
    std::vector<double> frame(4, 0.0);
    const CompensationAngles angles = {{{1, 3}, {0.1, 0.2}}};
    const QGate cz = CZ(3, 1).dagger();
    const QGate out = decompose_to_RPhi(cz, frame, angles, on);
    EXPECT_EQ(out.gate_type(), GateType::CZ);
    // The CZ keeps its own qubit order and dagger mark.
    EXPECT_EQ(out.target_qubits(), (std::vector<size_t>{3, 1}));
    EXPECT_TRUE(out.is_dagger());
    // The entry for the sorted pair (1, 3) subtracts 0.1 from qubit 1 and 0.2 from qubit 3.
    EXPECT_EQ(frame, (std::vector<double>{0, -0.1, 0, -0.2}));
    decompose_to_RPhi(cz, frame, angles, off);
    // With compensation off the same CZ leaves the frame alone.
    EXPECT_EQ(frame, (std::vector<double>{0, -0.1, 0, -0.2}));
}

TEST(DecomposeToRPhiTest, Errors) {
    std::vector<double> frame(4, 0.0);
    const CompensationAngles reversed = {{{3, 1}, {0.1, 0.2}}};
    EXPECT_THROW_WITH(decompose_to_RPhi(CZ(3, 1), frame, reversed, on), std::runtime_error,
                      "invaild compensate qubit pair 3, 1");
    // The failed lookup must not have changed the frame.
    EXPECT_EQ(frame, std::vector<double>(4, 0.0));
    EXPECT_THROW_WITH(decompose_to_RPhi(H(0), frame, no_angles, off), std::runtime_error,
                      "decompose_to_RPhi: Not case H");
    EXPECT_THROW_WITH(decompose_to_RPhi(RX(1, 0.2).control(0), frame, no_angles, off), std::runtime_error,
                      "decompose_to_RPhi: Not case RX");
    QGate cy = Y(1).control(0);
    cy.set_gate_type(GateType::CY);
    // A gate type with no entry in the lowering table fails in std::map::at.
    EXPECT_THROW_WITH(decompose_to_RPhi(cy, frame, no_angles, off), std::out_of_range, "map::at");
}

}  // namespace
